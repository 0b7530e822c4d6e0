/*
 * Renders small cards and measures the pixels to check how text objects are laid out: alignment,
 * line breaks, font size rules, bold weight, automatic shrinking, empty fields and the
 * temporary-card text. Each test builds a design with CardBuilder and loads it through the
 * DrawingTest fixture's loadCard. It may then fill record values or program ini keys before
 * rendering. The result is judged with InkBox, InkBands, DifferentPixels or direct pixel reads.
 * Where a test loads several cards it gives each its own name. Tests that vary ini keys per case
 * write them before that case's card is loaded.
 */
#include "tests/render/drawing/DrawingFixture.h"

#include <functional>

namespace {

using carddb::CardBuilder;
using carddb::ObjectRow;
using cardstore::CardState;

class TextObjectsTest : public DrawingTest {};

// A header whose date format is "m". Under it, the date cases below expect a value typed as "Jan
// 05 2001" to print as "5-Jan-2001" when IgnoreDatePrintFormat is 0.
carddb::HeaderRow MediumDates()
{
    carddb::HeaderRow header;
    header.dateFormat = QStringLiteral("m");
    return header;
}

TEST_F(TextObjectsTest, LabelAlignmentAndVerticalCentring)
{
    struct Case {
        int justify;
        const char* what;
    };
    // Justify 7 has no meaning of its own and must fall back to left alignment, so it shares the
    // default branch of the switch below.
    const Case cases[] = {{0, "left"}, {1, "right"}, {2, "centred"}, {7, "unknown: left"}};
    const QRect rect = PxRect(10, 10, 60, 12);
    for (const Case& c : cases) {
        CardBuilder design;
        design.label(QStringLiteral("Hi"), 10, 10, 60, 12).justify = c.justify;
        // The card name carries the justify value, so each case loads as a separate card.
        const QImage image = render(loadCard(design, QStringLiteral("Align%1").arg(c.justify)));
        const QRect ink = InkBox(image, image.rect());
        ASSERT_FALSE(ink.isNull()) << c.what;
        EXPECT_TRUE(rect.contains(ink)) << c.what;
        // The aligned side may leave less than one pixel of gap. Centring is judged by the centre
        // of the ink box, within three pixels of the rectangle's centre.
        switch (c.justify) {
        case 1:
            EXPECT_LT(rect.right() - ink.right(), PxI(1)) << c.what;
            break;
        case 2:
            EXPECT_NEAR(ink.center().x(), rect.center().x(), 3) << c.what;
            break;
        default:
            EXPECT_LT(ink.left() - rect.left(), PxI(1)) << c.what;
        }
        // "Hi" has no descender: its ink sits in the middle of the line box.
        EXPECT_NEAR(ink.center().y(), rect.center().y(), 4) << c.what;
    }
}

TEST_F(TextObjectsTest, RightAlignedLabelWithALineBreakDrawsTwoRightAlignedLines)
{
    CardBuilder design;
    // The "\r\n" pair alone must break the line. The two lines differ in length, so right
    // alignment shows as two different left edges.
    ObjectRow& label = design.label(QStringLiteral("Short\r\nA longer line"), 10, 10, 60, 20);
    label.justify = 1;
    label.flag = 0;   // multi-line because of the line break alone
    const QImage image = render(loadCard(design));
    const QRect rect = PxRect(10, 10, 60, 20);
    // Two ink bands prove the break happened. The ink box is then cut at its vertical centre, so
    // that upper and lower each hold one line's ink.
    ASSERT_EQ(InkBands(image, rect), 2);
    const QRect all = InkBox(image, rect);
    const QRect upper = InkBox(image, QRect(rect.left(), rect.top(), rect.width(), all.center().y() - rect.top()));
    const QRect lower = InkBox(image, QRect(rect.left(), all.center().y(), rect.width(), rect.bottom() - all.center().y()));
    EXPECT_LT(rect.right() - upper.right(), PxI(1));
    EXPECT_LT(rect.right() - lower.right(), PxI(1));
    // The text passes the failure message "the shorter line starts further right"; the test
    // requires upper.left() to exceed lower.left() by more than PxI(5).
    EXPECT_GT(upper.left(), lower.left() + PxI(5)) << "the shorter line starts further right";
}

// Each case draws an object whose text is known and a label of that text
// with the same place and font; both pictures must be the same.
TEST_F(TextObjectsTest, ObjectTextsDrawAsTheirLabelWould)
{
    struct Case {
        const char* what;
        std::function<void(CardBuilder&)> build;   // the object at 10, 10, 60, 12
        std::function<void(CardState&)> fill;      // the record in hand
        const char* iniKey;                        // [Print] key set to iniValue
        const char* iniValue;
        QString expected;
        int labelJustify;
    };
    // Every object and its comparison label get the same rectangle and a 14-point font through
    // this helper. Any pixel difference can then only come from the text or its alignment.
    const auto place = [](ObjectRow& row) -> ObjectRow& {
        row.xPos = 10;
        row.yPos = 10;
        row.width = 60;
        row.height = 12;
        row.fontSize = 14;
        return row;
    };
    // The last field of each case is the justify given to the comparison label. Serials must be
    // centred whatever their own JUSTIFY, so their labels use 2.
    const Case cases[] = {
        {"serial of 6 digits, JUSTIFY 0 still centred",
         [&](CardBuilder& b) { place(b.serial(6, 0, 0, 0, 0)).justify = 0; },
         [](CardState& s) { s.currentSerial = 42; }, nullptr, nullptr, QStringLiteral("000042"), 2},
        {"serial CONTENT 12 prints 10 digits, JUSTIFY 1 still centred",
         [&](CardBuilder& b) {
             ObjectRow& row = place(b.serial(6, 0, 0, 0, 0));
             row.content = QStringLiteral("12");
             row.justify = 1;
         },
         [](CardState& s) { s.currentSerial = 42; }, nullptr, nullptr, QStringLiteral("0000000042"), 2},
        {"user data field value",
         [&](CardBuilder& b) { place(b.userField(QStringLiteral("Name"), 0, 0, 0, 0)).justify = 1; },
         [](CardState& s) { s.fields.values[1] = QStringLiteral("Ann Smith"); }, nullptr, nullptr,
         QStringLiteral("Ann Smith"), 1},
        {"duplicate field repeats its field",
         [&](CardBuilder& b) {
             // The source field is hidden and placed elsewhere. Only the duplicate drawing at the
             // shared rectangle can therefore match the label.
             b.userField(QStringLiteral("Surname"), 0, 40, 10, 5).visible = false;
             ObjectRow& dup = place(b.label(QString(), 0, 0, 0, 0));
             // The row is built as a label and then retyped as a duplicate field. Its CONTENT
             // names the field to repeat, "Surname", followed by "(Duplicate)".
             dup.fieldType = carddb::StoredCode(carddb::FieldType::DuplicateField);
             dup.content = QStringLiteral("Surname(Duplicate)");
         },
         [](CardState& s) { s.fields.values[1] = QStringLiteral("Smith"); }, nullptr, nullptr, QStringLiteral("Smith"), 0},
        {"date as typed when IgnoreDatePrintFormat is 1",
         [&](CardBuilder& b) {
             b.header(MediumDates());
             place(b.date(0, 0, 0, 0));
         },
         [](CardState& s) { s.fields.values[0] = QStringLiteral("Jan 05 2001"); }, "IgnoreDatePrintFormat", "1",
         QStringLiteral("Jan 05 2001"), 0},
        {"date in the card's medium style when IgnoreDatePrintFormat is 0",
         [&](CardBuilder& b) {
             b.header(MediumDates());
             place(b.date(0, 0, 0, 0));
         },
         [](CardState& s) { s.fields.values[0] = QStringLiteral("Jan 05 2001"); }, "IgnoreDatePrintFormat", "0",
         QStringLiteral("5-Jan-2001"), 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the two date cases name a key. Each sets IgnoreDatePrintFormat itself, so neither
        // depends on what an earlier case wrote.
        if (c.iniKey)
            setProgramIni(QStringLiteral("Print"), QLatin1String(c.iniKey), QLatin1String(c.iniValue));
        CardBuilder objectDesign;
        c.build(objectDesign);
        // Object and label cards share the index n in their names ("Object0", "Label0"). n only
        // advances once the label card has been loaded.
        CardState& objectCard = loadCard(objectDesign, QStringLiteral("Object%1").arg(n));
        c.fill(objectCard);
        CardBuilder labelDesign;
        place(labelDesign.label(c.expected, 0, 0, 0, 0)).justify = c.labelJustify;
        const QImage expected = render(loadCard(labelDesign, QStringLiteral("Label%1").arg(n++)));
        const QImage actual = render(objectCard);
        // An empty expected image would let the pixel comparison pass trivially, so the label must
        // leave some ink first.
        ASSERT_FALSE(InkBox(expected, expected.rect()).isNull());
        EXPECT_EQ(DifferentPixels(actual, expected), 0);
    }
}

TEST_F(TextObjectsTest, EmptyFieldsDrawNothingButTheirBorder)
{
    CardBuilder design;
    // Only the Name field has a border, drawn in blue. Title and the date have none, so any ink in
    // their areas would be text.
    ObjectRow& bordered = design.userField(QStringLiteral("Name"), 10, 10, 40, 10);
    bordered.borderOn = true;
    bordered.borderCol = WinBlue;
    design.userField(QStringLiteral("Title"), 10, 30, 40, 10);
    design.date(55, 10, 25, 10);
    CardState& card = loadCard(design);
    // values[0] is emptied in the loaded record. The assertions below expect no text from any of
    // the three objects.
    card.fields.values[0].clear();
    const QImage image = render(card);

    const QRect rect = PxRect(10, 10, 40, 10);
    // A one-pixel line on each edge, within a pixel of where the edge rounds to.
    const auto blueAcross = [&](QPoint edge, QPoint step) {
        for (int i = -1; i <= 1; ++i)
            if (Near(image.pixel(edge + i * step), Qt::blue))
                return true;
        return false;
    };
    EXPECT_TRUE(blueAcross(QPoint(rect.center().x(), rect.top()), QPoint(0, 1)));
    EXPECT_TRUE(blueAcross(QPoint(rect.right(), rect.center().y()), QPoint(1, 0)));
    EXPECT_TRUE(blueAcross(QPoint(rect.center().x(), rect.bottom()), QPoint(0, 1)));
    EXPECT_TRUE(blueAcross(QPoint(rect.left(), rect.center().y()), QPoint(1, 0)));
    // Shrinking the rectangle by 3 pixels on every side keeps the border itself out of the check
    // for text inside it.
    EXPECT_TRUE(InkBox(image, rect.adjusted(3, 3, -3, -3)).isNull());
    // This area is wider than Title's own rectangle, so text spilling past its edges would also be
    // caught.
    EXPECT_TRUE(InkBox(image, PxRect(8, 28, 80, 20)).isNull());
    EXPECT_TRUE(InkBox(image, PxRect(55, 10, 25, 10)).isNull());
}

// Cap height of Liberation Sans (the Arial of this system): 1409 / 2048 em;
// its cell (ascent + descent) is 2288 / 2048 em.
TEST_F(TextObjectsTest, FontHeightRules)
{
    struct Case {
        const char* what;
        const char* compatible;
        const char* fontPlus;
        double points;
        double capPixels;
    };
    // em72 equals TestDpi pixels, the height taken for 72 points. In compatible printing those 72
    // points cover the whole 2288/2048 em cell, so the em shrinks to about 64.4 points and the cap
    // height shrinks with it. FontPlus 1800 adds 18 points to 54, giving 72, so that case expects
    // the same cap height as normal printing.
    const double em72 = 1000 * TestDpi / 1000.0;   // 72 points = 1000 thou
    const Case cases[] = {
        {"normal printing: the size is the character height", "0", "0", 72, em72 * 1409 / 2048},
        {"compatible printing: the size is the cell height", "1", "0", 72, em72 * 2048 / 2288 * 1409 / 2048},
        {"FontPlus adds hundredths of a point", "0", "1800", 54, em72 * 1409 / 2048},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Both keys are written in every pass, so a case never inherits the previous case's
        // compatible mode or FontPlus.
        setProgramIni(QStringLiteral("Print"), QStringLiteral("BackwardsCompPrinting"), QLatin1String(c.compatible));
        setProgramIni(QStringLiteral("Privilege"), QStringLiteral("FontPlus"), QLatin1String(c.fontPlus));
        CardBuilder design;
        design.label(QStringLiteral("H"), 5, 5, 70, 45).fontSize = c.points;
        const QImage image = render(loadCard(design, QStringLiteral("Height%1").arg(n++)));
        // "H" has no descender, so its ink height is the cap height. It must match within 3
        // pixels.
        EXPECT_NEAR(InkBox(image, image.rect()).height(), c.capPixels, 3) << c.what;
    }
}

TEST_F(TextObjectsTest, FontPlusFiftyAddsHalfAPoint)
{
    CardBuilder plain;
    plain.label(QStringLiteral("Hg"), 10, 10, 60, 15).fontSize = 20;
    CardBuilder larger;
    larger.label(QStringLiteral("Hg"), 10, 10, 60, 15).fontSize = 20.5;
    const QImage at20 = render(loadCard(plain, QStringLiteral("Plain")));
    const QImage at20half = render(loadCard(larger, QStringLiteral("Larger")));
    // FontPlus is set only after the first two renders. The plain design is loaded again under a
    // new name, so only plus50 is drawn with it.
    setProgramIni(QStringLiteral("Privilege"), QStringLiteral("FontPlus"), QStringLiteral("50"));
    const QImage plus50 = render(loadCard(plain, QStringLiteral("Plus")));
    // This first check proves half a point changes the picture at this size. The exact match below
    // therefore shows FontPlus 50 adds exactly half a point, rather than nothing.
    EXPECT_GT(DifferentPixels(at20, at20half), 0);
    EXPECT_EQ(DifferentPixels(plus50, at20half), 0);
}

TEST_F(TextObjectsTest, BoldUsesTheBoldWeight)
{
    CardBuilder design;
    design.label(QStringLiteral("Bold text"), 10, 10, 60, 12).fontSize = 14;
    ObjectRow& bold = design.label(QStringLiteral("Bold text"), 10, 30, 60, 12);
    bold.bold = true;
    bold.fontSize = 14;
    const QImage image = render(loadCard(design));
    // Counts ink pixels over a rectangle, with both bounds inclusive.
    const auto inkPixels = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += IsInk(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    // Bold must leave more than 30% extra ink over the regular copy of the same text. With 13/10
    // in integer arithmetic, 200 regular pixels require more than 260 bold ones.
    EXPECT_GT(inkPixels(PxRect(10, 30, 60, 12)), inkPixels(PxRect(10, 10, 60, 12)) * 13 / 10);
}

TEST_F(TextObjectsTest, LineBreaking)
{
    struct Case {
        const char* what;
        bool userField;
        carddb::ObjectFlags flag;
        QString text;
        int bands;
        bool clippedAtRight;
    };
    const QString longText = QStringLiteral("alpha beta gamma delta epsilon zeta");
    const Case cases[] = {
        {"word wrap breaks at word boundaries", false, carddb::ObjectFlag::WordWrap, longText, 3, false},
        {"single line is clipped at the rectangle", false, {}, longText, 1, true},
        {"multi-line field breaks at line breaks only", true, carddb::ObjectFlag::MultiLine,
         QStringLiteral("one\ntwo"), 2, false},
        {"single-line field keeps one line", true, {}, QStringLiteral("one\ntwo"), 1, false},
    };
    const QRect rect = PxRect(10, 5, 25, 40);
    int n = 0;
    for (const Case& c : cases) {
        CardBuilder design;
        ObjectRow& row = c.userField ? design.userField(QStringLiteral("Notes"), 10, 5, 25, 40)
                                     : design.label(c.text, 10, 5, 25, 40);
        // The case's ObjectFlags are stored as the row's flag code. An empty set means
        // single-line.
        row.flag = carddb::StoredCode(c.flag);
        row.fontSize = 12;
        CardState& card = loadCard(design, QStringLiteral("Break%1").arg(n++));
        // The only user field takes slot 1 of the record, as in the other field tests of this
        // file.
        if (c.userField)
            card.fields.values[1] = c.text;
        const QImage image = render(card);
        // An exact count is required only for one band. For several lines only a lower bound is
        // checked.
        if (c.bands == 1)
            EXPECT_EQ(InkBands(image, rect), 1) << c.what;
        else
            EXPECT_GE(InkBands(image, rect), c.bands) << c.what;
        const QRect ink = InkBox(image, image.rect());
        EXPECT_TRUE(rect.contains(ink)) << c.what;
        // A gap of at most one pixel at the right means the text reached the edge and was cut.
        // Only the single-line label case expects this.
        EXPECT_EQ(rect.right() - ink.right() <= 1, c.clippedAtRight) << c.what;
    }
}

TEST_F(TextObjectsTest, AutomaticFontResizeShrinksToFit)
{
    // 72-point "WWWWWWWW" cannot fit a rectangle 40 wide. With adjust 0 the text is clipped; with
    // adjust 1 a smaller size must be chosen.
    const QRect rect = PxRect(5, 5, 40, 15);
    QRect inks[2];
    for (const int adjust : {0, 1}) {
        CardBuilder design;
        ObjectRow& field = design.userField(QStringLiteral("Name"), 5, 5, 40, 15);
        field.fontSize = 72;
        field.adjust = adjust;
        CardState& card = loadCard(design, QStringLiteral("Adjust%1").arg(adjust));
        card.fields.values[1] = QStringLiteral("WWWWWWWW");
        const QImage image = render(card);
        inks[adjust] = InkBox(image, image.rect());
    }
    EXPECT_LE(rect.right() - inks[0].right(), 1) << "without resizing the text is clipped";
    EXPECT_GT(rect.right() - inks[1].right(), 1);
    // Requiring more than half the width rules out a resize that shrinks far more than needed.
    EXPECT_GT(inks[1].width(), rect.width() / 2) << "the largest standard size that fits";
    EXPECT_TRUE(rect.contains(inks[1]));
}

TEST_F(TextObjectsTest, TemporaryCardTextCoversTheCardUnderTheObjects)
{
    CardBuilder design;
    // A blue rectangle in the card's middle. Its centre must stay blue while the red temporary
    // text is shown, proving objects are painted over that text.
    AddShape(design, carddb::FieldType::Rectangle, 30, 20, 20, 10).fontColour = WinBlue;
    platform::ProfileFile cardInfo(tmp.home().cardInfoIni());
    const QString section = QStringLiteral("Test.info");
    CardState& card = loadCard(design);
    // The temporary text settings are written after the card is loaded, so they still take effect
    // at render time.
    ASSERT_TRUE(cardInfo.writeString(section, QStringLiteral("TempCardText"), QStringLiteral("TEMPORARY")).ok());
    ASSERT_TRUE(cardInfo.writeString(section, QStringLiteral("TempCardFontSize"), QStringLiteral("10")).ok());
    ASSERT_TRUE(cardInfo.writeString(section, QStringLiteral("TempCardTextColor"), QString::number(qint64(WinRed))).ok());

    // tempCard stays on in both passes and only tempText changes. Red must therefore appear in
    // every quarter with it on and in none with it off.
    for (const bool tempText : {false, true}) {
        RenderRequest request;
        request.tempCard = true;
        request.tempText = tempText;
        const QImage image = render(card, request);
        const QSize half = image.size() / 2;
        for (const QPoint corner : {QPoint(0, 0), QPoint(half.width(), 0), QPoint(0, half.height()),
                                    QPoint(half.width(), half.height())}) {
            const QRect quarter(corner, half);
            int red = 0;
            // Every second pixel is sampled in each direction. Red means a red channel above 200
            // with green below 100, which excludes both white and the blue rectangle.
            for (int y = quarter.top(); y <= quarter.bottom(); y += 2)
                for (int x = quarter.left(); x <= quarter.right(); x += 2)
                    red += qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100 ? 1 : 0;
            if (tempText)
                EXPECT_GT(red, 20) << "quarter at " << corner.x() << "," << corner.y();
            else
                EXPECT_EQ(red, 0);
        }
        EXPECT_TRUE(Near(image.pixel(PxRect(30, 20, 20, 10).center()), Qt::blue)) << "objects cover the text";
    }
}

} // namespace
