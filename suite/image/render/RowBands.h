#pragma once

#include <QtGlobal>

#include <functional>

// Runs `work` over the rows [0, rowCount) of a picture, split into bands that
// run on the shared thread pool at the same time when the picture is large
// enough to pay for it. Every row must depend on nothing but its own inputs,
// so the result is the same whatever the split. Returns when all bands are done.
void forEachRowBand(int rowCount, qint64 pixelCount, const std::function<void(int firstRow, int endRow)>& work);
