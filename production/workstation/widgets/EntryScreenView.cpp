/*
 * Builds the simple or the advanced data entry screen and keeps it in step with an EntryPresenter,
 * which holds the field texts and runs the commands. The constructor lays out the photo column,
 * the form and the preview, connects the presenter's change signals to the show methods, and uses
 * timers to run continueAfterPreview, fillFields and, on a busy simple screen, endStartup. Typed
 * edits go through fieldEdited into setFieldText. showFields writes presenter text back with
 * m_showing set, so those writes are not reported as edits. Multi-line fields show "\n" but hand
 * "\r\n" to the presenter.
 */
#include "workstation/widgets/EntryScreenView.h"

#include "capture/PictureClipboard.h"
#include "cardstore/CardRenderInput.h"
#include "carddb/Schema.h"
#include "printing/PrintSettings.h"
#include "ui/widgets/CardPreviewWidget.h"
#include "workstation/EntryTexts.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/PhotoFrameWidget.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace workstation {

namespace {

// Line breaks as the records keep them.
QString ToStored(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }
// Removes every '\r', so "a\r\nb" shows as "a\nb" and ToStored turns it back. A lone '\r' is
// dropped as well.
QString ToShown(QString text) { return text.remove(QLatin1Char('\r')); }

// "Please select the date": the date picked as "MM,DD,YYYY".
bool PickDate(QWidget* parent, QString& picked)
{
    // The dialog runs modally on the stack. On Cancel or close the function returns false and
    // leaves picked untouched.
    QDialog dialog(parent);
    dialog.setWindowTitle(DatePickerTitle());
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("calendar"));
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Activating a date in the calendar accepts the dialog at once, the same as pressing OK.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The month and day are zero-padded to two digits and the year has four, separated by commas.
    picked = calendar->selectedDate().toString(QStringLiteral("MM,dd,yyyy"));
    return true;
}

} // namespace

// The order of precedence is combo, then single line, then multi-line box. makeEditor sets exactly
// one of them, so after it runs the result is never null.
QWidget* EntryScreenView::FieldRow::editor() const
{
    if (choice)
        return choice;
    return line ? static_cast<QWidget*>(line) : static_cast<QWidget*>(lines);
}

EntryScreenView::EntryScreenView(EntryScreen screen, WorkstationSession& session, EntryServices services,
                                 QWidget* parent)
    : QWidget(parent), m_session(session), m_screen(screen)
{
    setObjectName(screen == EntryScreen::Simple ? QStringLiteral("simpleScreen") : QStringLiteral("advancedScreen"));
    // pickDate is replaced before the services move into the presenter. As a result, the
    // presenter's date prompts open the calendar dialog over this view.
    services.pickDate = [this](QString& picked) { return PickDate(this, picked); };
    // The presenter is a QObject child of this view and is deleted with it. It must exist before
    // buildPhotoColumn and buildForm run, because both connect to it.
    m_presenter = new EntryPresenter(session, std::move(services), screen, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(14);
    // The stretch factors are 0 for the photo column, 3 for the form and 2 for the preview, so
    // extra width is shared 3:2 between form and preview.
    outer->addWidget(buildPhotoColumn(), 0);
    outer->addWidget(buildForm(), 3);
    auto* previewBox = new QGroupBox(tr("Card preview"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_preview = new ui::CardPreviewWidget(previewBox);
    m_preview->setMinimumWidth(180);
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch(1);
    outer->addWidget(previewBox, 2);

    connect(m_presenter, &EntryPresenter::fieldsChanged, this, &EntryScreenView::showFields);
    connect(m_presenter, &EntryPresenter::focusRequested, this, &EntryScreenView::focusField);
    connect(m_presenter, &EntryPresenter::photoChanged, this, &EntryScreenView::showPhoto);
    connect(m_presenter, &EntryPresenter::cardChanged, this, &EntryScreenView::showPreview);
    connect(m_presenter, &EntryPresenter::commandsChanged, this, &EntryScreenView::commandsChanged);
    // Clipboard changes re-emit commandsChanged, because whether PastePicture is enabled depends
    // on the clipboard holding an image.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &EntryScreenView::commandsChanged);

    const cardstore::CardState& card = session.card();
    // The preview receives a card size and draw settings only when the card has a size. Otherwise
    // setCard is not called.
    if (card.cardSize)
        m_preview->setCard(QSizeF(card.cardSize->width, card.cardSize->height),
                           printing::ReadCardDrawSettings(session.env(), card,
                                                          printing::ReadPrintFlags(session.env().registry)));
    showPhoto();
    showPreview();
    // A zero-delay timer runs continueAfterPreview only once control returns to the event loop,
    // after the photo and preview above are in place.
    QTimer::singleShot(0, m_presenter, &EntryPresenter::continueAfterPreview);
    // The fields are filled FillDelayMs (250 ms) later, so the editors are empty until then.
    // Because the timer's context is this view, it does not fire after the view is destroyed.
    QTimer::singleShot(FillDelayMs, this, [this] { m_presenter->fillFields(); });
    if (m_screen == EntryScreen::Simple && session.startupBusy())
        QTimer::singleShot(StartupDelayMs, this, [&session] { session.endStartup(); });
}

EntryScreenView::~EntryScreenView() = default;

QWidget* EntryScreenView::buildPhotoColumn()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_photo = new PhotoFrameWidget(column);
    m_photo->setFixedWidth(160);
    m_photo->setMinimumHeight(200);
    layout->addWidget(m_photo);
    connect(m_photo, &PhotoFrameWidget::cropDragged, m_presenter, &EntryPresenter::moveCrop);

    const cardstore::CardState& card = m_session.card();
    // The A and B buttons exist only when the card has exactly two photo objects; otherwise
    // m_cameraA and m_cameraB stay null.
    if (card.photoObjects() == 2) {
        const auto addChoice = [&](int slot, QPushButton*& button) {
            auto* row = new QHBoxLayout;
            button = new QPushButton(slot == 1 ? tr("A") : tr("B"), column);
            button->setObjectName(slot == 1 ? QStringLiteral("cameraA") : QStringLiteral("cameraB"));
            button->setCheckable(true);
            // Auto-exclusive checkable buttons sharing the column as parent behave as a pair, so
            // checking one unchecks the other.
            button->setAutoExclusive(true);
            button->setChecked(card.currentPhotoSlot == slot);
            button->setFixedWidth(32);
            button->setToolTip(tr("Take the next picture for this photo"));
            // Slots are numbered 1 and 2 here, while photoSlots is indexed from 0, hence slot - 1.
            auto* name = new QLabel(card.photoSlots[static_cast<size_t>(slot - 1)].caption, column);
            row->addWidget(button);
            row->addWidget(name, 1);
            layout->addLayout(row);
            connect(button, &QPushButton::clicked, this, [this, slot] { m_presenter->selectPhotoSlot(slot); });
        };
        addChoice(1, m_cameraA);
        addChoice(2, m_cameraB);
    }
    layout->addStretch(1);
    return column;
}

QWidget* EntryScreenView::buildForm()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* serialRow = new QHBoxLayout;
    auto* serialCaption = new QLabel(tr("Serial #"), box);
    m_serial = new QLineEdit(box);
    m_serial->setObjectName(QStringLiteral("serial"));
    m_serial->setMaxLength(15);
    // The box is as wide as nine zeros plus 16 px, although it accepts up to 15 characters, which
    // scroll.
    m_serial->setFixedWidth(m_serial->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    m_serial->setReadOnly(m_screen == EntryScreen::Simple);
    serialCaption->setBuddy(m_serial);
    serialRow->addWidget(serialCaption);
    serialRow->addWidget(m_serial);
    serialRow->addStretch(1);
    if (m_screen == EntryScreen::Advanced) {
        m_searchFirst = new QPushButton(tr("Search for first"), box);
        m_searchFirst->setObjectName(QStringLiteral("searchFirst"));
        m_searchFirst->setToolTip(tr("Find the first card whose field starts with the first text typed"));
        m_searchNext = new QPushButton(tr(">>"), box);
        m_searchNext->setObjectName(QStringLiteral("searchNext"));
        m_searchNext->setToolTip(tr("Next match"));
        // The button starts disabled; showFields enables it when canSearchNext allows.
        m_searchNext->setEnabled(false);
        serialRow->addWidget(m_searchFirst);
        serialRow->addWidget(m_searchNext);
        connect(m_searchFirst, &QPushButton::clicked, m_presenter, &EntryPresenter::searchFirst);
        connect(m_searchNext, &QPushButton::clicked, m_presenter, &EntryPresenter::searchNext);
        // textEdited fires only for typing, not for the setText in showFields, so shown serials do
        // not echo back to the presenter.
        connect(m_serial, &QLineEdit::textEdited, m_presenter, &EntryPresenter::setSerialText);
    }
    layout->addLayout(serialRow);

    auto* scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* fields = new QWidget(scroll);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 4, 4, 4);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(6);
    // An editor is created for each of the ShownSlots slots once. buildFields then hides the rows
    // past slotCount, so the slot count can change without rebuilding the form.
    m_fields.resize(ShownSlots);
    const cardstore::CardState& card = m_session.card();
    // Only the advanced screen gets chip choices; the simple screen passes an empty list, so it
    // never shows a combo.
    const auto chip = m_screen == EntryScreen::Advanced ? ChipChoices(card, card) : std::vector<ChipChoice>{};
    for (int slot = 0; slot < ShownSlots; ++slot) {
        FieldRow& row = m_fields[static_cast<size_t>(slot)];
        row.caption = new QLabel(fields);
        QWidget* editor = makeEditor(row, slot, chip, fields);
        const bool multi = row.lines != nullptr;
        row.caption->setBuddy(editor);
        // Multi-line captions align with the top of their three-line box; the other captions are
        // centred vertically.
        grid->addWidget(row.caption, slot, 0, multi ? Qt::AlignTop | Qt::AlignRight : Qt::AlignVCenter | Qt::AlignRight);
        grid->addWidget(editor, slot, 1);
    }
    // The stretch row after the last field keeps the fields packed at the top.
    grid->setRowStretch(ShownSlots, 1);
    scroll->setWidget(fields);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_next = new QPushButton(tr("Next"), box);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setDefault(true);
    m_next->setToolTip(tr("The next field (Enter)"));
    connect(m_next, &QPushButton::clicked, this, &EntryScreenView::nextClicked);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);
    // Needs m_fields to be filled and m_presenter to be set, which is why it runs last.
    buildFields();
    return box;
}

QWidget* EntryScreenView::makeEditor(FieldRow& row, int slot, const std::vector<ChipChoice>& chip, QWidget* parent)
{
    const cardstore::CardState& card = m_session.card();
    QWidget* editor = nullptr;
    // A slot with a chip choice gets a combo even when the card marks it multi-line, because this
    // branch is checked first.
    const auto choice = std::find_if(chip.begin(), chip.end(), [slot](const ChipChoice& c) { return c.slot == slot; });
    if (choice != chip.end()) {
        // The names of the chip list; a name not in it may be typed.
        row.choice = new QComboBox(parent);
        row.choice->setEditable(true);
        // With NoInsert, a typed name is kept as the text but is not added to the list.
        row.choice->setInsertPolicy(QComboBox::NoInsert);
        for (const cardstore::ChipListEntry& entry : *choice->entries)
            row.choice->addItem(entry.name);
        // The limit applies to typed text only; names already added from the list are not
        // shortened.
        row.choice->lineEdit()->setMaxLength(FieldLimit(card, slot));
        // Index -1 starts the combo with no name selected.
        row.choice->setCurrentIndex(-1);
        connect(row.choice, &QComboBox::currentTextChanged, this, [this, slot] { fieldEdited(slot); });
        connect(row.choice->lineEdit(), &QLineEdit::returnPressed, this, &EntryScreenView::nextClicked);
        editor = row.choice;
    } else if (card.fields.multiLine[static_cast<size_t>(slot)] != 0) {
        row.lines = new QPlainTextEdit(parent);
        row.lines->setTabChangesFocus(true);
        // The height fits three lines plus 12 px. A QPlainTextEdit has no length limit of its own,
        // so fieldEdited enforces it.
        row.lines->setFixedHeight(row.lines->fontMetrics().lineSpacing() * 3 + 12);
        connect(row.lines, &QPlainTextEdit::textChanged, this, [this, slot] { fieldEdited(slot); });
        editor = row.lines;
    } else {
        row.line = new QLineEdit(parent);
        row.line->setMaxLength(FieldLimit(card, slot));
        connect(row.line, &QLineEdit::textChanged, this, [this, slot] { fieldEdited(slot); });
        connect(row.line, &QLineEdit::returnPressed, this, &EntryScreenView::nextClicked);
        editor = row.line;
    }
    editor->setObjectName(QStringLiteral("field%1").arg(slot));
    // The filter reports focus entering each editor; eventFilter maps the editor back to its slot.
    editor->installEventFilter(this);
    return editor;
}

void EntryScreenView::buildFields()
{
    const cardstore::CardState& card = m_session.card();
    const int count = m_presenter->slotCount();
    for (int slot = 0; slot < ShownSlots; ++slot) {
        const FieldRow& row = m_fields[static_cast<size_t>(slot)];
        const bool shown = slot < count;
        // Captions and tooltips are set for every slot, hidden or not.
        row.caption->setText(SlotCaption(card, slot));
        row.caption->setVisible(shown);
        row.editor()->setVisible(shown);
        row.editor()->setToolTip(IsKeySlot(card, slot) ? tr("Must be filled in before saving or printing") : QString());
    }
}

bool EntryScreenView::eventFilter(QObject* watched, QEvent* event)
{
    // Focus entering any editor tells the presenter its slot. The event is then passed on to the
    // base class rather than consumed.
    if (event->type() == QEvent::FocusIn)
        for (int slot = 0; slot < ShownSlots; ++slot)
            if (m_fields[static_cast<size_t>(slot)].editor() == watched)
                m_presenter->focusSlot(slot);
    return QWidget::eventFilter(watched, event);
}

void EntryScreenView::showFields()
{
    // While this flag is set, fieldEdited ignores the textChanged signals raised by the setters
    // below.
    m_showing = true;
    for (int slot = 0; slot < m_presenter->slotCount(); ++slot) {
        const FieldRow& row = m_fields[static_cast<size_t>(slot)];
        const QString& text = m_presenter->fieldText(slot);
        // An editor is written only when its text differs, so an unchanged field keeps its cursor.
        // Only slots below slotCount are visited.
        if (row.choice && row.choice->currentText() != text) {
            // The match is case-insensitive and exact. When no name matches, the index becomes -1
            // and the text goes into the edit line, so a typed name not in the list survives.
            const int index = row.choice->findText(text, Qt::MatchFixedString);
            row.choice->setCurrentIndex(index);
            if (index < 0)
                row.choice->setEditText(text);
        } else if (row.line && row.line->text() != text) {
            row.line->setText(text);
        } else if (row.lines && ToStored(row.lines->toPlainText()) != text) {
            row.lines->setPlainText(ToShown(text));
        }
    }
    m_serial->setText(m_presenter->serialText());
    if (m_searchNext)
        m_searchNext->setEnabled(m_presenter->canSearchNext());
    m_showing = false;
}

void EntryScreenView::fieldEdited(int slot)
{
    if (m_showing)
        return;
    const FieldRow& row = m_fields[static_cast<size_t>(slot)];
    // The multi-line box's text is converted to the stored "\r\n" form before it is checked and
    // passed on.
    QString text = row.choice ? row.choice->currentText()
                   : row.line ? row.line->text()
                              : ToStored(row.lines->toPlainText());
    if (row.lines) {
        const int limit = FieldLimit(m_session.card(), slot);
        // The limit counts stored characters, so each line break counts as 2. For example, with a
        // limit of 10, "abcde\nefgh" is stored as 11 characters and cut to "abcde\r\nefg".
        if (text.size() > limit) {
            text.truncate(limit);
            // The box is rewritten with m_showing set, so this setPlainText does not re-enter
            // fieldEdited. The cursor is then moved back to the end.
            m_showing = true;
            row.lines->setPlainText(ToShown(text));
            row.lines->moveCursor(QTextCursor::End);
            m_showing = false;
        }
    }
    // m_macro tells the presenter whether the edit came from a function-key macro inserted by
    // functionKey.
    m_presenter->setFieldText(slot, text, m_macro);
}

void EntryScreenView::nextClicked()
{
    // The presenter decides what "Next" does. For LineBreak, a newline goes into the current
    // slot's box, but only if that slot is multi-line; the insertion then reaches fieldEdited
    // through textChanged.
    if (m_presenter->nextField() == NextFieldAction::LineBreak) {
        if (QPlainTextEdit* lines = m_fields[static_cast<size_t>(m_presenter->currentSlot())].lines)
            lines->insertPlainText(QStringLiteral("\n"));
    }
}

void EntryScreenView::focusField(int slot)
{
    // Slots outside 0..slotCount-1, such as -1, are ignored.
    if (slot >= 0 && slot < m_presenter->slotCount())
        m_fields[static_cast<size_t>(slot)].editor()->setFocus(Qt::OtherFocusReason);
}

void EntryScreenView::showPhoto()
{
    cardstore::PhotoSlot* photo = m_session.card().currentPhoto();
    // A picture is shown only when there is a current photo slot and the presenter reports a
    // photo; otherwise the frame is cleared.
    if (photo && m_presenter->hasPhoto())
        m_photo->setPicture(photo->image.image(), photo->crop);
    else
        m_photo->setPicture({}, {});
    // The frame is visible when the card has a photo or a nonzero photo count.
    m_photo->setVisible(m_session.card().hasPhoto || m_session.card().photoCount > 0);
}

void EntryScreenView::showPreview() { m_preview->setInput(cardstore::CardRenderInput(m_session.card())); }

bool EntryScreenView::handles(Command command) const
{
    return m_presenter->handles(command);
}

bool EntryScreenView::enabled(Command command) const
{
    // The command needs both the presenter's consent and an image on the clipboard. The
    // clipboard's dataChanged connection keeps this state current for the toolbar.
    if (command == Command::PastePicture) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return m_presenter->canRun(command) && data && data->hasImage();
    }
    return m_presenter->canRun(command);
}

void EntryScreenView::run(Command command)
{
    // Copying and pasting pictures touch the clipboard, so they are handled here; every other
    // command goes to the presenter.
    switch (command) {
    case Command::CopyPicture: copyPicture(); return;
    case Command::PastePicture: pastePicture(); return;
    default: m_presenter->run(command); return;
    }
}

void EntryScreenView::copyPicture()
{
    if (const cardstore::PhotoSlot* photo = m_session.card().currentPhoto(); photo && m_presenter->hasPhoto())
        (void)capture::CopyPictureToClipboard(*photo, *QGuiApplication::clipboard());
}

void EntryScreenView::pastePicture()
{
    const QImage picture = QGuiApplication::clipboard()->image();
    // A clipboard without an image yields a null QImage, and nothing happens.
    if (!picture.isNull())
        m_presenter->pastePicture(picture);
}

void EntryScreenView::refresh()
{
    // Captions and visibility are reapplied first so that fillFields writes into the right rows.
    buildFields();
    m_presenter->fillFields();
    showPhoto();
}

void EntryScreenView::functionKey(int key, int modifierCode)
{
    const QString text = m_presenter->functionKeyText(key, modifierCode);
    // An empty macro text inserts nothing, and m_macro is left unchanged.
    if (text.isEmpty())
        return;
    QWidget* focused = QApplication::focusWidget();
    // The insert triggers textChanged and so fieldEdited synchronously. m_macro is therefore set
    // only around the insert and reaches setFieldText as true.
    m_macro = true;
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        line->insert(text);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(focused))
        lines->insertPlainText(text);
    m_macro = false;
}

} // namespace workstation
