#include "util/AnsiText.h"

#include <array>

namespace zw::util {
namespace {

constexpr uchar FirstSpecial = 0x80;
constexpr uchar LastSpecial = 0x9F;

// Characters of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, LastSpecial - FirstSpecial + 1> SpecialCharacters{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString ansiToString(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes) {
        const uchar code = uchar(byte);
        *out++ = (code >= FirstSpecial && code <= LastSpecial) ? SpecialCharacters[code - FirstSpecial] : char16_t(code);
    }
    return text;
}

} // namespace zw::util
