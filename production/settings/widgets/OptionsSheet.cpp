/*
 * Builds the Configuration settings dialog: a tab widget holding a card-design list, filled from
 * the session's card choices, and the LiteOptionsPage. The tab handler records whether the card
 * list was ever visited. apply() uses that flag to decide whether the selected design becomes the
 * chosen card, then stores the Lite options and returns their status. OK and Cancel only close the
 * dialog; nothing is written until the caller calls apply().
 */
#include "settings/widgets/OptionsSheet.h"

#include "settings/widgets/LiteOptionsPage.h"
#include "workstation/LiteOptions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace settings {

OptionsSheet::OptionsSheet(workstation::WorkstationSession& session, printing::PrinterSelector& printers,
                           QWidget* parent)
    : QDialog(parent)
    , m_pages(new QTabWidget(this))
    , m_cards(new QListWidget(this))
    , m_lite(new LiteOptionsPage(session, printers, this))
{
    setWindowTitle(QStringLiteral("Configuration settings"));
    auto* cardPage = new QWidget(this);
    auto* cardLayout = new QVBoxLayout(cardPage);
    auto* label = new QLabel(tr("&Card designs:"), cardPage);
    label->setBuddy(m_cards);
    cardLayout->addWidget(label);
    cardLayout->addWidget(m_cards);
    m_cards->setObjectName(QStringLiteral("cards"));
    const workstation::CardChoices choices = workstation::ListCardChoices(session);
    m_cards->addItems(choices.names);
    // The row is set only when the list has items; choices.selected is used as given.
    if (m_cards->count() > 0)
        m_cards->setCurrentRow(choices.selected);

    m_pages->addTab(cardPage, QStringLiteral("Badge selection"));
    m_pages->addTab(m_lite, QStringLiteral("Lite options"));
    // Opens on Lite options (index 1), so m_cardsShown stays false unless the user switches to tab
    // 0.
    m_pages->setCurrentIndex(1);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            m_cardsShown = true;
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
}

platform::Status OptionsSheet::apply()
{
    // The selection is taken only if the card tab was visited, so an untouched list leaves
    // m_chosen empty. The Lite options status is returned either way.
    if (m_cardsShown && m_cards->currentItem())
        m_chosen = m_cards->currentItem()->text();
    return m_lite->options().apply();
}

} // namespace settings
