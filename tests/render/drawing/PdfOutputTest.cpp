/*
 * Draws one card both onto an in-memory picture and into a one-page PDF, then rasterises the PDF
 * with the external pdftoppm tool at the same TestDpi. The two pictures are then compared. Both
 * must agree within a few pixels on picture size and on the ink boxes of two labels. Probe points
 * inside and around two shapes must also agree, and the blue label must keep its colour. The test
 * is skipped when pdftoppm is not found on the path.
 */
#include "tests/render/drawing/DrawingFixture.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

namespace {

using carddb::CardBuilder;
using cardstore::CardState;
using FT = carddb::FieldType;

class PdfOutputTest : public DrawingTest {
protected:
    // Draws the card into a one-page PDF of the card's size at TestDpi and
    // rasterises it with poppler's pdftoppm at the same resolution.
    QImage throughPdf(const CardState& card)
    {
        const QString pdf = tmp.file(QStringLiteral("card.pdf"));
        {
            // The writer and painter live in an inner block so the PDF is finished and closed
            // before pdftoppm reads the file.
            QPdfWriter writer(pdf);
            // The page matches the 85.6 × 54 mm position that OneCard gives, with no margins, so
            // card and page origins coincide.
            writer.setPageSize(QPageSize(QSizeF(85.6, 54), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            // Setting the resolution to TestDpi lets the PDF painter use the same device units as
            // the directly drawn picture.
            writer.setResolution(TestDpi);
            QPainter painter(&writer);
            const render::DrawSettings settings = render::ReadDrawSettings(settings::ProgramSettings(tmp.home().programIni()));
            const render::RenderInput input = cardstore::CardRenderInput(card);
            const auto drawn = render::DrawCard(painter, {input, settings, OneCard()});
            EXPECT_TRUE(drawn.ok()) << drawn.error().toStdString();
        }
        const QString base = tmp.file(QStringLiteral("raster"));
        QProcess pdftoppm;
        // -singlefile writes base plus ".png" with no page-number suffix, and -r sets the
        // rasterising resolution.
        pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(TestDpi), QStringLiteral("-png"),
                                                    QStringLiteral("-singlefile"), pdf, base});
        EXPECT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        // Converting to RGB32 matches the format of WhitePicture. If the PNG was never written,
        // the image is null, which the test asserts against.
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(PdfOutputTest, PdfShowsWhatThePictureShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    CardBuilder design;
    carddb::ObjectRow& right = design.label(QStringLiteral("Right aligned"), 10, 8, 60, 12);
    right.justify = 1;
    right.fontSize = 14;
    design.label(QStringLiteral("Left"), 10, 22, 60, 8).fontColour = WinBlue;
    AddShape(design, FT::Rectangle, 10, 34, 20, 10).fontColour = WinRed;
    carddb::ObjectRow& round = AddShape(design, FT::RoundedRectangle, 40, 34, 10, 10);
    round.fontColour = WinGreen;
    const CardState& card = loadCard(design);

    const QImage direct = render(card);
    const QImage raster = throughPdf(card);
    ASSERT_FALSE(raster.isNull());
    // The page size is kept in whole points.
    EXPECT_LE(std::abs(raster.width() - direct.width()), 3);
    EXPECT_LE(std::abs(raster.height() - direct.height()), 3);

    for (const QRect& area : {PxRect(10, 8, 60, 12), PxRect(10, 22, 60, 8)}) {
        const QRect a = InkBox(direct, area);
        const QRect b = InkBox(raster, area);
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull());
        EXPECT_NEAR(a.left(), b.left(), 3);
        EXPECT_NEAR(a.right(), b.right(), 3);
        EXPECT_NEAR(a.top(), b.top(), 3);
        EXPECT_NEAR(a.bottom(), b.bottom(), 3);
    }
    const struct {
        double x, y;
        QColor colour;
    } probes[] = {{20, 39, Qt::red}, {10.3, 34.3, Qt::red}, {45, 39, Qt::green}, {40.15, 34.15, Qt::white}, {5, 5, Qt::white}};
    for (const auto& p : probes) {
        EXPECT_TRUE(Near(raster.pixel(PxPoint(p.x, p.y)), p.colour))
            << p.x << "," << p.y << " " << Describe(raster.pixel(PxPoint(p.x, p.y))).toStdString();
        EXPECT_TRUE(Near(direct.pixel(PxPoint(p.x, p.y)), p.colour)) << p.x << "," << p.y;
    }
    // The blue label keeps its colour.
    const QRect blueInk = InkBox(raster, PxRect(10, 22, 60, 8));
    bool blue = false;
    // The scan stops at the first pixel close to blue. A tolerance of 40 allows for anti-aliased
    // glyph edges, which mix with the white page.
    for (int x = blueInk.left(); x <= blueInk.right() && !blue; ++x)
        for (int y = blueInk.top(); y <= blueInk.bottom() && !blue; ++y)
            blue = Near(raster.pixel(x, y), Qt::blue, 40);
    EXPECT_TRUE(blue);
}

} // namespace
