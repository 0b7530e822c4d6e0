#pragma once

#include "render/drawing/CardFrame.h"
#include "settings/ProgramSettings.h"

#include <QString>
#include <QStringList>

namespace workstation {

class WorkstationSession;

// The working copies of the "Lite options" page while the options sheet is
// open; apply() stores them. Nothing reaches the session or the ini file
// before that.
class LiteOptions {
public:
    explicit LiteOptions(WorkstationSession& session);

    // Print mode: "Single card" or "Fill paper with cards".
    bool singleCard = false;
    bool preview = false;
    // "Save only" checked; "Save && print" otherwise.
    bool saveOnly = false;
    QString serialStart;   // at most 8 characters each
    QString increment;

    // Paper type: list position, and the layout it gives (thousandths of an
    // inch), read when the entry is chosen.
    int paperType() const { return m_paperType; }
    void choosePaperType(int index);
    const render::PageLayout& layout() const { return m_layout; }

    // Position on the sheet of the next card printed, 1 to cards per page.
    int position() const { return m_position; }
    void setPosition(int position);
    int maxPosition() const { return m_layout.cardsPerPage < 1 ? 1 : m_layout.cardsPerPage; }
    bool positionEditable() const { return maxPosition() != 1; }

    // The macro shown: key 1 to 9 of the plain, Shift or Ctrl set.
    void showMacro(int key, settings::KeyModifier modifier);
    int shownKey() const { return m_key; }
    settings::KeyModifier shownModifier() const { return m_modifier; }
    const QString& macroText() const { return m_macros.text(m_modifier, m_key); }
    void setMacroText(const QString& text);

    // The page's OK: settings written, layout and position taken, macros,
    // save mode and serial values handed to the session. The first failed
    // write is returned; the rest still happens.
    platform::Status apply();

private:
    WorkstationSession& m_session;
    int m_paperType = 0;
    render::PageLayout m_layout;
    int m_position = 1;
    settings::FunctionKeyMacros m_macros;
    int m_key = 1;
    settings::KeyModifier m_modifier = settings::KeyModifier::None;
};

// The "Badge selection" list: the registered cards sorted, and the entry
// that is the loaded card (the first when none is).
struct CardChoices {
    QStringList names;
    int selected = 0;
};
CardChoices ListCardChoices(const WorkstationSession& session);

// Number of characters the serial edits take.
constexpr int SerialEditLength = 8;

// The text shown as the serial start or increment: "%ld".
QString SerialText(long long value);

// The text of the "Current settings" dialog: the card loaded and, for each of
// its photo objects, its name and the label of its stored camera kind.
QString CurrentSettingsText(WorkstationSession& session);

} // namespace workstation
