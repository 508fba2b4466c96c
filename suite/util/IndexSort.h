#pragma once

#include <QList>

#include <array>
#include <utility>

// Orders an index array by the values it points at, without moving the
// values: a quicksort that needs no recursion, with a median-of-three pivot
// and straight insertion for short ranges. Equal values keep no order.
namespace IndexSort {

constexpr qsizetype InsertionLimit = 7;
constexpr int StackEntries = 64;

// Sorts index[low..high]; `greater(a, b)` compares the values at positions a
// and b. False (and a partly sorted range) only when the stack overflows,
// which the larger-range-first order keeps out of reach.
template <class Greater>
bool sortRange(QList<int>& index, qsizetype low, qsizetype high, Greater greater)
{
    std::array<qsizetype, StackEntries> stack{};
    int top = 0;
    qsizetype l = low, r = high;
    qint32* idx = index.data();
    const auto orderPair = [&](qsizetype a, qsizetype b) {
        if (greater(idx[a], idx[b]))
            std::swap(idx[a], idx[b]);
    };
    for (;;) {
        if (r - l < InsertionLimit) {
            for (qsizetype j = l + 1; j <= r; ++j) {
                const qint32 moving = idx[j];
                qsizetype i = j - 1;
                for (; i >= l && greater(idx[i], moving); --i)
                    idx[i + 1] = idx[i];
                idx[i + 1] = moving;
            }
            if (top == 0)
                return true;
            r = stack[std::size_t(--top)];
            l = stack[std::size_t(--top)];
            continue;
        }
        std::swap(idx[(l + r) / 2], idx[l + 1]);
        orderPair(l, r);
        orderPair(l + 1, r);
        orderPair(l, l + 1);
        qsizetype i = l + 1, j = r;
        const qint32 pivot = idx[l + 1];
        for (;;) {
            do
                ++i;
            while (greater(pivot, idx[i]));
            do
                --j;
            while (greater(idx[j], pivot));
            if (j < i)
                break;
            std::swap(idx[i], idx[j]);
        }
        idx[l + 1] = idx[j];
        idx[j] = pivot;
        if (top + 2 > StackEntries)
            return false;
        if (r - i + 1 >= j - l) {
            stack[std::size_t(top++)] = i;
            stack[std::size_t(top++)] = r;
            r = j - 1;
        } else {
            stack[std::size_t(top++)] = l;
            stack[std::size_t(top++)] = j - 1;
            l = i;
        }
    }
}

} // namespace IndexSort
