/*
 * Draws a Code 39 barcode in two runs of the library's generator: the first on a one-pixel surface
 * only finds where the bars end, the second draws on a surface sized from that. The drawn surface
 * is taken over as an image and written by the chosen writer, and library errors thrown while
 * drawing become messages.
 */
#include "BarcodeCommand.h"

#include "ImageWriters.h"

#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/ZeltError.h>
#include <zeltwerk2010/clsDIBSurface.h>
#include <zeltwerk2010/clsImageMMX.h>

namespace {

constexpr int QuietZone = 10; // modules of white each side, which readers need
constexpr int Margin = 2;     // above and below
constexpr int LabelGap = 1;   // between bars and label
constexpr int NoLabel = 0;
constexpr int FirstBelow = 4;

bool drawAndWrite(const QString& text, const QString& output, const ImageWriter& writer, int barHeight,
                  int labelPosition, QString& error)
{
    IXP ixp;
    clsDIBSurface measure;
    measure.Create(1, 1);
    // A first run on a tiny surface finds the width; -1 means nothing can be drawn.
    QString upper = text;
    qint16 endX = 0;
    if (ixp.GenerateBarcode(&measure, upper, QStringLiteral("0"), 0, endX, qint16(barHeight), NoLabel) != 0) {
        error = QStringLiteral("%1: Code 39 cannot encode this text").arg(text);
        return false;
    }
    // Label positions 1 to 3 sit above the bars and 4 to 6 below; the label's band is the text
    // height plus the gap.
    const int labelHeight = labelPosition == NoLabel ? 0 : measure.TextHeight(upper) + LabelGap;
    const bool labelAbove = labelPosition != NoLabel && labelPosition < FirstBelow;
    const int top = Margin + (labelAbove ? labelHeight : 0);

    clsDIBSurface surface;
    // For example endX 150, bars 20, label 5 below and text height 12 give 170 wide and 2 + 20 + 1
    // + 13 + 2 = 38 high.
    if (!surface.Create(endX + 2 * QuietZone, top + barHeight + 1 + (labelAbove ? 0 : labelHeight) + Margin)) {
        error = QStringLiteral("the barcode is too large");
        return false;
    }
    QString drawn = text;
    ixp.GenerateBarcode(&surface, drawn, QString::number(QuietZone), qint16(top), endX, qint16(barHeight),
                        qint16(labelPosition));
    clsImageMMX image;
    if (!image.LoadStdPicture(surface.Image())) {
        error = QStringLiteral("the drawn barcode could not be taken over");
        return false;
    }
    return writer.write(image, output, error);
}

} // namespace

bool writeBarcode(const QString& text, const QString& output, const ImageWriter& writer, int barHeight,
                  int labelPosition, QString& error)
{
    // Only ZeltError is caught; any other exception passes to the caller.
    try {
        return drawAndWrite(text, output, writer, barHeight, labelPosition, error);
    } catch (const ZeltError& raised) {
        error = QStringLiteral("the barcode does not fit the drawing coordinates (%1)").arg(raised.description());
        return false;
    }
}
