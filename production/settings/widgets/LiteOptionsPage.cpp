/*
 * Builds the Lite options page as a grid of three groups: save mode and serial fields,
 * function-key macros, and printing layout. Each group is built by its own method, and every
 * widget change writes straight into m_options, a LiteOptions made from the session. Nothing is
 * stored here; OptionsSheet::apply calls options().apply(). The key group and showMacro share
 * m_busy so the modifier handlers don't re-enter each other. showPosition rereads the position
 * range whenever the paper type changes. Printer selection runs on the session's print state and
 * reports a failure to the user.
 */
#include "settings/widgets/LiteOptionsPage.h"

#include "printing/CardPrinting.h"
#include "printing/LayoutSettings.h"
#include "workstation/WorkstationSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace settings {

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

LiteOptionsPage::LiteOptionsPage(workstation::WorkstationSession& session, printing::PrinterSelector& printers,
                                 QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_printers(printers)
    , m_options(session)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildSaveGroup(), 0, 0);
    grid->addWidget(buildKeysGroup(), 1, 0);
    // The printing group spans both rows of column 1, and row 2 takes the stretch so the groups
    // stay at the top.
    grid->addWidget(buildPrintGroup(), 0, 1, 2, 1);
    grid->setRowStretch(2, 1);
}

QWidget* LiteOptionsPage::buildSaveGroup()
{
    auto* group = new QGroupBox(tr("Simple screen"), this);
    auto* layout = new QFormLayout(group);
    m_saveAndPrint = Named(new QCheckBox(tr("Save && &print"), group), "saveAndPrint");
    m_saveOnly = Named(new QCheckBox(tr("Save &only"), group), "saveOnly");
    // Save-and-print is checked exactly when saveOnly is false.
    const auto showMode = [this] {
        m_saveAndPrint->setChecked(!m_options.saveOnly);
        m_saveOnly->setChecked(m_options.saveOnly);
    };
    showMode();
    // Clicking either box switches the mode: exactly one is checked.
    for (QCheckBox* box : {m_saveAndPrint, m_saveOnly})
        connect(box, &QCheckBox::clicked, this, [this, showMode] {
            // The stored mode is flipped rather than read from the box, then showMode resets both
            // boxes. Clicking the box that is already checked therefore switches to the other
            // mode.
            m_options.saveOnly = !m_options.saveOnly;
            showMode();
        });
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_saveAndPrint);
    modes->addWidget(m_saveOnly);
    layout->addRow(modes);

    auto* start = Named(new QLineEdit(m_options.serialStart, group), "serialStart");
    auto* inc = Named(new QLineEdit(m_options.increment, group), "increment");
    for (QLineEdit* edit : {start, inc})
        edit->setMaxLength(workstation::SerialEditLength);
    // Each keystroke copies the text into the working options; nothing is validated here.
    connect(start, &QLineEdit::textChanged, this, [this](const QString& t) { m_options.serialStart = t; });
    connect(inc, &QLineEdit::textChanged, this, [this](const QString& t) { m_options.increment = t; });
    layout->addRow(tr("Serial &start:"), start);
    layout->addRow(tr("&Increment:"), inc);
    return group;
}

QWidget* LiteOptionsPage::buildKeysGroup()
{
    auto* group = new QGroupBox(tr("Function keys"), this);
    auto* layout = new QFormLayout(group);
    m_key = Named(new QComboBox(group), "functionKey");
    // Items run F1 to F{Keys}, so combo index 0 is F1, which is why showMacro adds 1.
    for (int key = 1; key <= FunctionKeyMacros::Keys; ++key)
        m_key->addItem(QStringLiteral("F%1").arg(key));
    m_ctrl = Named(new QCheckBox(tr("C&trl"), group), "ctrl");
    m_shift = Named(new QCheckBox(tr("S&hift"), group), "shift");
    m_macro = Named(new QLineEdit(group), "macro");
    m_macro->setMaxLength(99);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(m_key);
    keyRow->addWidget(m_ctrl);
    keyRow->addWidget(m_shift);
    keyRow->addStretch(1);
    auto* keyLabel = new QLabel(tr("Function &key:"), group);
    keyLabel->setBuddy(m_key);
    layout->addRow(keyLabel, keyRow);
    layout->addRow(tr("&Text:"), m_macro);

    // Checking one modifier box clears the other; the busy flag keeps the
    // handlers from running inside each other.
    const auto exclusive = [this](QCheckBox* box, QCheckBox* other) {
        // Example: checking Ctrl while Shift is checked sets m_busy, unchecks Shift (whose handler
        // returns early), then calls showMacro once with Ctrl. Unchecking a box just reloads the
        // macro for the remaining state.
        connect(box, &QCheckBox::toggled, this, [this, other](bool on) {
            if (m_busy)
                return;
            if (on) {
                m_busy = true;
                other->setChecked(false);
                m_busy = false;
            }
            showMacro();
        });
    };
    exclusive(m_ctrl, m_shift);
    exclusive(m_shift, m_ctrl);
    // Reloads the macro text for the newly chosen key unless a modifier change is in progress.
    connect(m_key, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_busy)
            showMacro();
    });
    // textEdited fires only for user edits, not for setText in showMacro, so loading a macro never
    // writes it back.
    connect(m_macro, &QLineEdit::textEdited, this, [this](const QString& text) { m_options.setMacroText(text); });
    showMacro();
    return group;
}

QWidget* LiteOptionsPage::buildPrintGroup()
{
    auto* group = new QGroupBox(tr("Printing"), this);
    auto* layout = new QVBoxLayout(group);
    auto* single = Named(new QRadioButton(tr("Si&ngle card"), group), "singleCard");
    auto* fill = Named(new QRadioButton(tr("&Fill paper with cards"), group), "fillPaper");
    (m_options.singleCard ? single : fill)->setChecked(true);
    // Only the single-card button is connected. The two radios are exclusive in the group, so its
    // toggled signal also fires with false when fill is checked.
    connect(single, &QRadioButton::toggled, this, [this](bool on) { m_options.singleCard = on; });
    layout->addWidget(single);
    layout->addWidget(fill);

    auto* form = new QFormLayout;
    m_paperType = Named(new QComboBox(group), "paperType");
    m_paperType->addItems(printing::PaperTypes());
    // The stored paper type is used directly as the combo index, so PaperTypes() must follow the
    // same order.
    m_paperType->setCurrentIndex(m_options.paperType());
    m_position = Named(new QSpinBox(group), "position");
    form->addRow(tr("Paper t&ype:"), m_paperType);
    form->addRow(tr("Print p&osition:"), m_position);
    layout->addLayout(form);
    // Shows the initial range and value before the handlers below are connected.
    showPosition();
    // The options choose the type first, then the position range, value and enabled state are
    // reread, since they depend on it.
    connect(m_paperType, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_options.choosePaperType(index);
        showPosition();
    });
    connect(m_position, &QSpinBox::valueChanged, this, [this](int value) { m_options.setPosition(value); });

    auto* preview = Named(new QCheckBox(tr("Print pre&view"), group), "printPreview");
    preview->setChecked(m_options.preview);
    connect(preview, &QCheckBox::toggled, this, [this](bool on) { m_options.preview = on; });
    layout->addWidget(preview);
    auto* printer = Named(new QPushButton(tr("Se&lect printer..."), group), "selectPrinter");
    connect(printer, &QPushButton::clicked, this, &LiteOptionsPage::selectPrinter);
    layout->addWidget(printer, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return group;
}

void LiteOptionsPage::showMacro()
{
    // Ctrl wins if both are checked, though the exclusive handlers normally keep at most one
    // checked.
    const KeyModifier modifier = m_ctrl->isChecked() ? KeyModifier::Ctrl
                               : m_shift->isChecked() ? KeyModifier::Shift : KeyModifier::None;
    // Turns the zero-based combo index into the key number, e.g. index 0 becomes key 1 (F1).
    m_options.showMacro(m_key->currentIndex() + 1, modifier);
    m_macro->setText(m_options.macroText());
    // Focus moves to the text edit so the macro can be typed at once.
    m_macro->setFocus();
}

void LiteOptionsPage::showPosition()
{
    // Blocks valueChanged while the range and value are reset, so any clamping by setRange or
    // setValue doesn't write a position back into m_options.
    const QSignalBlocker block(m_position);
    m_position->setRange(1, m_options.maxPosition());
    m_position->setValue(m_options.position());
    m_position->setEnabled(m_options.positionEditable());
}

void LiteOptionsPage::selectPrinter()
{
    // Only a failure produces a message, shown with the program caption and an exclamation icon.
    auto chosen = printing::SelectPrinter(m_session.print(), m_printers);
    if (!chosen.ok())
        m_session.env().reporter.show(platform::Message{platform::ProgramCaption(), chosen.error(),
                                                        platform::Message::Icon::Exclamation});
}

} // namespace settings
