#pragma once

#include <QString>
#include <QStringList>

class clsImageMMX;

// The output formats of `zwimage convert`, chosen by the output file's extension.
struct ImageWriter {
    const char* extension; // lower case, without the dot
    const char* description;
    // Writes the image to path; on failure returns false with a message in error.
    bool (*write)(clsImageMMX& image, const QString& path, QString& error);
};

// The writer for the file's extension, or null when none writes it.
const ImageWriter* writerForFile(const QString& path);

// "bmp, rgba, ..." for messages.
QString supportedExtensions();
