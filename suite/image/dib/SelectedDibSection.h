#pragma once

#include "platform/gdi/Gdi.h"

#include <QtGlobal>

// A DIB section selected into a memory DC of its own, as the plain bitmap
// classes hold them: the handles and the bits stay the classes' own members.
namespace SelectedDibSection {

// Creates the DC and the section and selects it; on failure nothing is left
// behind and every handle is 0.
bool open(const zw::gdi::BITMAPINFO& info, qintptr& dc, qintptr& bitmap, qintptr& previousBitmap, uchar*& bits);
// Puts the DC's previous bitmap back, deletes section and DC, and zeroes the handles.
void close(qintptr& dc, qintptr& bitmap, qintptr& previousBitmap, uchar*& bits);

} // namespace SelectedDibSection
