/*
 * Builds the working copies of the lite options page from the session's settings, print state,
 * card serials and function-key macros, and writes them back in apply. Choosing a paper type reads
 * its layout from the settings and clamps the position again. apply keeps the first failed write
 * while the later writes still run, and ends the print document before a different layout is
 * taken.
 */
#include "workstation/LiteOptions.h"

#include "capture/PhotoSource.h"
#include "printing/CardPrinting.h"
#include "printing/LayoutSettings.h"
#include "workstation/WorkstationSession.h"
#include "workstation/FirstFailure.h"

#include <algorithm>

namespace workstation {

namespace {

// Every field of the layout is compared, so apply redoes the paper type when any part differs.
bool SameLayout(const render::PageLayout& a, const render::PageLayout& b)
{
    return a.left == b.left && a.top == b.top && a.horizontalGap == b.horizontalGap
        && a.verticalGap == b.verticalGap && a.cardWidth == b.cardWidth && a.cardHeight == b.cardHeight
        && a.rows == b.rows && a.columns == b.columns && a.cardsPerPage == b.cardsPerPage;
}

} // namespace

QString SerialText(long long value) { return QString::number(value); }

LiteOptions::LiteOptions(WorkstationSession& session)
    : m_session(session)
{
    auto& ini = session.settings();
    singleCard = ini.printMode() == 1;
    preview = ini.preview();
    const int types = static_cast<int>(printing::PaperTypes().size());
    // The stored index is clamped into the list; for example, a stored 7 with 5 paper types gives
    // 4.
    m_paperType = std::clamp(ini.paperTypeIndex(), 0, types - 1);
    m_layout = session.print().placement.layout;
    const int next = session.print().cardPosition();
    // A next position below 1 starts at 1, and setPosition then caps it at the layout's cards per
    // page.
    setPosition(next < 1 ? 1 : next);
    saveOnly = ini.basicPrintMode() == 1;
    // Longer values are cut to the 8-character edit; for example, 123456789 shows as 12345678.
    serialStart = SerialText(session.card().serial.start).left(SerialEditLength);
    increment = SerialText(session.card().serial.inc).left(SerialEditLength);
    // The macros are copied, so edits stay away from the session until apply.
    m_macros = session.functionKeys();
}

void LiteOptions::choosePaperType(int index)
{
    const QStringList& types = printing::PaperTypes();
    // An index outside the list is ignored and the current paper type stays.
    if (index < 0 || index >= types.size())
        return;
    m_paperType = index;
    const QString key = printing::PaperTypeKey(types[index]);
    m_layout = printing::LayoutInThousandths(
        printing::ParsePageLayout(m_session.settings().paperTypeLayout(key)));
    // The position is clamped again for the new layout; for example, position 6 on paper holding 4
    // cards becomes 4.
    setPosition(m_position);
}

void LiteOptions::setPosition(int position) { m_position = std::clamp(position, 1, maxPosition()); }

void LiteOptions::showMacro(int key, settings::KeyModifier modifier)
{
    // A key outside 1 to Keys is clamped; for example, 0 shows key 1.
    m_key = std::clamp(key, 1, settings::FunctionKeyMacros::Keys);
    m_modifier = modifier;
}

void LiteOptions::setMacroText(const QString& text) { m_macros.text(m_modifier, m_key) = text; }

platform::Status LiteOptions::apply()
{
    platform::Status first;
    auto& ini = m_session.settings();
    auto& print = m_session.print();
    KeepFirstFailure(first, ini.writePreview(preview));
    const int mode = singleCard ? 1 : 0;
    KeepFirstFailure(first, ini.writePrintMode(mode));
    // The placement takes the print mode even when writing it failed.
    print.placement.printMode = render::PrintModeOfCode(mode);

    // A new layout is applied only when it differs from the one printing uses, and the open print
    // document is ended before it is taken.
    if (!SameLayout(m_layout, print.placement.layout)) {
        KeepFirstFailure(first, printing::EndPrintDocument(print));
        KeepFirstFailure(first, ini.writePaperTypeIndex(m_paperType));
        const QString key = printing::PaperTypeKey(printing::PaperTypes()[m_paperType]);
        printing::AppliedLayout applied = printing::ApplyPaperType(m_session.env().registry, key);
        KeepFirstFailure(first, std::move(applied.written));
        print.placement.layout = printing::LayoutInThousandths(applied.layout);
    }
    // The position is at least 1 and is also stored as the print's start position.
    print.placement.cardPosition = std::max(m_position, 1);
    print.startPosition = print.placement.cardPosition;
    m_session.functionKeys() = m_macros;
    KeepFirstFailure(first, ini.writeBasicPrintMode(saveOnly ? 1 : 0));
    m_session.applySerialTexts(serialStart, increment);
    return first;
}

CardChoices ListCardChoices(const WorkstationSession& session)
{
    CardChoices choices;
    choices.names = session.env().registry.ListCards();
    choices.names.sort();
    // indexOf gives -1 for a card that is not in the list, and max turns that into the first
    // entry.
    choices.selected = std::max(0, static_cast<int>(choices.names.indexOf(session.card().cardName)));
    return choices;
}

QString CurrentSettingsText(WorkstationSession& session)
{
    const auto& card = session.card();
    QString text = QStringLiteral("Card loaded - '%1'\n\n").arg(card.cardName);
    // Slots run from 1 to photoObjects; photoSlots is indexed from 0 and the camera kind setting
    // from 1.
    for (int slot = 1; slot <= card.photoObjects(); ++slot) {
        const auto& info = card.photoSlots[static_cast<size_t>(slot - 1)];
        text += info.caption + capture::CameraSettingsText(session.settings().cameraKind(slot)) + QLatin1Char('\n');
    }
    return text;
}

} // namespace workstation
