/*
 * Names a file's format by comparing its first bytes with fixed prefixes in order, and prints a
 * report as six labelled lines on standard output, turning the numeric image type into its enum
 * key through Qt's meta-object data.
 */
#include "InfoReport.h"

#include <zeltwerk2010/ImageTypes.h>

#include <ToolConsole.h>

#include <QMetaEnum>

#include <cstdio>

namespace {

QString imageTypeName(int type)
{
    const QMetaEnum names = QMetaEnum::fromType<zw::eImageFormat>();
    const char* name = names.valueToKey(type);
    // A value with no key in the enum prints as its number followed by "(?)".
    return QStringLiteral("%1 (%2)").arg(type).arg(QLatin1String(name ? name : "?"));
}

} // namespace

QString signatureFormat(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("PNG");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QStringLiteral("GIF");
    if (head.startsWith("BM"))
        return QStringLiteral("BMP");
    // Built with an explicit length of four because the prefix holds zero bytes, where a plain
    // literal would end; ICO and CUR differ only in the third byte.
    if (head.startsWith(QByteArray("\0\0\1\0", 4)))
        return QStringLiteral("ICO");
    if (head.startsWith(QByteArray("\0\0\2\0", 4)))
        return QStringLiteral("CUR");
    if (head.startsWith("\xff\xd8\xff"))
        return QStringLiteral("JPEG");
    return QString();
}

void printInfo(const InfoReport& report)
{
    ToolConsole::printLine(stdout, QStringLiteral("file: %1").arg(report.file));
    ToolConsole::printLine(stdout, QStringLiteral("format: %1").arg(report.format));
    if (report.size)
        ToolConsole::printLine(stdout, QStringLiteral("size: %1 x %2").arg(report.size->width()).arg(report.size->height()));
    else
        ToolConsole::printLine(stdout, QStringLiteral("size: unknown (no pixels without the raster bridge)"));
    ToolConsole::printLine(stdout, QStringLiteral("alpha: %1").arg(report.alpha ? "yes" : "no"));
    ToolConsole::printLine(stdout, QStringLiteral("image type: %1").arg(imageTypeName(report.imageType)));
    ToolConsole::printLine(stdout, QStringLiteral("gif frames: %1").arg(report.gifFrames));
}
