/*
 * Checks IXP's drawing and text routines by drawing into one TestDc and comparing its pixels with
 * a second TestDc drawn directly through the GDI layer, so each routine must match what the
 * layer's own pens, brushes and DrawTextW produce. Further tests cover null and stale DC handles,
 * right-to-left flags, caption colours and alignment, UTF-8 decoding, ellipsis cutting, and fonts
 * built by XP_SetFont from a StdFont.
 */
#include "DcFixture.h"

#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/StdFont.h>

#include <gtest/gtest.h>

namespace {

namespace gdi = zw::gdi;

// What the GDI layer draws with its own pen.
void referenceLine(qintptr dc, int x, int y, int x1, int y1, gdi::COLORREF colour, int width, int style)
{
    const gdi::HPEN pen = gdi::CreatePen(style, width, colour);
    // The previous object goes back into the DC before the pen is deleted, so the DC is not left
    // holding a deleted pen.
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, pen);
    gdi::MoveToEx(dc, x, y, nullptr);
    gdi::LineTo(dc, x1, y1);
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(pen);
}

TEST(Drawing, LinesMatchTheLayersOwnPens)
{
    struct Case {
        int style;
        int width;
        int x, y, x1, y1;
    };
    // Solid lines of widths 1 and 3 go through DrawXLine and dotted ones through DrawZLine, each
    // compared against a pen of the matching style.
    for (const Case c : {Case{gdi::PS_SOLID, 1, 1, 1, 18, 9}, Case{gdi::PS_SOLID, 3, 2, 15, 17, 2},
                         Case{gdi::PS_DOT, 1, 0, 5, 19, 5}, Case{gdi::PS_DOT, 1, 3, 0, 12, 19}}) {
        // Fresh surfaces for each case, so one case's pixels cannot carry into the next.
        TestDc ours(20, 20), reference(20, 20);
        IXP ixp;
        if (c.style == gdi::PS_DOT)
            ixp.DrawZLine(ours.dc(), c.x, c.y, c.x1, c.y1, 0x2040F0, c.width);
        else
            ixp.DrawXLine(ours.dc(), c.x, c.y, c.x1, c.y1, 0x2040F0, c.width);
        referenceLine(reference.dc(), c.x, c.y, c.x1, c.y1, 0x2040F0, c.width, c.style);
        EXPECT_EQ(ours.image(), reference.image()) << c.style << " " << c.width;
        // A blank surface must differ, so the images cannot match merely because neither side
        // drew.
        EXPECT_NE(ours.image(), TestDc(20, 20).image());
    }
}

TEST(Drawing, FloatLineRoundsHalvesToEvenAndRestoresThePen)
{
    TestDc ours(20, 20), reference(20, 20);
    const gdi::HGDIOBJ penBefore = gdi::GetCurrentObject(ours.dc(), gdi::OBJ_PEN);
    IXP ixp;
    // Coordinates round half to even, so 1.5 goes to 2 and 2.5 to 2, while 10.4 goes to 10 and
    // 12.6 to 13.
    ixp.DrawALine(ours.dc(), 1.5f, 2.5f, 10.4f, 12.6f, 0x00FF00, 2);
    referenceLine(reference.dc(), 2, 2, 10, 13, 0x00FF00, 2, gdi::PS_SOLID);
    EXPECT_EQ(ours.image(), reference.image());
    // The DC must hold the same pen as before the call.
    EXPECT_EQ(gdi::GetCurrentObject(ours.dc(), gdi::OBJ_PEN), penBefore);
}

TEST(Drawing, RectangleFillsOrFramesLikeTheLayersBrush)
{
    for (const bool onlyBorder : {false, true}) {
        TestDc ours(16, 16), reference(16, 16);
        IXP ixp;
        // DrawRectangle takes a width and height: 2, 3 with 9 by 7 covers the RECT from 2, 3 to
        // 11, 10, whose right and bottom are exclusive.
        ixp.DrawRectangle(ours.dc(), 2, 3, 9, 7, 0x0000FF, onlyBorder);
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(0x0000FF);
        const gdi::RECT area{2, 3, 11, 10};
        if (onlyBorder)
            gdi::FrameRect(reference.dc(), &area, brush);
        else
            gdi::FillRect(reference.dc(), &area, brush);
        gdi::DeleteObject(brush);
        EXPECT_EQ(ours.image(), reference.image()) << onlyBorder;
        EXPECT_EQ(ours.pixel(2, 3), 0x0000FFu);
        // The inner pixel 6, 6 keeps the background only when just the border is drawn.
        EXPECT_EQ(ours.pixel(6, 6), onlyBorder ? TestDc::Background : 0x0000FFu);
    }
}

TEST(Drawing, DotSetsOnePixelWithoutTranslation)
{
    TestDc surface(4, 4);
    IXP ixp;
    // DrawADot writes the value as a COLORREF as it stands.
    ixp.DrawADot(surface.dc(), 2, 1, 0x00ABCDEF);
    EXPECT_EQ(surface.pixel(2, 1), 0xABCDEFu);
    EXPECT_EQ(surface.pixel(1, 1), TestDc::Background);
    // SetTheTextColor sets the colour that GetTextColor then reports.
    ixp.SetTheTextColor(surface.dc(), 0x00332211);
    EXPECT_EQ(gdi::GetTextColor(surface.dc()), 0x332211u);
}

TEST(Drawing, NullAndStaleDcsAreHarmless)
{
    IXP ixp;
    // A null handle and an arbitrary handle value must not crash any routine.
    for (const qintptr dc : {qintptr(0), qintptr(0x7FFF0001)}) {
        ixp.DrawADot(dc, 1, 1, 0);
        ixp.DrawALine(dc, 0, 0, 5, 5, 0);
        ixp.DrawXLine(dc, 0, 0, 5, 5, 0);
        ixp.DrawZLine(dc, 0, 0, 5, 5, 0);
        ixp.DrawRectangle(dc, 0, 0, 5, 5, 0, true);
        ixp.UtilDrawTextXP(dc, QStringLiteral("x"), 0, 0, 10, 10, true, 0, false);
        qintptr font = 0;
        zw::StdFont stdFont;
        ixp.XP_SetFont(dc, font, stdFont);
        // The font handle is deleted whatever XP_SetFont left in it.
        gdi::DeleteObject(font);
    }
}

TEST(Text, RightToLeftFlags)
{
    struct Case {
        bool rtl;
        qint32 flag, expected;
    };
    IXP ixp;
    // rtl adds 131072; a flag of 0 adds 2 and flags of -1 or 2 add nothing, while flags 1 and 32
    // give 0 even with rtl.
    for (Case c : {Case{true, -1, 131072}, Case{false, -1, 0}, Case{false, 0, 2}, Case{true, 0, 131074},
                   Case{true, 2, 131072}, Case{false, 2, 0}, Case{true, 1, 0}, Case{true, 32, 0}})
        EXPECT_EQ(ixp.xpRTL(c.rtl, c.flag), c.expected) << c.rtl << " " << c.flag;
}

TEST(Text, CaptionDrawsInItsColourOrGreyWhenDisabledAndNothingWhenEmpty)
{
    IXP ixp;
    TestDc enabled(80, 20), disabled(80, 20), empty(80, 20);
    ixp.UtilDrawTextXP(enabled.dc(), QStringLiteral("Hello"), 0, 0, 80, 20, true, 0x0000FF, false);
    ixp.UtilDrawTextXP(disabled.dc(), QStringLiteral("Hello"), 0, 0, 80, 20, false, 0x0000FF, false);
    ixp.UtilDrawTextXP(empty.dc(), QString(), 0, 0, 80, 20, true, 0x0000FF, false);
    EXPECT_EQ(gdi::GetTextColor(enabled.dc()), 0x0000FFu);
    // Disabled text takes the system colour with index 17 in place of the given colour.
    EXPECT_EQ(gdi::GetTextColor(disabled.dc()), gdi::GetSysColor(17));
    EXPECT_NE(enabled.image(), TestDc(80, 20).image());
    // An empty caption leaves every pixel at the background.
    EXPECT_EQ(empty.image(), TestDc(80, 20).image());
}

TEST(Text, RightAlignedCaptionEndsAtTheRightEdge)
{
    IXP ixp;
    TestDc left(120, 20), right(120, 20);
    ixp.UtilDrawTextXP(left.dc(), QStringLiteral("Ab"), 0, 0, 120, 20, true, 0, false);
    // The extra true argument right-aligns; "Ab" is narrow enough to stay left of the middle when
    // left-aligned and right of it when right-aligned.
    ixp.UtilDrawTextXP(right.dc(), QStringLiteral("Ab"), 0, 0, 120, 20, true, 0, false, true);
    // Finds the first and last columns holding any non-background pixel; both stay -1 when nothing
    // was drawn.
    auto inkColumns = [](const TestDc& dc) {
        int first = -1, last = -1;
        for (int x = 0; x < dc.width(); ++x)
            for (int y = 0; y < dc.height(); ++y)
                if (dc.pixel(x, y) != TestDc::Background) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return std::pair{first, last};
    };
    EXPECT_LT(inkColumns(left).second, 60);
    EXPECT_GT(inkColumns(right).first, 60);
}

TEST(Text, UnicodeCaptionDecodesUtf8CarriedInEightBitText)
{
    IXP ixp;
    // "Caffè" as UTF-8 bytes, one character per byte, then a tab and a note.
    const QString carried = ixp.StrToUTF8(QStringLiteral("Caffè")) + QStringLiteral("\tnote");
    TestDc decoded(200, 20), plain(200, 20), expected(200, 20);
    // With the last argument true the carried bytes are decoded, and the result must match "Caffè"
    // alone, so nothing of the tab and note may show.
    ixp.UtilDrawTextXP(decoded.dc(), carried, 0, 0, 200, 20, true, 0, false, false, false, true);
    ixp.UtilDrawTextXP(plain.dc(), carried, 0, 0, 200, 20, true, 0, false, false, false, false);
    ixp.UtilDrawTextXP(expected.dc(), QStringLiteral("Caffè"), 0, 0, 200, 20, true, 0, false);
    EXPECT_EQ(decoded.image(), expected.image());
    // Without decoding, the bytes draw as separate eight-bit characters.
    EXPECT_NE(plain.image(), expected.image());
}

// The widest start of `text` that fits `width` with "..." after it, measured by the layer.
QString cutWithEllipsis(qintptr dc, const QString& text, int width)
{
    const auto widthOf = [dc](const QString& candidate) {
        gdi::RECT box{0, 0, 0, 0};
        // DT_CALCRECT measures the box without drawing anything.
        gdi::DrawTextW(dc, reinterpret_cast<const char16_t*>(candidate.utf16()), int(candidate.size()), &box,
                       gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
        return box.right - box.left;
    };
    QString kept = text;
    // Drops one character at a time until the text plus "..." fits; when nothing fits, only "..."
    // remains.
    while (!kept.isEmpty() && widthOf(kept + QStringLiteral("...")) > width)
        kept.chop(1);
    return kept + QStringLiteral("...");
}

TEST(Text, ACutCaptionEndsWithThreeDotsInsideItsBox)
{
    IXP ixp;
    const QString caption = QStringLiteral("Saldo del conto corrente principale");
    for (const int boxWidth : {40, 90}) {
        SCOPED_TRACE(boxWidth);
        TestDc cut(200, 20), expected(200, 20);
        // Boxes 40 and 90 wide force a cut; the expected surface draws the reference cut in a wide
        // box, where it is not cut again.
        ixp.UtilDrawTextXP(cut.dc(), caption, 0, 0, boxWidth, 20, true, 0, false);
        ixp.UtilDrawTextXP(expected.dc(), cutWithEllipsis(expected.dc(), caption, boxWidth), 0, 0, 200, 20, true, 0,
                           false);
        EXPECT_EQ(cut.image(), expected.image());
    }
    TestDc whole(200, 20), plain(200, 20);
    ixp.UtilDrawTextXP(whole.dc(), QStringLiteral("Saldo"), 0, 0, 200, 20, true, 0, false);
    ixp.UtilDrawTextXP(plain.dc(), QStringLiteral("Saldo"), 0, 0, 200, 20, true, 0, false, false, false);
    EXPECT_EQ(whole.image(), plain.image()); // a caption that fits is drawn whole
}

TEST(Text, RightToLeftReadingPutsTheEndingPunctuationFirst)
{
    IXP ixp;
    TestDc rightToLeft(120, 20), reordered(120, 20), leftToRight(120, 20);
    // The argument after right alignment asks for right-to-left reading, which must move the "!"
    // to the front and differ from the left-to-right drawing.
    ixp.UtilDrawTextXP(rightToLeft.dc(), QStringLiteral("Totale!"), 0, 0, 120, 20, true, 0, false, false, true);
    ixp.UtilDrawTextXP(reordered.dc(), QStringLiteral("!Totale"), 0, 0, 120, 20, true, 0, false);
    ixp.UtilDrawTextXP(leftToRight.dc(), QStringLiteral("Totale!"), 0, 0, 120, 20, true, 0, false);
    EXPECT_EQ(rightToLeft.image(), reordered.image());
    EXPECT_NE(rightToLeft.image(), leftToRight.image());
}

TEST(Font, TheFontKeepsItsCharacterSet)
{
    IXP ixp;
    TestDc surface(4, 4);
    struct Case {
        qint16 charset, kept;
    };
    // ANSI, Greek, Cyrillic, Eastern European; "default" becomes the system's
    for (const Case c : {Case{0, 0}, Case{161, 161}, Case{204, 204}, Case{238, 238}, Case{1, 0}}) {
        SCOPED_TRACE(c.charset);
        zw::StdFont font;
        font.Charset = c.charset;
        // ChangeCurrentCharset is expected to keep each named set and to turn 1 into 0 on this
        // system.
        ixp.ChangeCurrentCharset(font);
        EXPECT_EQ(font.Charset, c.kept);

        font.Charset = c.charset;
        qintptr handle = 0;
        ixp.XP_SetFont(surface.dc(), handle, font);
        // Selecting the font and reading its metrics shows the character set it really got; the
        // previous object is restored before the font is deleted.
        const gdi::HGDIOBJ previous = gdi::SelectObject(surface.dc(), handle);
        gdi::TEXTMETRICW metrics;
        ASSERT_TRUE(gdi::GetTextMetricsW(surface.dc(), &metrics));
        EXPECT_EQ(metrics.tmCharSet, c.kept);
        gdi::SelectObject(surface.dc(), previous);
        gdi::DeleteObject(handle);
    }
}

TEST(Font, BuiltFromTheFontObjectForTheDcsResolution)
{
    IXP ixp;
    TestDc surface(4, 4);
    zw::StdFont font;
    // Longer than the 31 characters a LOGFONTW face name can hold beside its terminator.
    font.Name = QStringLiteral("An extraordinarily long face name beyond the limit");
    font.Size = 12.4;
    font.setBold(true);
    font.Italic = true;
    font.Strikethrough = true;
    font.Charset = 161;
    qintptr handle = 0;
    ixp.XP_SetFont(surface.dc(), handle, font);
    ASSERT_NE(handle, 0);
    gdi::LOGFONTW made;
    ASSERT_GT(gdi::GetObject(handle, sizeof made, &made), 0);
    const int dpi = gdi::GetDeviceCaps(surface.dc(), gdi::LOGPIXELSY);
    // The size is cut to whole points and then converted to pixels rounding to nearest: at 96 dpi,
    // (12 × 96 + 36) / 72 = 16, so lfHeight is -16, the negative asking for character height.
    EXPECT_EQ(made.lfHeight, -((12 * dpi + 36) / 72));
    // Bold gives weight 700; underline stays off because it was not set.
    EXPECT_EQ(made.lfWeight, 700);
    EXPECT_EQ(made.lfItalic, 1);
    EXPECT_EQ(made.lfUnderline, 0);
    EXPECT_EQ(made.lfStrikeOut, 1);
    EXPECT_EQ(made.lfCharSet, 161);
    EXPECT_EQ(font.Charset, 161);
    EXPECT_EQ(QString::fromUtf16(made.lfFaceName), font.Name.left(31));
    // A second call replaces (and deletes) the handle it is given.
    const qintptr first = handle;
    ixp.XP_SetFont(surface.dc(), handle, font);
    EXPECT_NE(handle, first);
    // Type 0 means the first handle no longer names a GDI object.
    EXPECT_EQ(gdi::GetObjectType(first), 0);
    gdi::DeleteObject(handle);
}

} // namespace
