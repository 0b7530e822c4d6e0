/*
 * Draws barcode symbols with render::DrawBarcode into a fixed target rectangle of a plain image
 * and checks what was painted. Most checks read the image back with the external zbarimg program;
 * the others scan pixel rows for dark runs. Symbol() fills a BarcodeSymbol, Blank() makes the
 * canvas, Draw() paints one symbol, and Decode() saves a PNG to a temporary directory and returns
 * zbarimg's output lines, sorted. The fixture fails each test at once when zbarimg is not on the
 * path. Pixel tests measure quiet zones, postal proportions, bar reduction, bearer bars, the white
 * ground of temporary cards and the human-readable text.
 */
#include "render/barcodes/BarcodeRenderer.h"

#include "tests/support/QtPrinters.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using render::BarcodeSymbol;

constexpr int kImageWidth = 1800;
constexpr int kImageHeight = 360;
// The target leaves 40 pixels of background at the left and right and 30 at the top and bottom.
// Pixels outside it must keep the background colour.
const QRectF kTarget(40, 30, 1720, 300);

// The defaults suit most cases: no check digit, and Codabar start A and stop C; only type and data
// usually vary.
BarcodeSymbol Symbol(int type, const QString& data, bool check = false, char start = 'A', char stop = 'C')
{
    BarcodeSymbol s;
    s.type = type;
    s.data = data;
    s.checkDigit = check;
    s.start = QLatin1Char(start);
    s.stop = QLatin1Char(stop);
    return s;
}

QImage Blank(QColor background = Qt::white)
{
    // A 32-bit RGB format makes pixel() comparisons with qRgb values, and whole-image equality,
    // exact.
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

platform::Status Draw(QImage& image, const BarcodeSymbol& symbol, const QRectF& target = kTarget)
{
    // The painter lives only for this call, so painting is finished when Draw returns and the
    // image can be compared or saved.
    QPainter painter(&image);
    return render::DrawBarcode(painter, target, symbol);
}

// Gray below 128 counts as a bar. The blue qRgb(0, 0, 160) used by the reduction test has qGray
// (0*11 + 0*16 + 160*5)/32 = 25, so it counts as dark.
bool IsDark(QRgb p) { return qGray(p) < 128; }

// zbarimg's reading of the image: one entry per symbol found, sorted.
QStringList Decode(const QImage& image)
{
    // The temporary directory and its PNG are removed when Decode returns. Failures return a
    // marker line, so the EXPECT_EQ output shows what went wrong instead of an empty list.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    if (!image.save(file))
        return {QStringLiteral("<not saved>")};
    QProcess zbar;
    // -S enables the EAN-2 and EAN-5 add-ons and UPC-A, so add-ons are reported as symbols of
    // their own. --raw prints only the data, and -q drops the summary.
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("-Sean2.enable"), QStringLiteral("-Sean5.enable"), QStringLiteral("-Supca.enable"),
                QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(60000))
        return {QStringLiteral("<zbarimg did not finish>")};
    // zbarimg prints one line per symbol it finds. Sorting makes a main symbol and its add-on
    // compare equal whichever order they are found in, which is why ReadCase.read is kept sorted.
    QStringList lines = QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

class BarcodeDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs Decode without the reader.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            << "zbarimg (zbar-tools) is needed to read the symbols back";
    }
};

struct ReadCase {
    const char* name;
    int type;
    const char* data;
    bool check;
    char start;
    char stop;
    QStringList read;   // sorted
};

// The read text shows what drawing adds to the data. A set check flag computes the check digit, so
// 12 EAN13 digits read back as 13. UPC-E reads back in its UPC-A form. Add-ons read as a second
// symbol whether split by "+" or run together. Code 39 is upper-cased, GS1 brackets and
// parentheses are dropped, and odd-length I-2 of 5 gets a leading zero. Codabar's t and n read as
// A and B, and * and E as C and D.
TEST_F(BarcodeDrawing, EverySymbologyAReaderKnowsDecodesToItsData)
{
    const ReadCase cases[] = {
        {"EAN13", 0, "123456789012", true, 'A', 'C', {"1234567890128"}},
        {"EAN13 with its check digit", 0, "1234567890128", true, 'A', 'C', {"1234567890128"}},
        {"EAN-8", 1, "1234567", true, 'A', 'C', {"12345670"}},
        {"UPC-A", 4, "12345678901", true, 'A', 'C', {"123456789012"}},
        {"UPC-E", 5, "123456", true, 'A', 'C', {"012345000065"}},   // read in its UPC-A form
        {"EAN13+2 with +", 2, "123456789012+12", false, 'A', 'C', {"12", "1234567890128"}},
        {"EAN13+5 run together", 3, "12345678901212345", false, 'A', 'C', {"12345", "1234567890128"}},
        {"UPCA+2", 19, "1234567890112", false, 'A', 'C', {"12", "123456789012"}},
        {"UPCA+5", 20, "12345678901+54321", false, 'A', 'C', {"123456789012", "54321"}},
        {"EAN8+2", 21, "123456799", false, 'A', 'C', {"12345670", "99"}},
        {"UPCE+5", 24, "12345612345", false, 'A', 'C', {"012345000065", "12345"}},
        {"Code 39 upper-cases", 8, "abc-12", false, 'A', 'C', {"ABC-12"}},
        {"Code 39 with check digit", 8, "ABC", true, 'A', 'C', {"ABCX"}},
        {"3 of 9", 13, "card 42", false, 'A', 'C', {"CARD 42"}},
        {"Ext. Code 39 keeps lower case", 18, "Smith", false, 'A', 'C', {"S+M+I+T+H"}},
        {"Code 128", 9, "Card-0042", false, 'A', 'C', {"Card-0042"}},
        {"Code B", 14, "abc123", false, 'A', 'C', {"abc123"}},
        {"EAN-128 plain serial", 10, "700001234", true, 'A', 'C', {"700001234"}},
        {"EAN-128 GS1 brackets", 10, "[01]09501101530003", true, 'A', 'C', {"0109501101530003"}},
        {"EAN-128 GS1 parentheses", 10, "(01)09501101530003", true, 'A', 'C', {"0109501101530003"}},
        {"I-2 of 5", 12, "12345678", false, 'A', 'C', {"12345678"}},
        {"I-2 of 5 with check digit", 12, "1234567", true, 'A', 'C', {"12345670"}},
        {"I-2 of 5 odd length", 12, "1234567", false, 'A', 'C', {"01234567"}},
        {"ITF-14", 6, "1234567890123", false, 'A', 'C', {"12345678901231"}},
        {"ITF-14 with its check digit", 6, "12345678901231", false, 'A', 'C', {"12345678901231"}},
        {"ITF-6", 7, "12345", false, 'A', 'C', {"123457"}},
        {"Codabar", 16, "1234", false, 'B', 'D', {"B1234D"}},
        {"Codabar alternative letters", 16, "1234", false, 't', 'n', {"A1234B"}},
        {"Codabar * and E", 16, "1234", false, '*', 'E', {"C1234D"}},
        {"Codabar with check digit", 16, "1234", true, 'A', 'B', {"A12345B"}},
        {"Codabar Terrell", 38, "5555", true, 'A', 'C', {"A55557C"}},
        {"Codabar Terrell cut to 11", 38, "12345678901234", true, 'A', 'C', {"A123456789019C"}},
        {"Codabar HP", 39, "1234", true, 'D', 'A', {"D12346A"}},
        {"Codabar HP without check digit", 39, "1234", false, 'A', 'C', {"A1234C"}},
        {"Code 93", 36, "CODE93", false, 'A', 'C', {"CODE93"}},
        {"Ex Code 93", 37, "abc", false, 'A', 'C', {"abc"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = Blank();
        const auto drawn = Draw(image, Symbol(c.type, QString::fromLatin1(c.data), c.check, c.start, c.stop));
        // The drawing must succeed before decoding, or the case stops with the drawing error.
        ASSERT_TRUE(drawn.ok()) << drawn.error().toStdString();
        EXPECT_EQ(Decode(image), c.read);
    }
}

struct RefusedCase {
    const char* name;
    BarcodeSymbol symbol;
    // Matched as a prefix, since messages that pass on the library's reason continue after this
    // text.
    QString message;   // the start of the message
};

// Every case must fail, and the image must still equal a fresh Blank(), so refused data paints
// nothing at all. The limits differ by type: Code 39 carries the library's 85-character message,
// while 3 of 9, I-2 of 5 and Codabar are refused past their stated 47.
TEST_F(BarcodeDrawing, DataTheSymbologyCannotHoldIsRefusedAndNothingDrawn)
{
    const RefusedCase cases[] = {
        {"no zint symbology", Symbol(27, "123"), "'Telepen begin numeric end' barcode cannot be drawn."},
        {"4-State", Symbol(35, "123"), "'4-State' barcode cannot be drawn."},
        {"unnamed type", Symbol(45, "123"), "'type 45' barcode cannot be drawn."},
        {"Code 39 past zint's limit", Symbol(8, QString(86, u'A')),
         "'Code 39' barcode data is too long: Input too long (85 character maximum)"},
        {"3 of 9 past its stated 47", Symbol(13, QString(48, u'A')),
         "'3 of 9' barcode data is too long (47 characters at most)."},
        {"I-2 of 5 past its stated 47", Symbol(12, QString(48, u'1')),
         "'I-2 of 5' barcode data is too long (47 characters at most)."},
        {"Codabar past its stated 47", Symbol(16, QString(48, u'1')),
         "'Codabar' barcode data is too long (47 characters at most)."},
        {"HP check digit of non-digits", Symbol(39, "12$4", true),
         "Codabar check digits can only be calculated for numbers."},
        {"EAN13 too short", Symbol(0, "1234", true), "'EAN13' barcode data needs 12 digits."},
        {"EAN13 too long", Symbol(0, "12345678901234", true), "'EAN13' barcode data needs 12 digits."},
        {"EAN13 letter", Symbol(0, "12345678901A", true), "'EAN13' barcode data needs 12 digits."},
        {"EAN13 wrong check digit", Symbol(0, "1234567890120", true), "'EAN13' barcode data cannot be drawn: "},
        {"EAN13+2 without its add-on", Symbol(2, "123456789012"),
         "'EAN13+2' barcode data needs 12 digits and a 2-digit add-on."},
        {"UPC-E too long", Symbol(5, "123456789", true), "'UPC-E' barcode data needs 6 digits."},
        {"ITF-14 wrong check digit", Symbol(6, "12345678901230"), "'ITF-14' barcode check digit is wrong."},
        {"Codabar start letter", Symbol(16, "1234", false, 'X', 'C'),
         "'Codabar' barcode start and stop characters must be A, B, C, D, T, N, * or E."},
        {"Codabar character", Symbol(16, "12%4"), "'Codabar' barcode data cannot be drawn: "},
        {"empty data", Symbol(9, ""), "'Code 128' barcode data cannot be drawn: "},
        {"character outside Latin-1", Symbol(9, QStringLiteral("Ω1")), "'Code 128' barcode data cannot be drawn: "},
        {"GS1 data outside ASCII", Symbol(10, QStringLiteral("[10]Ω")), "'EAN-128' barcode data cannot be drawn: "},
        {"GS1 data without identifier", Symbol(10, "[]1234"), "'EAN-128' barcode data cannot be drawn: "},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = Blank();
        const auto drawn = Draw(image, c.symbol);
        ASSERT_FALSE(drawn.ok());
        EXPECT_TRUE(drawn.error().startsWith(c.message)) << drawn.error().toStdString();
        EXPECT_EQ(image, Blank());
    }
}

// Columns of row y that are dark.
int DarkInRow(const QImage& image, int y)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += IsDark(image.pixel(x, y));
    return n;
}

QRect DarkBounds(const QImage& image)
{
    // Uniting 1x1 rectangles gives the smallest rectangle holding every dark pixel. It stays a
    // null QRect when there is none, because uniting with a null rectangle returns the other one.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsDark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Code 39 bars reach the target's top and bottom rows, while the first and last bars sit more than
// 40 pixels inside its sides, nearly equal on both. So the quiet zones are drawn inside the
// target, not outside it.
TEST_F(BarcodeDrawing, SymbolFillsTheTargetWithItsQuietZonesInside)
{
    QImage image = Blank();
    ASSERT_TRUE(Draw(image, Symbol(8, "CARD42")).ok());
    const QRect dark = DarkBounds(image);
    // kTarget has whole-number edges, so toRect gives 40,30 with size 1720x300 and bottom() 329,
    // matching the dark rows exactly.
    const QRect target = kTarget.toRect();
    EXPECT_EQ(dark.top(), target.top());
    EXPECT_EQ(dark.bottom(), target.bottom());
    const int leftZone = dark.left() - target.left();
    const int rightZone = target.right() - dark.right();
    EXPECT_GT(leftZone, 40);   // ten modules of about 9 pixels
    EXPECT_NEAR(leftZone, rightZone, 3);
}

// Type 28, PostNet in the other tables, drawn into a 300x300 square is not stretched. It stays
// inside the square, stays less than a third as tall as it is wide, and is centred vertically
// within 2 pixels.
TEST_F(BarcodeDrawing, PostalCodesKeepTheirProportionsCentred)
{
    QImage image = Blank();
    const QRectF square(600, 30, 300, 300);
    ASSERT_TRUE(Draw(image, Symbol(28, "12345"), square).ok());
    const QRect dark = DarkBounds(image);
    EXPECT_TRUE(square.toRect().contains(dark));
    EXPECT_LT(dark.height(), dark.width() / 3);
    EXPECT_NEAR(dark.center().y(), square.center().y(), 2);
}

struct BarRun {
    int start;
    int length;
};

// The dark runs (bars) of row y.
std::vector<BarRun> Bars(const QImage& image, int y)
{
    std::vector<BarRun> runs;
    // A dark pixel lengthens the last run only when it starts exactly where that run ends; any
    // light pixel in between starts a new run. So each run is one whole bar.
    for (int x = 0; x < image.width(); ++x) {
        if (!IsDark(image.pixel(x, y)))
            continue;
        if (!runs.empty() && runs.back().start + runs.back().length == x)
            ++runs.back().length;
        else
            runs.push_back({x, 1});
    }
    return runs;
}

TEST_F(BarcodeDrawing, ReductionTakesTheSameWidthOffEveryBarAroundItsCentre)
{
    const int mid = int(kTarget.center().y());
    QImage full = Blank();
    ASSERT_TRUE(Draw(full, Symbol(9, "Card-0042")).ok());
    const std::vector<BarRun> fullBars = Bars(full, mid);
    ASSERT_GT(fullBars.size(), 20u);
    // The narrowest bar of the unreduced Code 128 symbol is taken as one module.
    const int module = std::min_element(fullBars.begin(), fullBars.end(), [](BarRun a, BarRun b) {
                           return a.length < b.length;
                       })->length;

    for (int percent : {25, 40}) {
        SCOPED_TRACE(percent);
        QImage image = Blank();
        BarcodeSymbol s = Symbol(9, "Card-0042");
        s.reduction = percent;
        s.colour = qRgb(0, 0, 160);
        ASSERT_TRUE(Draw(image, s).ok());
        const std::vector<BarRun> bars = Bars(image, mid);
        // Reduction must not merge or drop bars, so both rows hold the same number of runs and can
        // be compared index by index.
        ASSERT_EQ(bars.size(), fullBars.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            // Every bar loses the same share of one module: with a 9-pixel module, 25 percent
            // takes about 2.25 pixels off each bar.
            EXPECT_NEAR(fullBars[i].length - bars[i].length, module * percent / 100.0, 1.5) << i;
            // 2*start + length is twice the bar's centre, so centres must agree within about 1.25
            // pixels; the width is taken equally from both edges.
            EXPECT_NEAR(2 * fullBars[i].start + fullBars[i].length, 2 * bars[i].start + bars[i].length, 2.5) << i;
            EXPECT_EQ(image.pixel(bars[i].start, mid), qRgb(0, 0, 160));
        }
        // The thinned, coloured bars must still decode.
        EXPECT_EQ(Decode(image), QStringList{"Card-0042"});
    }

    QImage most = Blank();
    QImage beyond = Blank();
    BarcodeSymbol s = Symbol(9, "Card-0042");
    s.reduction = 90;
    ASSERT_TRUE(Draw(most, s).ok());
    s.reduction = 150;
    ASSERT_TRUE(Draw(beyond, s).ok());
    // A reduction of 150 paints exactly the same image as 90, so 150 is drawn as 90.
    EXPECT_EQ(beyond, most);
}

TEST_F(BarcodeDrawing, BearerBarsRunAboveAndBelowTheBars)
{
    for (bool bearers : {false, true}) {
        SCOPED_TRACE(bearers);
        QImage image = Blank();
        BarcodeSymbol s = Symbol(9, "Card-0042");
        s.bearers = bearers;
        ASSERT_TRUE(Draw(image, s).ok());
        const QRect dark = DarkBounds(image);
        // Rows one pixel inside the top and bottom edges of the dark area are sampled, where
        // bearer bars would lie.
        const int top = DarkInRow(image, dark.top() + 1);
        const int bottom = DarkInRow(image, dark.bottom() - 1);
        const int middle = DarkInRow(image, dark.center().y());
        // Bearer bars make those rows at least 90 percent dark. Without them the rows hold the
        // same dark columns as the middle row, so the bars run the full height.
        if (bearers) {
            EXPECT_GT(top, dark.width() * 9 / 10);
            EXPECT_GT(bottom, dark.width() * 9 / 10);
        } else {
            EXPECT_EQ(top, middle);
            EXPECT_EQ(bottom, middle);
        }
        EXPECT_EQ(Decode(image), QStringList{"Card-0042"});
    }
}

TEST_F(BarcodeDrawing, TemporaryCardGivesTheSymbolAWhiteGround)
{
    const QColor under(200, 200, 200);
    for (bool temporary : {false, true}) {
        SCOPED_TRACE(temporary);
        // The gray canvas stands for the card face under the symbol.
        QImage image = Blank(under);
        BarcodeSymbol s = Symbol(9, "Card-0042");
        s.temporaryCard = temporary;
        ASSERT_TRUE(Draw(image, s).ok());
        const QPoint quietZone = kTarget.toRect().topLeft() + QPoint(5, 5);
        // A point 5 pixels inside the target's corner lies in the quiet zone. It turns white only
        // for a temporary card, while (5, 5) outside the target keeps the gray in both cases, so
        // the white ground covers only the target.
        EXPECT_EQ(image.pixel(quietZone), temporary ? qRgb(255, 255, 255) : under.rgb());
        EXPECT_EQ(image.pixel(5, 5), under.rgb());   // outside the target
        EXPECT_EQ(Decode(image), QStringList{"Card-0042"});
    }
}

// The lowest row of the target holding a bar of at least minWidth dark
// columns, from the top: where the bars end.
int LastBarRow(const QImage& image, int minDark)
{
    // Rows with at least minDark dark columns move last down. The first row below them that has
    // fewer stops the scan, so the result is the bottom of the first such band, or -1 if there is
    // none. Text rows under the bars have fewer than 200 dark columns.
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        if (DarkInRow(image, y) >= minDark)
            last = y;
        else if (last >= 0)
            break;
    return last;
}

TEST_F(BarcodeDrawing, HumanReadableTextGoesUnderTheBarsAtItsSize)
{
    QImage bare = Blank();
    ASSERT_TRUE(Draw(bare, Symbol(9, "Card-0042")).ok());
    // The bottom of the bars when no text is drawn, the reference both font sizes are compared
    // with.
    const int fullBars = LastBarRow(bare, 200);

    // Starting one row below the bare bars means even the 24-pixel text must shorten them by at
    // least a row.
    int previousEnd = fullBars + 1;
    for (int pixels : {24, 48}) {
        SCOPED_TRACE(pixels);
        QImage image = Blank();
        BarcodeSymbol s = Symbol(9, "Card-0042");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        s.textFont = font;
        ASSERT_TRUE(Draw(image, s).ok());
        EXPECT_EQ(Decode(image), QStringList{"Card-0042"});
        const int barsEnd = LastBarRow(image, 200);
        EXPECT_LT(barsEnd, previousEnd);   // a larger text takes more of the height
        // The text may take less than three times its pixel size off the bars.
        EXPECT_GT(barsEnd, fullBars - 3 * pixels);
        previousEnd = barsEnd;
        // Text below the bars, inside the target, centred.
        QRect text;
        // Every dark pixel below the bars is taken as the text.
        for (int y = barsEnd + 1; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (IsDark(image.pixel(x, y)))
                    text |= QRect(x, y, 1, 1);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(kTarget.toRect().contains(text));
        EXPECT_GT(text.height(), pixels / 2);
        // The text's centre must lie within one font size of the target's horizontal centre.
        EXPECT_NEAR(text.center().x(), kTarget.center().x(), pixels);
    }
}

} // namespace
