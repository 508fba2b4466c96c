#pragma once

#include <QtGlobal>

#include <algorithm>

namespace zw {

// Premultiplied colour byte of a straight colour under alpha a: c × a \ 255.
constexpr uchar premultiplied(unsigned colour, unsigned alpha)
{
    return uchar(colour * alpha / 255);
}

// Straight colour of a premultiplied colour byte under alpha a (1..254 in
// practice): c × 255 \ a, held to a byte for colours above their alpha.
constexpr uchar unpremultiplied(unsigned colour, unsigned alpha)
{
    return uchar(std::min(255u, colour * 255 / alpha));
}

} // namespace zw
