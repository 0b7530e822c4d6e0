/*
 * Lays out and draws the print preview. PreviewPageList decides how many pages there are and which
 * sides each page draws, and PreviewPageText labels a page. PreviewPageSize gives the page the
 * layout sits on, and DrawPreviewPage paints one listed page. DrawPreviewPage also writes the card
 * position back into the print state's start position, so drawing the preview changes where the
 * next card prints.
 */
#include "workstation/PreviewPages.h"

#include "carddb/Schema.h"
#include "cardstore/CardRenderInput.h"
#include "printing/PageSetup.h"
#include "printing/PrintSettings.h"
#include "render/drawing/DrawCard.h"

#include <algorithm>

namespace workstation {

std::vector<PreviewPage> PreviewPageList(render::PrintMode printMode)
{
    // Double-sided gives two pages, the front on page 1 and the back on page 2. Any other mode
    // draws both sides on one page, front first.
    if (printMode == render::PrintMode::DoubleSided)
        return {{1, {render::Sides::Front}}, {2, {render::Sides::Back}}};
    return {{1, {render::Sides::Front, render::Sides::Back}}};
}

QString PreviewPageText(int page, int pageCount)
{
    // Page and side share one number, e.g. page 2 of 2 reads "Page 2\nSide 2 of 2\n".
    return QStringLiteral("Page %1\nSide %1 of %2\n").arg(page).arg(pageCount);
}

QPageSize PreviewPageSize(const cardstore::LoadedDesign& card, const printing::PrintState& state)
{
    const bool sized = card.cardSize && card.cardSize->width > 0 && card.cardSize->height > 0;
    // A design without a size prints at the size of a credit card.
    const QSize design(carddb::MmToThou(sized ? card.cardSize->width : 85.6),
                       carddb::MmToThou(sized ? card.cardSize->height : 54.0));
    // The back goes beside the front only when a visible object sits on the back and the back has
    // no page of its own.
    const bool backObjects = std::any_of(card.objects.begin(), card.objects.end(),
                                         [](const cardstore::CardObject& o) { return o.visible && !o.frontSide; });
    const printing::PageRequest request{
        .placement = state.placement,
        .designSize = design,
        .backBeside = backObjects && state.placement.printMode != render::PrintMode::DoubleSided,
        .sheet = QPageSize(QPageSize::A4),
    };
    return printing::PageFor(request);
}

platform::Status DrawPreviewPage(QPainter& painter, const cardstore::CardState& card, const cardstore::CardEnv& env,
                                 printing::PrintState& state, const PreviewPage& page)
{
    const render::DrawSettings settings =
        printing::ReadCardDrawSettings(env, card, printing::ReadPrintFlags(env.registry));
    const render::RenderInput input = cardstore::CardRenderInput(card);
    render::CardPlacement placement = state.placement;
    // Clamped to 1..cardsPerPage, where the upper bound is at least 1. A start position of 7 with
    // 4 cards per page draws at 4, and 0 draws at 1.
    placement.alternatePosition = std::clamp(state.startPosition, 1, std::max(state.cardsPerPage(), 1));
    placement.printingOffsetX = 0;
    placement.printingOffsetY = 0;
    const render::DrawContext context{input, settings, placement, nullptr};
    for (const render::Sides sides : page.draws)
        if (auto drawn = render::DrawCard(painter, context, {.sides = sides, .preview = true}); !drawn)
            return drawn;
    if (state.cardPosition() >= 1)
        state.startPosition = state.cardPosition();
    return {};
}

} // namespace workstation
