/*
 * Tests IXP::GenerateBarcode, which draws a Code 39 barcode with a label and reports its right
 * edge through endX. Real clsDIBSurface surfaces are read back pixel by pixel and compared with
 * module strings built from the Symbols table. RecordingSurface instead only records the Line
 * calls, for cases that check positions or refusals. Further tests cover the per-thread symbol
 * table in IXPThreadState, the errors raised, and a late-bound call that writes by-reference
 * arguments back.
 */
#include "IxpTestSupport.h"

#include "platform/gdi/Gdi.h"
#include "util/IXPThreadState.h"

#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/LateBound.h>
#include <zeltwerk2010/clsDIBSurface.h>
#include <zeltwerk2010/zeltwerk2010.h>

#include <QObject>

#include <map>
#include <memory>

namespace {

// The standard's symbols, element by element from the first bar: n narrow, w wide.
const std::map<QChar, const char*> Symbols = {
    {QLatin1Char('*'), "nwnnwnwnn"}, {QLatin1Char('0'), "nnnwwnwnn"}, {QLatin1Char('1'), "wnnwnnnnw"},
    {QLatin1Char('2'), "nnwwnnnnw"}, {QLatin1Char('A'), "wnnnnwnnw"}, {QLatin1Char('B'), "nnwnnwnnw"},
    {QLatin1Char('C'), "wnwnnwnnn"}, {QLatin1Char('$'), "nwnwnwnnn"},
};

// What a reader sees from the left edge: b black, w white, one letter per unit,
// each symbol after a narrow gap, and a narrow gap closing the code.
std::string expectedModules(const QString& framed)
{
    std::string modules;
    // Each symbol is one white gap unit plus nine elements, three of them wide, so it spans 6 + 3
    // x 2 + 1 = 13 units. "*12*" then comes to 4 x 13 + 1 = 53 units.
    for (const QChar c : framed) {
        modules += 'w';
        const std::string elements = Symbols.at(c);
        for (std::size_t i = 0; i < elements.size(); ++i)
            modules += std::string(elements[i] == 'w' ? 2 : 1, i % 2 == 0 ? 'b' : 'w');
    }
    return modules + 'w';
}

std::string drawnModules(const clsDIBSurface& surface, int left, int right, int y)
{
    std::string modules;
    for (int x = left; x < right; ++x)
        modules += zw::gdi::GetPixel(surface.hDC(), x, y) == 0 ? 'b' : 'w';
    return modules;
}

// Columns and rows holding anything but white, within a band of rows.
struct Ink {
    // The extremes start past any real pixel, so right stays -1 when a band holds no ink; the
    // label tests rely on this.
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
};
Ink inkIn(const clsDIBSurface& surface, int fromRow, int toRow)
{
    Ink ink;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < surface.ScaleWidth(); ++x)
            if (zw::gdi::GetPixel(surface.hDC(), x, y) != 0xFFFFFF) {
                ink = {std::min(ink.left, x), std::max(ink.right, x), std::min(ink.top, y), std::max(ink.bottom, y)};
            }
    return ink;
}

// A surface that only records the boxes asked of it.
class RecordingSurface : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ScaleWidth MEMBER scaleWidth)
    Q_PROPERTY(qintptr hDC MEMBER dc)

public:
    // The properties and invokable methods give GenerateBarcode the ScaleWidth, hDC, TextHeight
    // and Line it reaches on a surface passed as a QObject. TextHeight is fixed at 12, and each
    // Line call is stored instead of drawn.
    Q_INVOKABLE int TextHeight(const QString&) const { return 12; }
    Q_INVOKABLE void Line(int x1, int y1, int x2, int y2, int colour) { boxes.push_back({x1, y1, x2, y2, colour}); }

    struct Box {
        int x1, y1, x2, y2, colour;
    };
    std::vector<Box> boxes;
    // The default width of 300 applies wherever a test leaves it unchanged; the centring test sets
    // its own widths.
    int scaleWidth = 300;
    qintptr dc = 0;
};

struct Barcode : ::testing::Test {
    // A 200 x 60 surface leaves room above and below the bars for the label tests.
    Barcode() { surface.Create(200, 60); }
    IXP ixp;
    clsDIBSurface surface;
};

} // namespace

TEST_F(Barcode, TwelveFromTenCoversFiftyThreeUnits)
{
    QString text = QStringLiteral("12");
    qint16 endX = 0;
    ASSERT_EQ(ixp.GenerateBarcode(&surface, text, QStringLiteral("10"), 5, endX, 20, 0), 0);
    // 53 units from a start of 10 put endX at 63.
    EXPECT_EQ(endX, 63);
    EXPECT_EQ(drawnModules(surface, 10, 63, 6), expectedModules(QStringLiteral("*12*")));
    // Bars span rows 5 to 25, both included; nothing else is drawn.
    EXPECT_EQ(drawnModules(surface, 10, 63, 25), expectedModules(QStringLiteral("*12*")));
    const Ink ink = inkIn(surface, 0, 60);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 25);
    // The first unit at column 10 is the white gap and column 62 is the closing gap, so ink must
    // lie between columns 11 and 61.
    EXPECT_GE(ink.left, 11);
    EXPECT_LE(ink.right, 61);
}

TEST_F(Barcode, EmptyTextDrawsStartAndStop)
{
    QString text;
    qint16 endX = 0;
    ASSERT_EQ(ixp.GenerateBarcode(&surface, text, QStringLiteral("3"), 0, endX, 10, 0), 0);
    // "**" is 2 x 13 + 1 = 27 units, so a start of 3 gives an endX of 30.
    EXPECT_EQ(endX, 3 + 27);
    EXPECT_EQ(drawnModules(surface, 3, 30, 1), expectedModules(QStringLiteral("**")));
}

TEST_F(Barcode, LowerCaseIsEncodedUpperAndWrittenBack)
{
    QString text = QStringLiteral("abc");
    qint16 endX = 0;
    ASSERT_EQ(ixp.GenerateBarcode(&surface, text, QStringLiteral("0"), 0, endX, 10, 0), 0);
    // The text is passed by reference and comes back upper-cased.
    EXPECT_EQ(text, QStringLiteral("ABC"));
    EXPECT_EQ(drawnModules(surface, 0, endX, 1), expectedModules(QStringLiteral("*ABC*")));
}

TEST_F(Barcode, AnAsteriskInsideIsTheStartAndStopSymbol)
{
    QString text = QStringLiteral("A*$");
    qint16 endX = 0;
    ASSERT_EQ(ixp.GenerateBarcode(&surface, text, QStringLiteral("0"), 0, endX, 10, 0), 0);
    // An asterisk inside the text is encoded with the same symbol that starts and stops the code.
    EXPECT_EQ(drawnModules(surface, 0, endX, 1), expectedModules(QStringLiteral("*A*$*")));
}

TEST(BarcodeRefusal, CharactersOutsideCode39DrawNothing)
{
    IXP ixp;
    struct Case {
        QString text;
        QString upper; // letter by letter, so no letter becomes two
    };
    // Each refused text fails with -1. Nothing is drawn, and endX keeps its earlier value of 77.
    // Upper-casing is still written back letter by letter, so ß stays ß rather than becoming two
    // letters.
    for (const auto& [refused, upper] : {Case{QStringLiteral("a#"), QStringLiteral("A#")},
                                         Case{QStringLiteral("caf\u00E9"), QStringLiteral("CAF\u00C9")},
                                         Case{QStringLiteral("x\u00DF"), QStringLiteral("X\u00DF")}}) {
        RecordingSurface surface;
        QString text = refused;
        qint16 endX = 77;
        EXPECT_EQ(ixp.GenerateBarcode(&surface, text, QStringLiteral("0"), 0, endX), -1);
        EXPECT_TRUE(surface.boxes.empty());
        EXPECT_EQ(endX, 77);
        EXPECT_EQ(text, upper); // upper-cased all the same
    }
}

TEST(BarcodeCentring, HalfTheSpareWidthOrOne)
{
    IXP ixp;
    struct Case {
        int scaleWidth;
        int left;
    };
    // "12" is 53 units wide; halves round to even.
    for (const Case c : {Case{20, 1}, Case{55, 1}, Case{57, 2}, Case{98, 22}, Case{100, 24}, Case{101, 24}}) {
        RecordingSurface surface;
        surface.scaleWidth = c.scaleWidth;
        QString text = QStringLiteral("12");
        qint16 endX = 0;
        ASSERT_EQ(ixp.GenerateBarcode(&surface, text, QStringLiteral("C"), 0, endX), 0);
        // With "C" as the start, the left edge is half the spare width rounded to even, or 1 when
        // that is smaller. For example, at width 98 the spare is 45 and 22.5 rounds to 22; at
        // width 100 the spare is 47 and 23.5 rounds to 24; at width 20 the spare is negative,
        // giving 1.
        EXPECT_EQ(surface.boxes.front().x1, c.left) << c.scaleWidth;
        EXPECT_EQ(endX, c.left + 53) << c.scaleWidth;
    }
}

TEST(BarcodeStart, NumbersAreTakenAbsoluteAndRounded)
{
    IXP ixp;
    struct Case {
        const char* start;
        int left;
    };
    // A numeric start has its sign dropped and is rounded half to even, so 4.5 gives 4 and 5.5
    // gives 6; a word such as "left" gives 0.
    for (const Case c : {Case{"-7", 7}, Case{"4.5", 4}, Case{"5.5", 6}, Case{"left", 0}, Case{"", 0}}) {
        RecordingSurface surface;
        QString text = QStringLiteral("1");
        qint16 endX = 0;
        ixp.GenerateBarcode(&surface, text, QString::fromLatin1(c.start), 0, endX);
        EXPECT_EQ(surface.boxes.front().x1, c.left) << c.start;
    }
}

TEST_F(Barcode, LabelPositions)
{
    struct Case {
        qint16 position;
        bool below;
        int align; // -1 left, 0 centre, 1 right
    };
    const int y = 20, height = 10, left = 10;
    for (const Case c : {Case{5, true, 0}, Case{4, true, -1}, Case{6, true, 1}, Case{2, false, 0}, Case{1, false, -1},
                         Case{3, false, 1}, Case{-2, false, -1}, Case{9, true, -1}}) {
        // Cls clears the previous case's drawing, so each case sees only its own ink.
        surface.Cls();
        QString text = QStringLiteral("12");
        qint16 endX = 0;
        ASSERT_EQ(ixp.GenerateBarcode(&surface, text, QString::number(left), y, endX, height, c.position), 0);
        const int textHeight = surface.TextHeight(text);
        // The bars fill rows y to y + height inclusive, so a label below must start at row y +
        // height + 1 or lower.
        const Ink ink = c.below ? inkIn(surface, y + height + 1, 60) : inkIn(surface, 0, y);
        ASSERT_GE(ink.right, 0) << c.position;
        if (c.below)
            EXPECT_GE(ink.top, y + height + 1) << c.position;
        else
            EXPECT_GE(ink.top, y - textHeight - 1) << c.position;
        EXPECT_GE(ink.left, left);
        EXPECT_LE(ink.right, endX - 1);
        // Alignment is measured against the bar span from left to endX - 2, because column endX -
        // 1 is the closing white gap.
        const int spareLeft = ink.left - left, spareRight = endX - 2 - ink.right;
        if (c.align < 0)
            EXPECT_LT(spareLeft, 3) << c.position;
        else if (c.align > 0)
            EXPECT_LT(spareRight, 3) << c.position;
        else
            EXPECT_LE(std::abs(spareLeft - spareRight), 2) << c.position;
    }
    surface.Cls();
    QString text = QStringLiteral("12");
    qint16 endX = 0;
    // Position 0 draws no label, so both bands outside the bars stay empty.
    ixp.GenerateBarcode(&surface, text, QString::number(left), y, endX, height, 0);
    EXPECT_EQ(inkIn(surface, y + height + 1, 60).right, -1);
    EXPECT_EQ(inkIn(surface, 0, y).right, -1);
}

TEST(BarcodeTable, BuiltAgainWhenErasedOrWhenItsBuilderEnded)
{
    clsDIBSurface surface;
    surface.Create(100, 30);
    IXP keeper;
    // Erasebarcode drops the thread's symbol table, and the next GenerateBarcode must build it
    // again before drawing.
    keeper.Erasebarcode();
    QString text = QStringLiteral("0");
    qint16 endX = 0;
    ASSERT_EQ(keeper.GenerateBarcode(&surface, text, QStringLiteral("0"), 0, endX, 10, 0), 0);
    EXPECT_EQ(drawnModules(surface, 0, endX, 1), expectedModules(QStringLiteral("*0*")));

    keeper.Erasebarcode();
    {
        IXP builder;
        // builder builds the table itself. Destroying another IXP that did not build it must leave
        // the table in place; the table goes only when builder ends.
        builder.InitCharArray();
        std::make_unique<IXP>().reset(); // an object that did not build it leaves it
        EXPECT_TRUE(IXPThreadState::current().barcodeTable.has_value());
    }
    EXPECT_FALSE(IXPThreadState::current().barcodeTable.has_value());
    surface.Cls();
    // After builder has ended, keeper must rebuild the table and draw the same modules.
    ASSERT_EQ(keeper.GenerateBarcode(&surface, text, QStringLiteral("0"), 0, endX, 10, 0), 0);
    EXPECT_EQ(drawnModules(surface, 0, endX, 1), expectedModules(QStringLiteral("*0*")));
}

TEST(BarcodeErrors, OverflowAndSurfacesWithoutTheMembers)
{
    IXP ixp;
    RecordingSurface surface;
    QString text = QStringLiteral("12");
    qint16 endX = 0;
    // A start of 32760 plus 53 units goes past the qint16 range of endX and raises error 6. So
    // does y 32760 plus height 20, and in both cases nothing is drawn.
    EXPECT_EQ(raisedNumber([&] { ixp.GenerateBarcode(&surface, text, QStringLiteral("32760"), 0, endX); }), 6);
    EXPECT_EQ(raisedNumber([&] { ixp.GenerateBarcode(&surface, text, QStringLiteral("0"), 32760, endX, 20); }), 6);
    EXPECT_TRUE(surface.boxes.empty());
    QObject plain;
    // A plain QObject lacks the surface members and raises 438; a null surface raises 91.
    EXPECT_EQ(raisedNumber([&] { ixp.GenerateBarcode(&plain, text, QStringLiteral("0"), 0, endX); }), 438);
    EXPECT_EQ(raisedNumber([&] { ixp.GenerateBarcode(nullptr, text, QStringLiteral("0"), 0, endX); }), 91);
}

TEST(BarcodeLateBound, ByReferenceArgumentsAreWrittenBack)
{
    const std::unique_ptr<QObject> ixp(DllGetClassObject("IXP"));
    clsDIBSurface surface;
    surface.Create(100, 40);
    // The arguments are surface, text, start, y and endX. After the call, the list holds the
    // upper-cased text and an endX of 10 + 4 x 13 + 1 = 63.
    QVariantList arguments{QVariant::fromValue<QObject*>(&surface), QStringLiteral("ab"), QStringLiteral("10"), 2, 0};
    EXPECT_EQ(zw::latebound::call(ixp.get(), QStringLiteral("GenerateBarcode"), arguments).toInt(), 0);
    EXPECT_EQ(arguments[1].toString(), QStringLiteral("AB"));
    EXPECT_EQ(arguments[4].toInt(), 10 + 13 * 4 + 1);
}

#include "BarcodeTest.moc"
