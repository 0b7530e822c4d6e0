#pragma once

#include "platform/core/Result.h"

#include <QDialog>

class QListWidget;
class QTabWidget;

namespace printing {
class PrinterSelector;
}
namespace workstation {
class WorkstationSession;
}

namespace settings {

class LiteOptionsPage;

// "Configuration settings": the pages "Badge selection" and "Lite options",
// the second shown first. The caller runs it, then apply() after OK, then
// changes to chosenCard().
class OptionsSheet : public QDialog {
    Q_OBJECT

public:
    OptionsSheet(workstation::WorkstationSession& session, printing::PrinterSelector& printers,
                 QWidget* parent = nullptr);

    // OK of every page shown: "Lite options" stores its settings; "Badge
    // selection", when it was shown, takes its selected entry. The first
    // failed write is returned.
    platform::Status apply();
    // The card chosen on "Badge selection" by OK; empty when that page was
    // not shown or nothing was selected.
    const QString& chosenCard() const { return m_chosen; }

    LiteOptionsPage& liteOptions() { return *m_lite; }
    QTabWidget& pages() { return *m_pages; }

private:
    QTabWidget* m_pages;
    QListWidget* m_cards;
    LiteOptionsPage* m_lite;
    bool m_cardsShown = false;
    QString m_chosen;
};

} // namespace settings
