/*
 * Builds the "Select date" dialog: a month list, day and year spin boxes, and beside each an "Any"
 * box that disables its input when ticked. The constructor presets the inputs from the given date.
 * After the dialog closes, choice() reads them back and sets only the parts whose "Any" box is
 * clear.
 */
#include "workstation/widgets/DateSearchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QVBoxLayout>

namespace workstation {

namespace {

QCheckBox* AnyBox(const QString& text, const QString& name, QWidget* input, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // The input follows its box: ticking "Any" disables the input, and clearing it enables the
    // input again. Boxes start unchecked, so every input starts enabled.
    QObject::connect(box, &QCheckBox::toggled, input, [input](bool any) { input->setEnabled(!any); });
    return box;
}

} // namespace

DateSearchDialog::DateSearchDialog(QWidget* parent, const QDate& today)
    : QDialog(parent)
{
    setWindowTitle(tr("Select date"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Enter date you wish to search on."), this));

    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("month"));
    // The month names come from the English locale whatever the system language is, so list index
    // 0 is always the first month.
    const QLocale english(QLocale::English);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(english.standaloneMonthName(month));
    // The index is the month minus one; for example, month 3 selects index 2.
    m_month->setCurrentIndex(today.month() - 1);
    m_day = new QSpinBox(this);
    m_day->setObjectName(QStringLiteral("day"));
    // The range does not depend on the month, so 31 can be chosen with any month, and choice()
    // passes it on unchanged.
    m_day->setRange(1, 31);
    m_day->setValue(today.day());
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("year"));
    m_year->setRange(1980, 2038);
    // The preset is clamped into the spin box range; for example, a date in 2040 presets 2038 and
    // one in 1975 presets 1980.
    m_year->setValue(std::clamp(today.year(), 1980, 2038));
    m_anyMonth = AnyBox(tr("Any &month"), QStringLiteral("anyMonth"), m_month, this);
    m_anyDay = AnyBox(tr("Any &day"), QStringLiteral("anyDay"), m_day, this);
    m_anyYear = AnyBox(tr("Any &year"), QStringLiteral("anyYear"), m_year, this);

    auto* grid = new QGridLayout;
    const std::array<std::tuple<QString, QWidget*, QCheckBox*>, 3> rows{{
        {tr("Month"), m_month, m_anyMonth}, {tr("Day"), m_day, m_anyDay}, {tr("Year"), m_year, m_anyYear}}};
    int row = 0;
    for (const auto& [label, input, any] : rows) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(input);
        grid->addWidget(caption, row, 0);
        grid->addWidget(input, row, 1);
        grid->addWidget(any, row, 2);
        ++row;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

DateChoice DateSearchDialog::choice() const
{
    // Parts whose "Any" box is ticked keep DateChoice's default value.
    DateChoice c;
    if (!m_anyMonth->isChecked())
        c.month = m_month->currentIndex() + 1;
    if (!m_anyDay->isChecked())
        c.day = m_day->value();
    if (!m_anyYear->isChecked())
        c.year = m_year->value();
    return c;
}

} // namespace workstation
