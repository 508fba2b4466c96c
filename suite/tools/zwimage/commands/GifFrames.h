#pragma once

#include <QString>
#include <QStringList>

// `zwimage frames IN PREFIX`: every frame of a GIF as FrameDraw composes it
// over the screen's background colour, written to PREFIX.N.rgba (N from 1;
// straight R, G, B, 255 bytes, top row first). Answers the frame count, or
// -1 with `error` set.
int writeGifFrames(const QString& input, const QString& prefix, QString& error);

// The GIF lines of `zwimage info` (delays in milliseconds, loop count);
// empty when the file is not a GIF.
QStringList gifInfoLines(const QString& input);
