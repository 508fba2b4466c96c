// Saving an image object as a BMP file or BMP bytes.
#include <zeltwerk2010/clsImageMMX.h>

#include "image/object/ImageFileTarget.h"
#include "image/pixels/Mod_Y.h"
#include "image/object/OutOfMemory.h"
#include "image/object/clsImageMMXPrivate.h"

#include <QFile>

namespace {

// The BMP file is written in the pieces of its layout: signature, file size,
// reserved word, pixel offset, information header, pixels.
constexpr int bmpPieces[] = {2, 4, 4, 4, 40};

} // namespace

bool clsImageMMX::SaveToFile(const QString& FileName, bool PromptOverwrite)
{
    return zw::failSafe(false, [&] {
        if (FileName.isEmpty() || !d->bits || !ImageFileTarget::mayReplace(FileName, PromptOverwrite))
            return false;
        const QByteArray bytes = OutputStream();
        const std::unique_ptr<QFile> file = Mod_Y::OpenImageFile(FileName, false);
        if (!file || bytes.isEmpty())
            return false;
        qint64 offset = 0;
        for (const int piece : bmpPieces) {
            if (file->write(bytes.constData() + offset, piece) != piece)
                return false;
            offset += piece;
        }
        const qint64 pixelBytes = bytes.size() - offset;
        return file->write(bytes.constData() + offset, pixelBytes) == pixelBytes && file->flush();
    });
}

bool clsImageMMX::SaveToStream(QByteArray& outStream)
{
    return zw::failSafe(false, [&] {
        outStream = OutputStream();
        return !outStream.isEmpty();
    }, [&] { outStream.clear(); });
}
