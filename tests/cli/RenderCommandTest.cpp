/*
 * Checks the command-line render command, which draws one saved record of a test card into a PNG
 * file. SetUp designs a 40 × 30 mm card with a red square on the front, a blue one on the back and
 * a Name field. It then saves a record through the command line and keeps the printed serial for
 * renderCard. The tests render the front, the back or both sides at a given dpi and read pixels
 * back at millimetre positions. They also check that a missing record fails with status 1 and that
 * bad options are refused with status 2.
 */
#include "tests/cli/CliRun.h"
#include "tests/render/drawing/DrawingFixture.h"

#include <QImageReader>

namespace {

using carddb::CardBuilder;
using FT = carddb::FieldType;

// A 40 × 30 mm card: a red square on the front, a blue one on the back, and
// the Name field in black under them.
class RenderCommandTest : public DrawingTest {
protected:
    void SetUp() override
    {
        CardBuilder design;
        design.cardSize(40, 30);
        AddShape(design, FT::Rectangle, 5, 5, 10, 10).fontColour = WinRed;
        // AddShape returns the new object row, so its colour and side can be set after it is
        // added.
        carddb::ObjectRow& back = AddShape(design, FT::Rectangle, 5, 5, 10, 10);
        back.fontColour = WinBlue;
        // Setting frontSide to false puts this square on the back only.
        back.frontSide = false;
        design.userField(QStringLiteral("Name"), 2, 18, 36, 10).fontSize = 14;
        addCard(QStringLiteral("Badge"), design);
        const auto saved = testsupport::Cli(tmp, {QStringLiteral("save"), QStringLiteral("Badge"), QStringLiteral("--set"),
                                                  QStringLiteral("Name=Ann")});
        ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
        // The serial is kept exactly as save printed it and passed back unchanged as --serial.
        serial = saved.out.trimmed();
    }

    testsupport::CliRun renderCard(const QString& out, const QStringList& more)
    {
        return testsupport::Cli(tmp, QStringList{QStringLiteral("render"), QStringLiteral("Badge"), QStringLiteral("--serial"),
                                                 serial, QStringLiteral("--out"), out}
                                         + more);
    }

    QString serial;
};

TEST_F(RenderCommandTest, WritesTheChosenSides)
{
    struct Case {
        const char* sides;
        int dpi;
        int cardsWide;
        QColor first;    // square of the first card width
        QColor second;   // square of the second, when there is one
    };
    const Case cases[] = {
        {"front", 100, 1, Qt::red, {}},
        {"back", 100, 1, Qt::blue, {}},
        {"both", 300, 2, Qt::red, Qt::blue},
    };
    for (const Case& c : cases) {
        const QString out = tmp.file(QStringLiteral("out/%1.png").arg(QLatin1String(c.sides)));
        const auto run = renderCard(out, {QStringLiteral("--sides"), QLatin1String(c.sides), QStringLiteral("--dpi"),
                                          QString::number(c.dpi)});
        ASSERT_EQ(run.status, 0) << c.sides << ": " << run.err.toStdString();
        QImageReader reader(out);
        EXPECT_EQ(reader.format(), "png");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << c.sides;
        // MmToThou values times dpi/1000 give pixels. For example, 40 mm is about 1575 thou, so at
        // 100 dpi a card is about 157 pixels wide and at 300 dpi about 472.
        const double scale = c.dpi / 1000.0;
        const int cardPixels = static_cast<int>(std::lround(carddb::MmToThou(40) * scale));
        // "both" places the two sides next to each other, so the width doubles while the height
        // stays one card.
        EXPECT_EQ(image.size(), QSize(c.cardsWide * cardPixels, static_cast<int>(std::lround(carddb::MmToThou(30) * scale))))
            << c.sides;
        // Positions are truncated to whole pixels, and 10 mm lies well inside the 5 to 15 mm
        // square.
        const auto at = [&](double xMm, double yMm) {
            return image.pixel(static_cast<int>(carddb::MmToThou(xMm) * scale), static_cast<int>(carddb::MmToThou(yMm) * scale));
        };
        EXPECT_TRUE(Near(at(10, 10), c.first)) << c.sides;
        if (c.cardsWide == 2) {
            // 50 mm is 10 mm into the second card, where the back's blue square is.
            EXPECT_TRUE(Near(at(50, 10), c.second)) << c.sides;
        }
        // The record's name is drawn on the front only.
        const QRect nameArea(0, static_cast<int>(carddb::MmToThou(18) * scale), cardPixels,
                             static_cast<int>(carddb::MmToThou(10) * scale));
        // The name strip spans the first card's width only. It is inked for "front" and for
        // "both", whose first card is the front, and it is blank for "back".
        EXPECT_EQ(InkBox(image, nameArea).isNull(), QLatin1String(c.sides) == QLatin1String("back")) << c.sides;
    }
}

TEST_F(RenderCommandTest, Failures)
{
    const QString out = tmp.file(QStringLiteral("out/card.png"));
    const auto missing = testsupport::Cli(tmp, {QStringLiteral("render"), QStringLiteral("Badge"), QStringLiteral("--serial"),
                                                QStringLiteral("4711"), QStringLiteral("--out"), out});
    EXPECT_EQ(missing.status, 1);
    // Serial 4711 was never saved, so the render fails with status 1 and leaves no file.
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Problem reading this cards details."))) << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    const QStringList badUsage[] = {
        {QStringLiteral("--sides"), QStringLiteral("top")},
        {QStringLiteral("--dpi"), QStringLiteral("0")},
        {QStringLiteral("--dpi"), QStringLiteral("3x")},
    };
    for (const QStringList& more : badUsage)
        EXPECT_EQ(renderCard(out, more).status, 2) << more.join(QLatin1Char(' ')).toStdString();
    const auto noOut = testsupport::Cli(tmp, {QStringLiteral("render"), QStringLiteral("Badge"), QStringLiteral("--serial"), serial});
    // Without --out the command is refused too.
    EXPECT_EQ(noOut.status, 2);
}

} // namespace
