#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "platform/core/Result.h"
#include "printing/PrintState.h"
#include "render/input/Sides.h"

#include <QPageSize>
#include <QString>

#include <vector>

class QPainter;

// The pages of the print preview: the card in hand drawn where the next card
// would print (the start position), one page, or two in the double-sided
// print mode (front, then back at the same place).
namespace workstation {

struct PreviewPage {
    int number = 1;
    std::vector<render::Sides> draws;   // drawn in this order
};

std::vector<PreviewPage> PreviewPageList(render::PrintMode printMode);
// "Page %u\nSide %u of %u\n"
QString PreviewPageText(int page, int pageCount);
// The page the preview shows the layout on (as the printer's page would be,
// with A4 as the sheet for several cards).
QPageSize PreviewPageSize(const cardstore::LoadedDesign& card, const printing::PrintState& state);
// Draws one page with the preview flag. The start position takes the card
// position afterwards, as after printing.
platform::Status DrawPreviewPage(QPainter& painter, const cardstore::CardState& card, const cardstore::CardEnv& env,
                                 printing::PrintState& state, const PreviewPage& page);

} // namespace workstation
