#pragma once

#include <QImage>
#include <QRegion>
#include <QString>
#include <QtGlobal>

#include <cstdint>

// The library's own software graphics layer. Objects live in process-wide
// handle tables and are named by opaque integer handles; bitmaps keep the
// Windows byte layouts (DWORD-aligned rows, B,G,R order, colour tables),
// so pixel memory can be shared with code that addresses it directly.
namespace zw::gdi {

using Handle = qintptr;
using HGDIOBJ = Handle;
using HDC = Handle;
using HBITMAP = Handle;
using HBRUSH = Handle;
using HPEN = Handle;
using HFONT = Handle;
using HRGN = Handle;
using HICON = Handle;
using HPALETTE = Handle;
using HWND = Handle;
using COLORREF = quint32;
using OLE_COLOR = quint32;
using HRESULT = qint32;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int(c >> 8 & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int(c >> 16 & 0xFF); }

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr HGDIOBJ HGDI_ERROR = -1;

// ---- Structures (Windows field order and sizes) ----

struct RECT {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RECT&) const = default;
};
struct POINT {
    qint32 x = 0, y = 0;
    bool operator==(const POINT&) const = default;
};
struct SIZE {
    qint32 cx = 0, cy = 0;
    bool operator==(const SIZE&) const = default;
};

struct RGBQUAD {
    quint8 rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFOHEADER {
    quint32 biSize = 40;
    qint32 biWidth = 0;
    qint32 biHeight = 0;
    quint16 biPlanes = 1;
    quint16 biBitCount = 0;
    quint32 biCompression = 0;
    quint32 biSizeImage = 0;
    qint32 biXPelsPerMeter = 0;
    qint32 biYPelsPerMeter = 0;
    quint32 biClrUsed = 0;
    quint32 biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// A header followed by its colour table (or, for BI_BITFIELDS, three masks).
// Callers may pass a shorter block: only the entries the header needs are read.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

struct BITMAP {
    qint32 bmType = 0;
    qint32 bmWidth = 0;
    qint32 bmHeight = 0;
    qint32 bmWidthBytes = 0;
    quint16 bmPlanes = 1;
    quint16 bmBitsPixel = 0;
    void* bmBits = nullptr;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    quint32 dsBitfields[3] = {0, 0, 0};
    Handle dshSection = 0;
    quint32 dsOffset = 0;
};

struct LOGBRUSH {
    quint32 lbStyle = 0;
    COLORREF lbColor = 0;
    qintptr lbHatch = 0;
};

struct LOGPEN {
    quint32 lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGFONTW {
    qint32 lfHeight = 0;
    qint32 lfWidth = 0;
    qint32 lfEscapement = 0;
    qint32 lfOrientation = 0;
    qint32 lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};
};

struct TEXTMETRICW {
    qint32 tmHeight = 0;
    qint32 tmAscent = 0;
    qint32 tmDescent = 0;
    qint32 tmInternalLeading = 0;
    qint32 tmExternalLeading = 0;
    qint32 tmAveCharWidth = 0;
    qint32 tmMaxCharWidth = 0;
    qint32 tmWeight = 0;
    qint32 tmOverhang = 0;
    qint32 tmDigitizedAspectX = 96;
    qint32 tmDigitizedAspectY = 96;
    char16_t tmFirstChar = 0x20;
    char16_t tmLastChar = 0xFFFC;
    char16_t tmDefaultChar = 0x20;
    char16_t tmBreakChar = 0x20;
    quint8 tmItalic = 0;
    quint8 tmUnderlined = 0;
    quint8 tmStruckOut = 0;
    quint8 tmPitchAndFamily = 0;
    quint8 tmCharSet = 0;
};

struct BLENDFUNCTION {
    quint8 BlendOp = 0;
    quint8 BlendFlags = 0;
    quint8 SourceConstantAlpha = 255;
    quint8 AlphaFormat = 0;
};

struct ICONINFO {
    qint32 fIcon = 1;
    quint32 xHotspot = 0;
    quint32 yHotspot = 0;
    HBITMAP hbmMask = 0;
    HBITMAP hbmColor = 0;
};

struct RGNDATAHEADER {
    quint32 dwSize = 32;
    quint32 iType = 1;
    quint32 nCount = 0;
    quint32 nRgnSize = 0;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

// The header followed by nCount RECTs.
struct RGNDATA {
    RGNDATAHEADER rdh;
    RECT Buffer[1];
};

// ---- Constants ----

enum : quint32 {
    // ternary raster operations
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

enum {
    // bitmap compression and colour usage
    BI_RGB = 0,
    BI_BITFIELDS = 3,
    DIB_RGB_COLORS = 0,
    DIB_PAL_COLORS = 1,
    CBM_INIT = 4,
    // object types
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_METAFILE = 9,
    OBJ_MEMDC = 10,
    OBJ_ENHMETAFILE = 13,
    // stretch modes
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
    // background modes
    TRANSPARENT = 1,
    OPAQUE = 2,
    // text alignment
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_RTLREADING = 256,
    // DrawText formats
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
    DT_RTLREADING = 0x20000,
    // AlphaBlend
    AC_SRC_OVER = 0,
    AC_SRC_ALPHA = 1,
    // pens and brushes
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    BS_SOLID = 0,
    BS_NULL = 1,
    // stock objects
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
    // region combination and complexity
    RGN_AND = 1,
    RGN_OR = 2,
    RGN_XOR = 3,
    RGN_DIFF = 4,
    RGN_COPY = 5,
    RGN_ERROR = 0,
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
    RDH_RECTANGLES = 1,
    // device capabilities
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SHADEBLENDCAPS = 120,
    // DrawIconEx
    DI_MASK = 1,
    DI_IMAGE = 2,
    DI_NORMAL = 3,
};

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = qint32(0x80070057);

// ---- Objects and device contexts ----

int GetObjectType(HGDIOBJ object);
// Copies the object's description (BITMAP or DIBSECTION, LOGBRUSH, LOGPEN,
// LOGFONTW) into `buffer`; with no buffer answers the size needed; 0 on failure.
int GetObject(HGDIOBJ object, int bufferSize, void* buffer);
bool DeleteObject(HGDIOBJ object); // fails while the object is selected into a DC
HGDIOBJ GetStockObject(int index);

HDC GetDC(HWND window); // 0 gives the screen DC
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int objectType);
int GetDeviceCaps(HDC dc, int index);

int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
quint32 SetTextAlign(HDC dc, quint32 align);
quint32 GetTextAlign(HDC dc);

// ---- Bitmaps ----

HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitCount, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, unsigned usage, void** bits, Handle section = 0,
                         quint32 offset = 0);
// Beyond the platform's set: a DIB section whose pixels are left uncleared,
// for a caller that writes every one of them before anything reads them.
HBITMAP CreateUnclearedDIBSection(const BITMAPINFO* info, void** bits);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, quint32 init, const void* bits,
                       const BITMAPINFO* info, unsigned usage);
int GetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned scanLines, void* bits, BITMAPINFO* info,
              unsigned usage);
int SetDIBits(HDC dc, HBITMAP bitmap, unsigned startScan, unsigned scanLines, const void* bits,
              const BITMAPINFO* info, unsigned usage);
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, quint32 width, quint32 height, int xSrc, int ySrc,
                      unsigned startScan, unsigned scanLines, const void* bits, const BITMAPINFO* info,
                      unsigned usage);
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, unsigned usage, quint32 rop);
unsigned GetDIBColorTable(HDC dc, unsigned start, unsigned entries, RGBQUAD* colors);
unsigned SetDIBColorTable(HDC dc, unsigned start, unsigned entries, const RGBQUAD* colors);

// Bridges to Qt. A new 32-bit top-down DIB section holding the image's
// B, G, R, A bytes as they are (no premultiplication is applied or undone).
HBITMAP CreateBitmapFromImage(const QImage& image);
// A copy of any bitmap as 32-bit B, G, R, A rows (QImage::Format_ARGB32
// byte order; alpha 255 for bitmaps of less than 32 bits); a null image for
// an unknown handle.
QImage ImageFromBitmap(HBITMAP bitmap);

// ---- Blits ----

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, quint32 rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, quint32 rop);
bool PatBlt(HDC dc, int x, int y, int width, int height, quint32 rop);
bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend);

// ---- Brushes, pens, simple drawing ----

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
HPEN CreatePen(int style, int width, COLORREF color);
// `brush` may also be a system colour index + 1, as Windows allows.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
bool SetPixelV(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
bool MoveToEx(HDC dc, int x, int y, POINT* previous);
bool LineTo(HDC dc, int x, int y);

// ---- Regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN ExtCreateRegion(const void* transform, quint32 byteCount, const RGNDATA* data);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
bool PtInRegion(HRGN region, int x, int y);
bool EqualRgn(HRGN a, HRGN b);
quint32 GetRegionData(HRGN region, quint32 byteCount, RGNDATA* data);
bool FillRgn(HDC dc, HRGN region, HBRUSH brush);

// Bridges to Qt: a copy of a region's area, and a new region handle for one.
QRegion RegionToQRegion(HRGN region);
HRGN CreateRegionFromQRegion(const QRegion& region);

// ---- Icons ----

HICON CreateIconIndirect(const ICONINFO* info);
bool GetIconInfo(HICON icon, ICONINFO* info); // the caller deletes the two bitmaps
bool DestroyIcon(HICON icon);
bool DrawIcon(HDC dc, int x, int y, HICON icon);
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, unsigned step, HBRUSH flicker,
                unsigned flags);

// ---- Fonts and text ----

HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, quint32 italic,
                  quint32 underline, quint32 strikeOut, quint32 charSet, quint32 outPrecision,
                  quint32 clipPrecision, quint32 quality, quint32 pitchAndFamily, const QString& faceName);
bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int length, SIZE* size);
bool GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
bool TextOutW(HDC dc, int x, int y, const char16_t* text, int length);
int DrawTextW(HDC dc, const char16_t* text, int length, RECT* rect, unsigned format);

// ---- Colours ----

COLORREF GetSysColor(int index);
HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* result);

} // namespace zw::gdi
