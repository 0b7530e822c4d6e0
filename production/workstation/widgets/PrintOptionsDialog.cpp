/*
 * Builds the batch print options dialog and reads the choices back as a BatchPrintOptions. The
 * constructor makes radio buttons whose group ids are the Cards values, the serial range and match
 * fields, and two spin boxes filled from the defaults. options reads the checked id and every
 * field, typically after the dialog is accepted.
 */
#include "workstation/widgets/PrintOptionsDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace workstation {

using Cards = BatchPrintOptions::Cards;

PrintOptionsDialog::PrintOptionsDialog(const BatchPrintOptions& defaults, std::vector<MatchField> fields,
                                       bool rowsSelected, QWidget* parent, Kind kind)
    : QDialog(parent)
    , m_fields(std::move(fields))
{
    // Only the Database kind shows every card choice; the Interface kind keeps just All and
    // Selected.
    const bool everyChoice = kind == Kind::Database;
    setWindowTitle(everyChoice ? tr("Print options") : tr("Import print options"));
    auto* layout = new QVBoxLayout(this);
    auto* which = new QGroupBox(tr("Cards"), this);
    auto* grid = new QGridLayout(which);
    m_cards = new QButtonGroup(this);
    // Each radio's button group id is its Cards value, which options casts back from checkedId.
    const auto radio = [&](Cards cards, const QString& text, const QString& name, int row) {
        auto* button = new QRadioButton(text, which);
        button->setObjectName(name);
        m_cards->addButton(button, static_cast<int>(cards));
        grid->addWidget(button, row, 0, 1, 4);
        return button;
    };
    radio(Cards::All, tr("Print &all cards"), QStringLiteral("allCards"), 0);
    // Selected can be picked only when the caller reports rows selected.
    radio(Cards::Selected, tr("Print &selected cards"), QStringLiteral("selectedCards"), 1)->setEnabled(rowsSelected);
    radio(Cards::Between, tr("Print cards &between serial numbers"), QStringLiteral("betweenCards"), 2);
    m_from = new QLineEdit(which);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QLineEdit(which);
    m_to->setObjectName(QStringLiteral("to"));
    for (QLineEdit* edit : {m_from, m_to}) {
        // Each serial edit takes at most eight digits and may be left empty.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), edit));
        edit->setMaxLength(8);
    }
    grid->addWidget(new QLabel(tr("From"), which), 3, 0, Qt::AlignRight);
    grid->addWidget(m_from, 3, 1);
    grid->addWidget(new QLabel(tr("To"), which), 3, 2, Qt::AlignRight);
    grid->addWidget(m_to, 3, 3);
    radio(Cards::Matching, tr("Print cards which &match"), QStringLiteral("matchingCards"), 4);
    m_field = new QComboBox(which);
    m_field->setObjectName(QStringLiteral("matchField"));
    // The combo items follow m_fields in order, so a combo index is also an index into m_fields.
    for (const MatchField& field : m_fields)
        m_field->addItem(field.caption);
    m_match = new QLineEdit(which);
    m_match->setObjectName(QStringLiteral("matchText"));
    m_match->setMaxLength(100);
    grid->addWidget(m_field, 5, 0, 1, 2);
    grid->addWidget(m_match, 5, 2, 1, 2);
    // Selected starts checked only for the Database kind with rows selected; otherwise All does.
    m_cards->button(static_cast<int>(rowsSelected && everyChoice ? Cards::Selected : Cards::All))->setChecked(true);
    if (!everyChoice) {
        // Hides every child of the group except the All and Selected radios, which removes the
        // Between and Matching radios and their fields and labels from view.
        for (QWidget* w : which->findChildren<QWidget*>())
            if (w != m_cards->button(static_cast<int>(Cards::All)) && w != m_cards->button(static_cast<int>(Cards::Selected)))
                w->hide();
        which->setTitle(QString());
    }
    layout->addWidget(which);

    auto* timing = new QFormLayout;
    m_time = new QSpinBox(this);
    m_time->setObjectName(QStringLiteral("printTime"));
    m_time->setRange(-200, 200);
    // Only the print time and the pause interval come from defaults; the card choice and its
    // fields start from the widgets' own state.
    m_time->setValue(defaults.printTime);
    m_pause = new QSpinBox(this);
    m_pause->setObjectName(QStringLiteral("pauseAfter"));
    // -1, the lowest value, pauses after every card.
    m_pause->setRange(-1, 10000);
    m_pause->setValue(defaults.pauseAfter);
    m_pause->setToolTip(tr("-1 pauses after every card"));
    timing->addRow(tr("&Typical print time (seconds)"), m_time);
    timing->addRow(tr("&Pause printing every # cards"), m_pause);
    layout->addLayout(timing);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

BatchPrintOptions PrintOptionsDialog::options() const
{
    BatchPrintOptions o;
    // The constructor always checks one radio, so checkedId gives one of the Cards values.
    o.cards = static_cast<Cards>(m_cards->checkedId());
    // toLongLong returns 0 for an empty edit, so an empty From or To reads as 0.
    o.from = m_from->text().toLongLong();
    o.to = m_to->text().toLongLong();
    const int field = m_field->currentIndex();
    // With no match fields the combo index is -1 and matchSlot becomes 0.
    o.matchSlot = field >= 0 && field < static_cast<int>(m_fields.size()) ? m_fields[static_cast<size_t>(field)].slot : 0;
    o.matchText = m_match->text();
    o.printTime = m_time->value();
    o.pauseAfter = m_pause->value();
    return o;
}

} // namespace workstation
