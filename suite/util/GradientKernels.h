#pragma once
// The gradient's fill kernels: the colour ramp and the rows written from it,
// with the widest vector stores the processor has.
#include <QtGlobal>

#include <memory>

namespace zw::gradient {

enum GradientDirection { Horizontal = 0, Vertical = 1, TopLeftToBottomRight = 2 };

constexpr int BytesPerPixel = 4;

// Entries 0 to span: each component c1 + (dc * i) / span, truncated toward
// zero; a span of 0 gives the halves of both colours added.
std::unique_ptr<quint32[]> gradientRamp(qint32 colour1, qint32 colour2, qint64 span);

// The ramp's last entry for a gradient of this size and direction.
qint64 rampSpan(int direction, qint64 width, qint64 height);

// Columns first to first + count - 1 of screen row r.
void writeRow(quint32* dest, const quint32* ramp, int direction, int r, int height, int first, int count);

} // namespace zw::gradient
