#pragma once

#include <QString>

struct ImageWriter;

// zwimage barcode TEXT OUT [--height H] [--label 0..6]: TEXT drawn as a Code 39
// barcode on a white surface just large enough for it, its quiet zones and
// its label, written by `writer`. Returns false with a message in error.
bool writeBarcode(const QString& text, const QString& output, const ImageWriter& writer, int barHeight,
                  int labelPosition, QString& error);
