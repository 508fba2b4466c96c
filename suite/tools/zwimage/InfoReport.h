#pragma once
// What `zwimage info` prints of a picture file, in one form whichever way
// the file was read.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

struct InfoReport {
    QString file;
    QString format;
    std::optional<QSize> size;  // none: the pixels could not be read
    bool alpha = false;
    int imageType = 0;          // a zw::eImageFormat
    int gifFrames = 0;
};

// The format the first bytes of a file name ("PNG", "GIF", ...); empty when
// they name none (Targa has no signature).
QString signatureFormat(const QByteArray& head);

// The report's lines on standard output.
void printInfo(const InfoReport& report);
