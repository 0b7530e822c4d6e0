/*
 * Prints a loaded card into a print document that stays open across calls, so a sheet fills one
 * position per call. PrintOnPrinter makes sure there is a printer, BeginCardPage starts a document
 * sized by PageFor when one is needed and sets the card position, Draw paints the card, and
 * EndCardPage moves the position on and ends the document when the sheet is full or the mode puts
 * one card on a page. The calls share PrintState: the device, the placement with its card position
 * and offsets, and the documentNeeded, pageOpen and startPosition fields. EndPrintDocument sets
 * the position to -1 and marks a new document as needed.
 */
#include "printing/CardPrinting.h"

#include "carddb/Schema.h"
#include "cardstore/CardRenderInput.h"
#include "printing/PageSetup.h"
#include "render/drawing/DrawCard.h"

#include <algorithm>

namespace printing {

namespace {

// The card size a design without CARDSIZE is printed at: a credit card.
constexpr double DefaultCardWidthMm = 85.6;
constexpr double DefaultCardHeightMm = 54.0;

// The Sides value decides directly, except ByPrintSide, which reads the ini print side: bit 2 set
// (2 or 3) means the back is drawn.
bool DrawsBack(render::Sides sides, const cardstore::CardRegistry& registry)
{
    switch (sides) {
    case render::Sides::Back:
    case render::Sides::Both:
        return true;
    case render::Sides::Front:
        return false;
    case render::Sides::ByPrintSide:
        break;
    }
    return (ReadPrintSide(registry) & 2) != 0;
}

// False for a card with no objects. Hidden objects, front-side objects and Ignored fields don't
// count.
bool HasBackObjects(const cardstore::LoadedDesign& card)
{
    return std::any_of(card.objects.begin(), card.objects.end(), [](const cardstore::CardObject& o) {
        return o.visible && !o.frontSide && o.kind != carddb::FieldType::Ignored;
    });
}

// CARDSIZE is used only when it is present and both of its lengths are positive. Otherwise the
// 85.6 × 54 mm default gives roughly 3370 × 2126 thousandths of an inch.
QSize DesignSize(const cardstore::LoadedDesign& card)
{
    const bool sized = card.cardSize && card.cardSize->width > 0 && card.cardSize->height > 0;
    return QSize(carddb::MmToThou(sized ? card.cardSize->width : DefaultCardWidthMm),
                 carddb::MmToThou(sized ? card.cardSize->height : DefaultCardHeightMm));
}

// The upper bound is at least 1, so clamp still gets lo <= hi when cardsPerPage is 0 or negative.
// A start position of 7 on a 4-card sheet gives 4. The -1 left behind by an ended document gives
// 1.
int StartingPosition(const PrintState& state)
{
    return std::clamp(state.startPosition, 1, std::max(state.cardsPerPage(), 1));
}

// All three must hold: dual station on, the database screen shown, and exactly one card per page.
bool DualStationPage(const PrintState& state, const ScreenFlags& screens)
{
    return state.dualStation && screens.databaseScreen && state.cardsPerPage() == 1;
}

// A double-sided card (print mode 3) with both sides drawn puts its back on
// a second page of the document, which a duplex card printer prints on the
// card's back.
platform::Status Draw(PrintState& state, const CardJob& job)
{
    // A run's shared settings are used as given; without them they are read anew for each card.
    render::DrawSettings settings =
        job.drawSettings ? *job.drawSettings : ReadCardDrawSettings(job.env, job.card, job.flags);
    settings.photoDpi = PhotoPrintDpi;
    render::RenderInput input = cardstore::CardRenderInput(job.card);
    // An empty size from the render input falls back to the design or credit-card size.
    if (input.cardSize.isEmpty())
        input.cardSize = DesignSize(job.card);   // the size the card is printed at
    if (job.graphics)
        job.graphics->prepare(input);
    const render::DrawContext context{input, settings, state.placement, job.graphics};
    QPainter& painter = state.printer->painter();
    // Under ByPrintSide, bit 1 of the settings' print side selects the front and bit 2 the back.
    const bool front = job.sides == render::Sides::Front || job.sides == render::Sides::Both
                    || (job.sides == render::Sides::ByPrintSide && (settings.printSide & 1));
    const bool back = job.sides == render::Sides::Back || job.sides == render::Sides::Both
                   || (job.sides == render::Sides::ByPrintSide && (settings.printSide & 2));
    // A single DrawCard call covers every case except double-sided mode with both sides drawn and
    // at least one back object.
    if (state.placement.printMode != render::PrintMode::DoubleSided || !front || !back || !HasBackObjects(job.card))
        return render::DrawCard(painter, context, {.sides = job.sides});
    // If the front fails, the call returns before the second page is opened.
    if (auto drawn = render::DrawCard(painter, context, {.sides = render::Sides::Front}); !drawn)
        return drawn;
    // Ending the page and beginning another puts the back on the document's next page.
    state.printer->endPage();
    state.printer->beginPage();
    return render::DrawCard(painter, context, {.sides = render::Sides::Back});
}

} // namespace

QString DocumentName(long long serial) { return QString::asprintf("Card #: %lld", serial); }

platform::Result<bool> SelectPrinter(PrintState& state, PrinterSelector& selector)
{
    // A cancelled choice returns before anything is touched, so the old printer and its document
    // stay.
    std::unique_ptr<PrintDevice> chosen = selector.choosePrinter();
    if (!chosen)
        return false;
    // The old printer's document is finished before the printer goes.
    platform::Status ended = EndPrintDocument(state);
    // This catches a document that is still open after EndPrintDocument. Only the first failure is
    // kept.
    if (state.printer && state.printer->documentOpen()) {
        if (auto closed = state.printer->endDocument(); !closed && ended)
            ended = closed;
    }
    state.printer = std::move(chosen);
    // The next BeginCardPage then starts a document on the new device.
    state.documentNeeded = true;
    state.pageOpen = false;
    // The new device is already installed when the old document's failure is reported.
    if (!ended)
        return platform::Fail(ended.error());
    return true;
}

bool EnsurePrinter(PrintState& state, PrinterSelector* selector)
{
    if (state.printer)
        return true;
    if (!selector)
        return false;
    // Without a printer there is no old document whose loss could be reported.
    const platform::Result<bool> chosen = SelectPrinter(state, *selector);
    // A failed result still means a device was installed, so only an ok false (the choice was
    // cancelled) returns false.
    return !chosen.ok() || chosen.value();
}

platform::Status BeginCardPage(PrintState& state, const CardJob& job)
{
    // A new document is started when one is flagged as needed, when there is no printer, or when
    // the device no longer has one open.
    if (state.documentNeeded || !state.printer || !state.printer->documentOpen()) {
        if (!state.printer)
            return platform::Fail(QStringLiteral("No printer has been chosen."));
        // backBeside widens the page so that shifted backs fit on it.
        PageRequest request{
            .placement = state.placement,
            .designSize = DesignSize(job.card),
            .backBeside = DrawsBack(job.sides, job.env.registry) && HasBackObjects(job.card),
            .sheet = state.printer->defaultSheet(),
        };
        const DocumentSetup setup{DocumentName(job.card.currentSerial), PageFor(request)};
        // On failure the flags are reset, so the next card tries to start a document again.
        if (auto begun = state.printer->beginDocument(setup); !begun) {
            state.documentNeeded = true;
            state.pageOpen = false;
            return begun;
        }
        state.documentNeeded = false;
        state.printer->beginPage();
        // The offset belongs to the open document, so it is read only after beginDocument.
        const QPoint offset = state.printer->printingOffset();
        state.placement.printingOffsetX = offset.x();
        state.placement.printingOffsetY = offset.y();
    } else if (DualStationPage(state, job.screens)) {
        state.printer->beginPage();
    }
    state.placement.cardPosition = StartingPosition(state);
    state.pageOpen = true;
    return {};
}

platform::Status EndCardPage(PrintState& state, const ScreenFlags& screens)
{
    ++state.placement.cardPosition;
    // pageOpen stays true, so a later EndPrintDocument still ends the document.
    if (DualStationPage(state, screens)) {
        state.pageOpen = true;
        if (state.printer)
            state.printer->endPage();
        // Every page holds the one card at the first position.
        state.placement.cardPosition = 1;
        return {};
    }
    const render::PrintMode mode = state.placement.printMode;
    // Fill-sheet modes keep the document open while positions remain. With 4 cards per page,
    // printing position 4 makes the position 5, which is greater than 4, so the document ends.
    // Modes 1 and 3 always end it.
    if (state.placement.cardPosition <= state.cardsPerPage() && mode != render::PrintMode::OneCardPerPage
        && mode != render::PrintMode::DoubleSided)
        return {};
    return EndPrintDocument(state);
}

platform::Status EndPrintDocument(PrintState& state)
{
    const bool documentOpen = state.printer && state.printer->documentOpen();
    // With nothing open this returns success and leaves the placement untouched.
    if (!state.pageOpen && !documentOpen)
        return {};
    platform::Status ended;
    if (documentOpen) {
        state.printer->endPage();
        ended = state.printer->endDocument();
    }
    // The reset happens even when endDocument failed, so the next card always starts a fresh
    // document.
    state.placement.cardPosition = -1;
    state.placement.printingOffsetX = 0;
    state.placement.printingOffsetY = 0;
    state.documentNeeded = true;
    state.pageOpen = false;
    return ended;
}

platform::Status FlushPrintDocument(PrintState& state)
{
    platform::Status ended = EndPrintDocument(state);
    // The next run starts at the top of a new sheet.
    state.startPosition = 1;
    return ended;
}

platform::Status PrintOnPrinter(PrintState& state, const CardJob& job)
{
    // Without a progress window, the silent one takes its calls.
    NoProgress silent;
    PrintProgress& progress = job.progress ? *job.progress : silent;
    // When no printer could be chosen, nothing is printed and the result is success.
    if (!EnsurePrinter(state, job.selector))
        return {};
    // This must be set before BeginCardPage reads it through DualStationPage.
    state.dualStation = job.flags.dualStation;
    if (auto begun = BeginCardPage(state, job); !begun)
        return begun;
    if (!job.screens.batchPrinting)
        progress.show(state.placement.printMode != render::PrintMode::FillSheet
                          ? PrintingCardText()
                          : QueuingCardText(state.placement.cardPosition, state.cardsPerPage()));

    // The photo slot is remembered here and written back to the card after drawing.
    state.rememberedPhotoSlot = job.card.currentPhotoSlot;
    platform::Status result = Draw(state, job);
    // EndCardPage adds the last 1, so only the extra positions are added here. If PositionsTaken
    // gives 2, the position moves 1 here and 1 there.
    const bool backDrawn = DrawsBack(job.sides, job.env.registry) && HasBackObjects(job.card);
    state.placement.cardPosition +=
        render::PositionsTaken(state.placement, state.placement.cardPosition, backDrawn) - 1;
    // The page is ended even when drawing failed, so the document state stays consistent.
    platform::Status ended = EndCardPage(state, job.screens);
    job.card.currentPhotoSlot = state.rememberedPhotoSlot;
    // After a document ends this copies -1, which StartingPosition turns into 1.
    state.startPosition = state.placement.cardPosition;

    if (!job.screens.batchPrinting)
        progress.close();
    // A drawing failure takes precedence. An end failure is reported only when drawing succeeded.
    if (result && !ended)
        result = ended;
    return result;
}

} // namespace printing
