/*
 * Tests IXP's masked-input helpers and its index sorts. Valid_Mask_Edit checks one key against the
 * mask character at a 1-based position and returns what goes there. GetNewPos finds a placeholder
 * position, and prepare_mask sets up a QLineEdit from a mask. The sort methods never move the
 * values; they reorder an index list so that reading values through it ascends, and they leave the
 * index alone for bad bounds or entries.
 */
#include "IxpTestSupport.h"

#include <zeltwerk2010/IXP.h>

#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace {

QList<int> identity(qsizetype size)
{
    // The index starts as 0 to size - 1, the order each sort then rearranges.
    QList<int> index(size);
    std::iota(index.begin(), index.end(), 0);
    return index;
}

} // namespace

TEST(IxpMask, KeysAgainstPlaceholders)
{
    IXP ixp;
    struct Case {
        const char* mask;
        int position;
        char16_t key;
        const char* result; // empty: refused
    };
    // # takes digits, and & takes printable characters, refusing tab and DEL. < and > turn letters
    // to lower or upper case, and > refuses a digit. ? takes ASCII letters only, and A takes
    // letters or digits. At a literal position such as the "/" at 3, the literal is returned, and
    // a position past the mask's end refuses the key.
    const Case cases[] = {
        {"#", 1, u'7', "7"},  {"#", 1, u'a', ""},    {"&", 1, u' ', " "},  {"&", 1, u'\u00E8', "\u00E8"},
        {"&", 1, u'\t', ""},  {"&", 1, u'\u007F', ""}, {"<", 1, u'Q', "q"},  {">", 1, u'q', "Q"},
        {">", 1, u'1', ""},   {"?", 1, u'x', "x"},   {"?", 1, u'\u00E8', ""}, {"A", 1, u'5', "5"},
        {"A", 1, u'-', ""},   {"##/##", 3, u'5', "/"}, {"#", 2, u'5', ""},
    };
    for (const Case& c : cases) {
        qint32 key = c.key;
        const QString result = ixp.Valid_Mask_Edit(key, c.position, QString::fromUtf8(c.mask));
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.mask << " " << int(c.key);
        // A refused key is cleared; an accepted one, or a literal position, keeps it.
        EXPECT_EQ(key, QString::fromUtf8(c.result).isEmpty() ? 0 : qint32(c.key)) << c.mask << " " << int(c.key);
    }
}

TEST(IxpMask, NextPlaceholderPosition)
{
    IXP ixp;
    const QString mask = QStringLiteral("(###) ##-##");
    EXPECT_EQ(ixp.GetNewPos(mask, 1), 1);  // "#" at position 2
    EXPECT_EQ(ixp.GetNewPos(mask, 5), 6);  // after ") " the next "#" is at 7
    EXPECT_EQ(ixp.GetNewPos(mask, 9), 9);  // "-" at 9, "#" at 10
    // 12 is past the end of the 11-character mask, so the last position, 11, is returned.
    EXPECT_EQ(ixp.GetNewPos(mask, 12), 11);
}

TEST(IxpMask, PreparesATextBox)
{
    IXP ixp;
    QLineEdit box;
    box.setText(QStringLiteral("12"));
    // maxLength becomes the mask's length of 10, and the existing "12" is kept. The remaining
    // placeholders are filled with "_" when the last argument is true and with spaces when it is
    // false; literals are kept.
    ixp.prepare_mask(&box, QStringLiteral("##/##/####"), 1, true);
    EXPECT_EQ(box.maxLength(), 10);
    EXPECT_EQ(box.text(), QStringLiteral("12/__/____"));
    ixp.prepare_mask(&box, QStringLiteral("##/##/####"), 1, false);
    EXPECT_EQ(box.text(), QStringLiteral("12/  /    "));
    // An empty mask clears the text and sets maxLength to 0.
    ixp.prepare_mask(&box, QString());
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.maxLength(), 0);
}

TEST(IxpSort, StringsWithoutRegardToCase)
{
    IXP ixp;
    QList<int> index = identity(3);
    ixp.SortStringIndexArray({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")}, index);
    // "A" sorts before "b" regardless of case, so index 1 comes first.
    EXPECT_EQ(index, (QList<int>{1, 0, 2}));
}

TEST(IxpSort, RandomArraysAgainstAStableSortOfTheValues)
{
    IXP ixp;
    QRandomGenerator random(3);
    for (const int size : {0, 1, 2, 6, 7, 8, 50, 1000, 100000}) {
        for (const int spread : {3, 1 << 30}) {
            QList<int> values(size);
            for (int& value : values)
                value = int(random.bounded(spread)) - spread / 2;
            QList<int> index = identity(size);
            ixp.SortLongIndexArray(values, index);

            QList<int> sorted = index;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, identity(size)) << size; // a permutation
            QList<int> expected = values;
            std::stable_sort(expected.begin(), expected.end());
            QList<int> got;
            for (const int i : index)
                got << values[i];
            // The values read through the index are compared, not the indexes themselves, so the
            // order among equal values is left unchecked.
            EXPECT_EQ(got, expected) << size << " " << spread;
        }
    }
}

TEST(IxpSort, SortedAndReversedInputAndBounds)
{
    IXP ixp;
    const int size = 200000;
    QList<int> ascending = identity(size), descending(size);
    // The values run 0, -1, and so on down to -199999, so the smallest is at the last position and
    // must come first in the index.
    std::transform(ascending.begin(), ascending.end(), descending.begin(), [](int v) { return -v; });
    QList<int> index = identity(size);
    ixp.SortLongIndexArray(descending, index);
    EXPECT_EQ(index.first(), size - 1);
    EXPECT_EQ(index.last(), 0);

    const QList<int> values{5, 3, 9, 1, 0};
    index = identity(5);
    // Bounds 1 and 3 are inclusive: positions 1 to 3 hold 3, 9 and 1 and are reordered to 3, 1, 2,
    // while positions 0 and 4 stay put.
    ixp.SortLongIndexArray(values, index, 1, 3);
    EXPECT_EQ(index, (QList<int>{0, 3, 1, 2, 4}));
}

TEST(IxpSort, UnusableBoundsOrIndexesLeaveTheIndexAlone)
{
    IXP ixp;
    const QList<int> values{3, 2, 1};
    // A negative lower bound, an upper bound past the last entry, or a lower bound above the upper
    // one each leave the index unchanged.
    for (const auto& [lower, upper] : {std::pair(-1, 2), std::pair(0, 3), std::pair(2, 1)}) {
        QList<int> index = identity(3);
        ixp.SortLongIndexArray(values, index, lower, upper);
        EXPECT_EQ(index, identity(3));
    }
    QList<int> pointingOutside{2, 1, 7};
    // An index entry of 7 points outside the three values, so the whole index is left as given.
    ixp.SortLongIndexArray(values, pointingOutside);
    EXPECT_EQ(pointingOutside, (QList<int>{2, 1, 7}));
}
