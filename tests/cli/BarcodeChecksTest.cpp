#include "tests/cli/CliRun.h"
#include "tests/render/drawing/DrawingFixture.h"

#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

namespace {

using carddb::CardBuilder;

// The text zbarimg reads from a picture file, trimmed.
QString Decode(const QString& file)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(60000))
        return QStringLiteral("<zbarimg did not finish>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// An 85.6 × 54 mm card with a Code 128 barcode fed by Code over the upper
// part, and a second card "Post" whose PostNet barcode is fed by Zip.
class BarcodeChecks : public DrawingTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty());
        CardBuilder badge;
        badge.userField(QStringLiteral("Code"), 5, 40, 40, 8);
        carddb::ObjectRow& bars = badge.barcode(9, 2, kBars.x(), kBars.y(), kBars.width(), kBars.height());
        bars.barText = true;
        bars.fontSize = 10;
        addCard(QStringLiteral("Badge"), badge);

        CardBuilder post;
        post.userField(QStringLiteral("Zip"), 5, 40, 40, 8);
        post.barcode(28, 2, 5, 5, 60, 10);
        addCard(QStringLiteral("Post"), post);
    }

    testsupport::CliRun cli(const QStringList& args) { return testsupport::Cli(tmp, args); }

    const QRectF kBars{5, 5, 70, 25};   // millimetres
};

// BARTEXT: the readable text under the bars at FONTSIZE, the bars still read.
TEST_F(BarcodeChecks, BarcodeTextIsPrintedUnderTheBars)
{
    const auto saved = cli({"save", "Badge", "--set", "Code=Card-0042"});
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();
    const QString out = tmp.file(QStringLiteral("out/card.png"));
    const auto run = cli({"render", "Badge", "--serial", saved.out.trimmed(), "--out", out, "--dpi", "300"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Decode(out), QStringLiteral("Card-0042"));

    const QImage image = QImageReader(out).read();
    const QRect area = PxRect(kBars.x(), kBars.y(), kBars.width(), kBars.height());
    // The bars end above the object's bottom by about a 10-point line
    // (42 pixels at 300 dpi); the text stands in that band.
    int barsEnd = area.top();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int ink = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            ink += IsInk(image.pixel(x, y));
        if (ink > area.width() / 4)
            barsEnd = y;
    }
    const int band = area.bottom() - barsEnd;
    EXPECT_GT(band, 30);
    EXPECT_LT(band, 70);
    const QRect text = InkBox(image, QRect(area.left(), barsEnd + 1, area.width(), band));
    ASSERT_FALSE(text.isNull());
    EXPECT_GT(text.height(), 20);
    EXPECT_LT(text.width(), area.width() / 2);
}

// save and print run the checks the screens run; --no-check skips them.
TEST_F(BarcodeChecks, SaveAndPrintRefuseWhatCannotBeDrawn)
{
    const QString cannotDraw = QStringLiteral("'PostNet type A' barcode data cannot be drawn");
    const auto refused = cli({"save", "Post", "--serial", "1", "--set", "Zip=12AB"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.startsWith(cannotDraw)) << refused.err.toStdString();
    EXPECT_EQ(cli({"show", "Post", "1"}).status, 1);   // nothing written

    ASSERT_EQ(cli({"save", "Post", "--serial", "1", "--set", "Zip=12AB", "--no-check"}).status, 0);
    ASSERT_EQ(cli({"save", "Post", "--serial", "2", "--set", "Zip=12345"}).status, 0);

    const QString pdf = tmp.file(QStringLiteral("out/post.pdf"));
    const auto printed = cli({"print", "Post", "--serials", "1-2", "--pdf", pdf, "--layout", "0,0,0,0,0,0,1,1"});
    EXPECT_EQ(printed.status, 1);
    EXPECT_TRUE(printed.err.contains(cannotDraw)) << printed.err.toStdString();
    EXPECT_EQ(printed.err.count(cannotDraw), 1);
    EXPECT_FALSE(printed.out.isEmpty());   // the valid card is printed

    const auto unchecked = cli({"print", "Post", "--serials", "1-2", "--pdf", pdf, "--layout", "0,0,0,0,0,0,1,1",
                                "--no-check"});
    EXPECT_EQ(unchecked.status, 0) << unchecked.err.toStdString();
    EXPECT_FALSE(unchecked.err.contains(cannotDraw));
}

} // namespace
