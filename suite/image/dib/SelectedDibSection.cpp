/*
 * Opens and closes a DIB section selected into its own memory DC, with the handles kept in the
 * caller's members. close undoes open in reverse order and also cleans up after a half-finished
 * open.
 */
#include "image/dib/SelectedDibSection.h"

using namespace zw::gdi;

namespace SelectedDibSection {

bool open(const BITMAPINFO& info, qintptr& dc, qintptr& bitmap, qintptr& previousBitmap, uchar*& bits)
{
    dc = CreateCompatibleDC(0);
    void* memory = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, 0, 0);
    if (!bitmap) {
        // bitmap is 0 here, so close deletes only the DC.
        close(dc, bitmap, previousBitmap, bits);
        return false;
    }
    previousBitmap = SelectObject(dc, bitmap);
    bits = static_cast<uchar*>(memory);
    return true;
}

void close(qintptr& dc, qintptr& bitmap, qintptr& previousBitmap, uchar*& bits)
{
    if (dc) {
        if (previousBitmap)
            SelectObject(dc, previousBitmap);
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The handles are zeroed even when dc was 0, so close can be called again safely.
    dc = bitmap = previousBitmap = 0;
    bits = nullptr;
}

} // namespace SelectedDibSection
