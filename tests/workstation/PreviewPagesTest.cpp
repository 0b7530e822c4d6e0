/*
 * Renders preview pages of a two-column card layout into an image at 50 dpi and checks where ink
 * lands. The fixture registers a card whose front and back are each a full black rectangle and
 * makes it the last card. It sets a 2×2 layout with 10 mm margins and 5 mm gaps, then loads the
 * session. draw() sizes an image from the preview page size and paints one page into it. Inked()
 * samples the centre of a card-sized slot, so each check tells whether that slot holds a card.
 */
#include "tests/workstation/SessionFixture.h"

#include "carddb/CardBuilder.h"
#include "render/drawing/CardFrame.h"
#include "workstation/PreviewPages.h"

#include <QImage>
#include <QPainter>

using namespace workstation;

namespace {

constexpr double CardW = 54;
constexpr double CardH = 86;
constexpr int Dpi = 50;

// For example, 86 mm is 86 / 25.4 × 50 ≈ 169.3 px.
double MmToPx(double mm) { return mm / 25.4 * Dpi; }

// Ink in the middle of the card-sized box whose top-left corner is at (x, y) mm.
bool Inked(const QImage& page, double xMm, double yMm)
{
    // For the slot at (10, 101) mm the centre is (37, 144) mm, which truncates to pixel (72, 283).
    const QPoint centre(static_cast<int>(MmToPx(xMm + CardW / 2)), static_cast<int>(MmToPx(yMm + CardH / 2)));
    // A point off the page counts as blank rather than being read out of bounds; grey below 128
    // counts as ink.
    return page.rect().contains(centre) && qGray(page.pixel(centre)) < 128;
}

// A card whose front and back are each one black block over the whole card;
// the layout: two columns of 54 × 86 mm cards, 10 mm margins, 5 mm gaps.
class PreviewPagesTest : public testsupport::SessionFixture {
protected:
    void SetUp() override
    {
        carddb::CardBuilder design;
        design.cardSize(CardW, CardH);
        for (const bool front : {true, false}) {
            carddb::ObjectRow& block = design.label(QString(), 0, 0, CardW, CardH);
            block.fieldType = carddb::StoredCode(carddb::FieldType::Rectangle);
            block.content = QStringLiteral("0");
            block.fontSize = 0;
            block.frontSide = front;
        }
        ASSERT_TRUE(design.write(tmp.file(QStringLiteral("Cards/Blocks/card.mdb"))).ok());
        cardstore::CardRegistration reg;
        // Paths are relative to the program home in backslash form, as in the fixture's addCard.
        reg.dbq = QStringLiteral(".\\Cards\\Blocks\\card.mdb");
        reg.photoDirectory = QStringLiteral(".\\Cards\\Blocks\\");
        ASSERT_TRUE(cardstore::CardRegistry(tmp.home()).RegisterCard(QStringLiteral("Blocks"), reg).ok());
        writeProgramIni("[General]\nLastDB=Blocks\n[PageLayout]\nCurrentLayout=10,10,5,5,54,86,2,2\n");
        ASSERT_TRUE(session->loadStartupState());
    }

    QImage draw(const PreviewPage& page)
    {
        const QSizeF size = PreviewPageSize(session->card(), session->print()).size(QPageSize::Millimeter);
        QImage image(static_cast<int>(MmToPx(size.width())), static_cast<int>(MmToPx(size.height())),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        // The image reports the same 50 dpi that MmToPx assumes, about 1968 dots per metre.
        image.setDotsPerMeterX(static_cast<int>(Dpi / 0.0254));
        image.setDotsPerMeterY(static_cast<int>(Dpi / 0.0254));
        QPainter painter(&image);
        EXPECT_TRUE(DrawPreviewPage(painter, session->card(), session->env(), session->print(), page).ok());
        return image;
    }
};

TEST_F(PreviewPagesTest, FillModeShowsTheFrontAtTheStartPositionAndTheBackInTheNextColumn)
{
    session->print().placement.printMode = render::PrintMode::FillSheet;
    session->print().startPosition = 3;   // second row, first column
    const auto pages = PreviewPageList(session->print().placement.printMode);
    ASSERT_EQ(pages.size(), 1u);
    const QImage page = draw(pages[0]);
    // Start position 3 in two columns is row 2, column 1. The front lands at (10, 101) mm and the
    // back beside it at (69, 101), and the first row stays blank.
    EXPECT_TRUE(Inked(page, 10, 10 + CardH + 5));
    EXPECT_TRUE(Inked(page, 10 + CardW + 5, 10 + CardH + 5));
    EXPECT_FALSE(Inked(page, 10, 10));
    EXPECT_FALSE(Inked(page, 10 + CardW + 5, 10));
}

TEST_F(PreviewPagesTest, DoubleSidedModeHasTwoPagesAtTheSamePlace)
{
    session->print().placement.printMode = render::PrintMode::DoubleSided;
    const auto pages = PreviewPageList(session->print().placement.printMode);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(PreviewPageText(2, 2), QStringLiteral("Page 2\nSide 2 of 2\n"));
    for (const PreviewPage& p : pages) {
        const QImage page = draw(p);
        // Each page puts its card in the first slot only: the front on page 1, the back on page 2.
        EXPECT_TRUE(Inked(page, 10, 10)) << p.number;
        EXPECT_FALSE(Inked(page, 10 + CardW + 5, 10)) << p.number;
    }
    EXPECT_EQ(pages[0].draws, std::vector<render::Sides>{render::Sides::Front});
    EXPECT_EQ(pages[1].draws, std::vector<render::Sides>{render::Sides::Back});
}

} // namespace
