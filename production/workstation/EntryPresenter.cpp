/*
 * Runs the commands of the simple and advanced data entry screens over the session's card state.
 * Typed texts are kept in m_typed and reach the card's field values on each change or at commit;
 * on the advanced screen, commit also checks the serial field. Saving, printing, searching and
 * batch steps then act on the card through the card store and print helpers. BusyScope and m_busy
 * keep a command from starting while another runs, and a running chip encoder blocks every command
 * until its finished reply. Signals tell the window when the fields, the drawn card, the photo,
 * the focus or the command states change.
 */
#include "workstation/EntryPresenter.h"

#include "capture/PhotoCapture.h"
#include "cardstore/CardRenderInput.h"
#include "cardstore/RecordStore.h"
#include "printing/CardPrinting.h"
#include "printing/PrintSettings.h"
#include "render/encoding/CardValidity.h"
#include "render/encoding/ChipEncoder.h"
#include "render/formats/DateText.h"
#include "workstation/EntryTexts.h"
#include "workstation/SessionPrinting.h"
#include "workstation/WorkstationSession.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace workstation {

using Icon = platform::Message::Icon;
using Answer = platform::Message::Answer;
using Buttons = platform::Message::Buttons;

// Commands ignore re-entry while one runs.
class EntryPresenter::BusyScope {
public:
    // Only the scope that found the presenter idle clears m_busy again, so a nested scope leaves
    // the outer command marked as running.
    explicit BusyScope(EntryPresenter& p) : m_p(p), m_entered(!p.m_busy) { p.m_busy = true; }
    ~BusyScope()
    {
        if (m_entered)
            m_p.m_busy = false;
    }
    bool entered() const { return m_entered; }

private:
    EntryPresenter& m_p;
    bool m_entered;
};

EntryPresenter::EntryPresenter(WorkstationSession& session, EntryServices services, EntryScreen screen,
                               QObject* parent)
    : QObject(parent), m_session(session), m_services(std::move(services)), m_screen(screen)
{
    cardstore::CardState& card = m_session.card();
    if (m_screen == EntryScreen::Advanced) {
        // An advanced screen opened on a started card without a serial begins a new record at
        // once.
        if (card.currentSerial < 1 && card.isStarted()) {
            card.loadedRecord = -1;
            (void)cardstore::NewRecord(card, m_session.env());   // shows its own message
        }
        // A card handed over by a batch counts as saved.
        card.cardSaved = m_session.entry().batch.active();
    }
    fillFields();
}

EntryPresenter::~EntryPresenter() = default;

int EntryPresenter::slotCount() const { return SlotCount(m_session.card()); }

void EntryPresenter::report(const QString& text, Icon icon)
{
    m_services.reporter.show(platform::Message{platform::InternalCaption(), text, icon});
}

Answer EntryPresenter::ask(const QString& text, Buttons buttons, Answer defaultAnswer)
{
    return m_services.reporter.show(
        platform::Message{platform::InternalCaption(), text, Icon::Question, buttons, defaultAnswer});
}

bool EntryPresenter::ready() const
{
    // Commands wait while a chip encoder runs; the simple screen also waits while the session is
    // starting up.
    return !m_busy && !m_encoder && !(m_screen == EntryScreen::Simple && m_session.startupBusy());
}

void EntryPresenter::markUnsaved()
{
    m_session.card().cardSaved = false;
    m_session.setUnsavedChanges(true);
}

void EntryPresenter::fillFields()
{
    m_filling = true;
    const cardstore::CardState& card = m_session.card();
    // Slots beyond the card's count are emptied, so no text from a previous card remains.
    for (int slot = 0; slot < ShownSlots; ++slot)
        m_typed[static_cast<size_t>(slot)] = slot < slotCount() ? card.fields.values[static_cast<size_t>(slot)] : QString();
    m_serialText = SerialFieldText(card.currentSerial);
    m_filling = false;
    // The screen's unsaved marker follows the card's saved flag; filling the form does not change
    // it.
    m_session.setUnsavedChanges(!card.cardSaved);
    emit fieldsChanged();
    emit cardChanged();
}

void EntryPresenter::setFieldText(int slot, const QString& text, bool fromMacro)
{
    // Changes arriving while fillFields copies values are ignored, as are slots outside the card.
    if (slot < 0 || slot >= slotCount() || m_filling)
        return;
    QString& typed = m_typed[static_cast<size_t>(slot)];
    // Repeating the current text marks nothing unsaved.
    if (typed == text)
        return;
    typed = text;
    // The drawn card follows the form at once.
    m_session.card().fields.values[static_cast<size_t>(slot)] = text;
    markUnsaved();
    emit cardChanged();
    // Slot 0 and slots flagged as feeding the date open the date picker on a typed change; macro
    // input, a picker already open, or no picker service skip it.
    const bool dateSlot = slot == 0 || (m_session.card().fields.flags[static_cast<size_t>(slot)] & KeyFlag::FeedsDate) != 0;
    if (fromMacro || !dateSlot || m_pickerOpen || !m_services.pickDate)
        return;
    m_pickerOpen = true;
    QString picked;
    if (m_services.pickDate(picked)) {
        // The picked date arrives in stored form and replaces the typed text in the regional
        // display form.
        typed = render::StoredToDisplay(picked, m_session.env().regional.countryCode);
        m_session.card().fields.values[static_cast<size_t>(slot)] = typed;
        emit fieldsChanged();
        emit cardChanged();
    }
    m_pickerOpen = false;
}

bool EntryPresenter::commit()
{
    cardstore::CardState& card = m_session.card();
    bool inRange = true;
    if (m_screen == EntryScreen::Advanced) {
        // The serial must leave room for one more increment: with an increment of 5 the largest
        // accepted is MaxSerial − 5, and an increment of 0 or less counts as 1.
        const long long limit = cardstore::MaxSerial - std::max(1LL, static_cast<long long>(card.serial.inc));
        bool ok = false;
        // Only the first 15 characters are read; text that is not a number is refused like an
        // out-of-range value.
        const long long n = m_serialText.left(15).trimmed().toLongLong(&ok);
        if (!ok || n < 1 || n > limit) {
            report(SerialTooLargeText(), Icon::Stop);
            inRange = false;
        } else {
            card.currentSerial = n;
        }
        // The field shows the card's serial again: the new one, or after a refusal the one kept.
        m_serialText = SerialFieldText(card.currentSerial);
    }
    for (int slot = 0; slot < slotCount(); ++slot)
        card.fields.values[static_cast<size_t>(slot)] = m_typed[static_cast<size_t>(slot)];
    // The typed texts reach the card even when the serial was refused; only the refresh and the
    // false result tell the caller.
    if (!inRange)
        emit fieldsChanged();
    return inRange;
}

NextFieldAction EntryPresenter::nextField()
{
    const cardstore::CardState& card = m_session.card();
    // In a multi-line field the key adds a line break instead of moving on.
    if (m_currentSlot >= 0 && m_currentSlot < ShownSlots && card.fields.multiLine[static_cast<size_t>(m_currentSlot)])
        return NextFieldAction::LineBreak;
    // Focus cycles through the slots: with three slots, slot 2 moves back to 0.
    m_currentSlot = m_currentSlot + 1 < slotCount() ? m_currentSlot + 1 : 0;
    emit focusRequested(m_currentSlot);
    return NextFieldAction::MoveFocus;
}

QString EntryPresenter::functionKeyText(int key, int modifierCode) const
{
    if (key >= 1 && key <= 9) {
        // Modifier code 16 selects the Shift set, 17 the Ctrl set and anything else the plain set;
        // keys 1 to 9 give the stored function key texts.
        const settings::KeyModifier modifier = modifierCode == 16 ? settings::KeyModifier::Shift
                                               : modifierCode == 17 ? settings::KeyModifier::Ctrl
                                                                    : settings::KeyModifier::None;
        return const_cast<WorkstationSession&>(m_session).functionKeys().text(modifier, key);
    }
    // Key 11 inserts today's date in the regional form and key 12 the time; other keys give
    // nothing.
    if (key == 11)
        return render::TodayText(m_session.env().regional.countryCode);
    if (key == 12)
        return render::TimeText();
    return {};
}

bool EntryPresenter::checkKeyFields(KeyCheck check)
{
    const cardstore::CardState& card = m_session.card();
    for (int slot = 0; slot < slotCount(); ++slot) {
        // The first empty key field stops the check with one message naming the command.
        if (IsKeySlot(card, slot) && card.fields.values[static_cast<size_t>(slot)].isEmpty()) {
            report(KeyFieldsText(check), Icon::Information);
            return false;
        }
    }
    return true;
}

bool EntryPresenter::checkValidity()
{
    return render::CardValidity::Read(m_session.env()).check(m_session.card(), m_services.reporter);
}

bool EntryPresenter::saveRecord()
{
    cardstore::CardState& card = m_session.card();
    // Serial 0 means there is no record yet, so the card is added; otherwise its record is saved
    // in place.
    const platform::Status saved = card.currentSerial == 0 ? cardstore::AddRecord(card, m_session.env())
                                                           : cardstore::SaveRecord(card, m_session.env());
    if (!saved) {
        // Errors the store has already shown are not reported twice.
        if (!saved.shown())
            report(saved.error(), Icon::Exclamation);
        markUnsaved();
        return false;
    }
    card.cardSaved = true;
    // The saved serial becomes the loaded record, so later saves update it.
    card.loadedRecord = card.currentSerial;
    m_session.setUnsavedChanges(false);
    return true;
}

void EntryPresenter::afterSave()
{
    if (m_screen == EntryScreen::Simple) {
        // On the simple screen a saved card either leads to the batch's next record or is marked
        // finished, so the next picture starts a fresh card.
        if (m_session.entry().batch.active())
            nextInBatch();
        else
            m_cardFinished = true;
    }
    emit cardChanged();
}

bool EntryPresenter::saveCard()
{
    BusyScope busy(*this);
    if (!busy.entered())
        return false;
    // Only the simple screen waits for a scan in progress before saving.
    if (m_screen == EntryScreen::Simple && scannerBusy()) {
        report(PhotoStillProcessingText(), Icon::Information);
        return false;
    }
    // commit must come first: it puts the typed texts into the card that the validity and key
    // checks read.
    if (!commit() || !checkValidity() || !checkKeyFields(KeyCheck::Save))
        return false;
    if (!saveRecord())
        return false;
    m_serialText = SerialFieldText(m_session.card().currentSerial);
    emit fieldsChanged();
    afterSave();
    return true;
}

PrintOutcome EntryPresenter::printOrPreview()
{
    // A bureau setting or an already chosen printer is enough; otherwise EnsurePrinter is asked
    // for one, and a refusal stops the command.
    const bool printerReady = m_session.settings().bureau() != 0 || m_session.print().printer
                              || printing::EnsurePrinter(m_session.print(), m_services.printers);
    if (!printerReady)
        return PrintOutcome::Stopped;
    if (m_session.settings().preview()) {
        // The simple screen finishes the card when it comes back.
        m_session.entry().continueAfterPreview = m_screen == EntryScreen::Simple;
        if (m_services.frameRequest)
            m_services.frameRequest(Command::PhotoPreview);
        return PrintOutcome::Previewed;
    }
    return printCard();
}

bool EntryPresenter::saveAndPrint()
{
    BusyScope busy(*this);
    if (!busy.entered())
        return false;
    if (scannerBusy()) {
        report(PhotoStillProcessingText(), Icon::Information);
        return false;
    }
    if (!commit() || !checkValidity() || !checkKeyFields(KeyCheck::SaveAndPrint))
        return false;
    emit commandsChanged();
    cardstore::CardState& card = m_session.card();
    if (card.currentSerial == 0)
        (void)cardstore::ReserveSerial(card, m_session.env());   // shows its own message
    const bool saved = saveRecord();
    // Without a printer, or while the preview is shown, the card stays as it
    // is; the preview's end finishes it.
    bool finish = saved;
    if (!saved) {
        report(FileProblemText(), Icon::None);
    } else {
        const PrintOutcome outcome = printOrPreview();
        // A preview or a stop leaves the card unfinished; an encoding outcome finishes it later,
        // when the encoder's reply runs afterSave.
        finish = outcome == PrintOutcome::Printed || outcome == PrintOutcome::Failed;
        m_finishAfterEncoding = outcome == PrintOutcome::Encoding;
    }
    m_serialText = SerialFieldText(card.currentSerial);
    emit fieldsChanged();
    if (finish)
        afterSave();
    emit commandsChanged();
    return saved;
}

bool EntryPresenter::printCurrentCard()
{
    BusyScope busy(*this);
    if (!busy.entered())
        return false;
    if (!commit() || !checkValidity() || !checkKeyFields(KeyCheck::Print))
        return false;
    // Printing here does not save the card and leaves the screen's card as it is.
    return printOrPreview() != PrintOutcome::Stopped;
}

void EntryPresenter::continueAfterPreview()
{
    EntryData& entry = m_session.entry();
    if (!entry.continueAfterPreview)
        return;
    // Set by printOrPreview for the simple screen; the flag is cleared first, so a second call
    // does nothing.
    entry.continueAfterPreview = false;
    if (m_screen == EntryScreen::Simple)
        afterSave();
}

PrintOutcome EntryPresenter::printCard()
{
    const bool chip = m_session.card().chip.present;
    // On the advanced screen, printing a chip card marks its chip as not yet encoded, which blocks
    // Print, Save, Text and Database until Encode smart card succeeds.
    if (chip && m_screen == EntryScreen::Advanced)
        setChipEncoded(false);
    if (chip && m_screen == EntryScreen::Simple) {
        switch (m_session.chipEncoderKind()) {
        // Encoder kind 1 runs the Absec encoder and prints on its reply, kind 2 runs the Mifare
        // encoder before printing, and any other kind prints directly.
        case 1:
            // The card prints once the encoder has written the chip; the
            // window stays responsive meanwhile.
            return startAbsec([this](bool done) {
                       if (done)
                           (void)PrintSessionCard(m_session, m_services.printers, m_services.reporter);
                       // saveAndPrint sets m_finishAfterEncoding when this path returns Encoding;
                       // exchange clears it, so afterSave runs once.
                       if (std::exchange(m_finishAfterEncoding, false))
                           afterSave();
                   })
                       ? PrintOutcome::Encoding
                       : PrintOutcome::Failed;
        case 2: (void)render::RunMifareEncoder(m_session.card().currentSerial, m_session.env().registry); break;
        default: break;
        }
    }
    return PrintSessionCard(m_session, m_services.printers, m_services.reporter) ? PrintOutcome::Printed
                                                                                 : PrintOutcome::Failed;
}

bool EntryPresenter::startAbsec(std::function<void(bool done)> then)
{
    const cardstore::CardState& card = m_session.card();
    auto run = render::RunAbsecEncoder(card.chip, card, m_session.env().registry, card.currentSerial);
    if (!run) {
        // m_encoderResult is -1 for failed or missing, 0 while running and 1 when done.
        m_encoderResult = -1;
        report(render::AbsecMissingText(), Icon::Stop);
        return false;
    }
    // The reply ends the command; commands wait for it (ready()).
    m_encoderResult = 0;
    m_encoder = std::move(run.value());
    connect(m_encoder.get(), &render::AbsecEncoderRun::finished, this, [this, then = std::move(then)](bool done) {
        m_encoderResult = done ? 1 : -1;
        // Ownership is released and the run is deleted from the event loop, so it is not destroyed
        // while still emitting finished; m_encoder becomes null, which unblocks the commands.
        m_encoder.release()->deleteLater();
        then(done);
        emit commandsChanged();
    });
    emit commandsChanged();
    return true;
}

void EntryPresenter::setChipEncoded(bool on)
{
    if (m_chipEncoded == on)
        return;
    m_chipEncoded = on;
    emit commandsChanged();
}

void EntryPresenter::encodeChip()
{
    cardstore::CardState& card = m_session.card();
    if (!card.chip.present || m_encoder)
        return;
    const int kind = m_session.chipEncoderKind();
    if (kind == 1) {
        (void)startAbsec([this](bool done) {
            if (done)
                setChipEncoded(true);
        });
        return;
    }
    if (kind == 2)
        (void)render::RunMifareEncoder(card.currentSerial, m_session.env().registry);
    // Kind 2 and any other kind mark the chip encoded without waiting for a result.
    setChipEncoded(true);
}

void EntryPresenter::text()
{
    BusyScope busy(*this);
    if (!busy.entered())
        return;
    // On the advanced screen commit also checks the serial and the card becomes unsaved; the
    // simple screen only copies the texts.
    if (m_screen == EntryScreen::Advanced) {
        commit();
        markUnsaved();
    } else {
        for (int slot = 0; slot < slotCount(); ++slot)
            m_session.card().fields.values[static_cast<size_t>(slot)] = m_typed[static_cast<size_t>(slot)];
    }
    fillFields();
    // Focus goes to slot 1, or to slot 0 when the card has a single slot.
    m_currentSlot = std::min(1, slotCount() - 1);
    emit focusRequested(m_currentSlot);
}

void EntryPresenter::startNewRecord()
{
    cardstore::CardState& card = m_session.card();
    card.loadedRecord = -1;
    (void)cardstore::NewRecord(card, m_session.env());   // shows its own message
}

void EntryPresenter::clearCard()
{
    cardstore::CardState& card = m_session.card();
    card.loadedRecord = -1;
    (void)cardstore::ClearCard(card, m_session.env());   // shows its own message
    m_session.entry().cardEmpty = true;
    card.cardSaved = false;
    emit photoChanged();
}

void EntryPresenter::newCard()
{
    BusyScope busy(*this);
    if (!busy.entered())
        return;
    cardstore::CardState& card = m_session.card();
    if (card.chip.present) {
        // The answer to the unencoded-chip question is not used: the chip is marked encoded either
        // way and the command goes on.
        if (!m_chipEncoded)
            (void)ask(ChipNotEncodedText(), Buttons::YesNo, Answer::No);
        setChipEncoded(true);
    }
    if (!card.cardSaved) {
        const Answer answer = ask(NotSavedQuestionText(), Buttons::YesNoCancel, Answer::Yes);
        if (answer == Answer::Cancel)
            return;
        if (answer == Answer::Yes) {
            // m_busy is lowered so that saveCard's own BusyScope can enter, then raised again for
            // the rest of this command.
            m_busy = false;
            const bool saved = saveCard();
            m_busy = true;
            if (!saved)
                return;
        }
    }
    if (m_session.entry().batch.active()) {
        m_busy = false;
        nextInBatch();
        m_busy = true;
    } else {
        clearCard();
        fillFields();
    }
    m_currentSlot = std::min(1, slotCount() - 1);
    emit focusRequested(m_currentSlot);
}

void EntryPresenter::bin()
{
    BusyScope busy(*this);
    if (!busy.entered())
        return;
    if (ask(DiscardQuestionText(), Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    clearCard();
    // The discarded card is no longer finished, so the next picture does not clear the card again.
    m_cardFinished = false;
    fillFields();
    if (m_session.entry().batch.active()) {
        m_busy = false;
        nextInBatch();
        m_busy = true;
    }
}

bool EntryPresenter::scannerBusy() const { return m_services.scanner && m_services.scanner->busy(); }

bool EntryPresenter::runSearch()
{
    cardstore::CardState& card = m_session.card();
    if (!card.records)
        return false;
    cardstore::RecordQuery query;
    // Slot k is stored one column further on, as FieldLimit also counts.
    query.column = m_searchSlot + 1;
    // The trailing "*" makes this a starts-with search.
    query.text = m_searchText + QLatin1Char('*');
    // Two rows are asked for: the first is loaded, and a second only shows that Search next has
    // more to find.
    query.limit = 2;
    // The search continues after the last serial shown; 0 starts from the beginning.
    query.after = m_lastMatch;
    auto found = card.records->FindRecords(query);
    if (!found) {
        report(found.error(), Icon::Exclamation);
        return false;
    }
    const auto& rows = found.value();
    if (!rows.empty()) {
        const long long serial = rows.front().serial;
        card.currentSerial = serial;
        // A record that fails to load still becomes the current serial and search position, but
        // the card's saved and loaded state is kept.
        if (cardstore::LoadRecord(card, m_session.env(), rows.front(), serial, true).ok()) {
            card.loadedRecord = serial;
            card.cardSaved = true;
            m_session.entry().cardEmpty = false;
        }
        m_lastMatch = serial;
        fillFields();
        emit photoChanged();
    }
    // With no match the card stays as it was and Search next is turned off.
    m_searchNextEnabled = rows.size() > 1;
    emit commandsChanged();
    return !rows.empty();
}

void EntryPresenter::searchFirst()
{
    BusyScope busy(*this);
    if (!busy.entered() || !commit())
        return;
    m_searchText.clear();
    m_searchSlot = -1;
    // The search uses the first non-empty slot from slot 1 on; the date in slot 0 is never
    // searched, and with no text nothing happens.
    for (int slot = 1; slot < slotCount(); ++slot) {
        const QString& typed = m_typed[static_cast<size_t>(slot)];
        if (!typed.isEmpty()) {
            // The store's search treats an apostrophe as any one character and
            // binds the text as a parameter.
            m_searchText = typed.left(ShortFieldLimit);
            m_searchSlot = slot;
            break;
        }
    }
    if (m_searchSlot < 0)
        return;
    m_lastMatch = 0;
    runSearch();
}

void EntryPresenter::searchNext()
{
    BusyScope busy(*this);
    if (!busy.entered() || m_searchSlot < 0 || !m_searchNextEnabled || !commit())
        return;
    runSearch();
}

bool EntryPresenter::hasPhoto() const
{
    const cardstore::PhotoSlot* photo = const_cast<WorkstationSession&>(m_session).card().currentPhoto();
    // A black picture counts as no photo, so Copy picture stays off for it.
    return photo && !photo->image.isNull() && !capture::IsPhotoBlack(const_cast<WorkstationSession&>(m_session).captureEnv());
}

QImage EntryPresenter::currentPicture() const
{
    const cardstore::PhotoSlot* photo = const_cast<WorkstationSession&>(m_session).card().currentPhoto();
    return photo ? photo->image.image() : QImage();
}

void EntryPresenter::afterPhoto()
{
    cardstore::CardState& card = m_session.card();
    // Outside a batch, a picture taken over a loaded record starts a new record with a fresh
    // serial.
    if (!m_session.entry().batch.active() && card.loadedRecord != -1) {
        // A new holder: the picture starts a new record with the typed texts kept.
        card.loadedRecord = -1;
        (void)cardstore::ReserveSerial(card, m_session.env());   // shows its own message
        m_serialText = SerialFieldText(card.currentSerial);
    }
    m_session.entry().cardEmpty = false;
    // Slot 2 is photo B; any other slot is photo A.
    if (card.currentPhotoSlot == 2)
        card.photoBEmpty = false;
    else
        card.photoAEmpty = false;
    markUnsaved();
    emit photoChanged();
    emit cardChanged();
    emit commandsChanged();
}

void EntryPresenter::takePicture(bool camera)
{
    // Camera's shutter step does nothing for the scanner and file sources and
    // fails for "No Camera", which takes nothing either way.
    (void)camera;
    BusyScope busy(*this);
    if (!busy.entered())
        return;
    capture::CaptureEnv env = m_session.captureEnv();
    capture::PhotoState& photos = m_session.photos();
    if (!photos.sourcesOpen && !capture::OpenPhotoSources(photos, env))
        return;
    // "No Camera" takes nothing (Camera's shutter step fails for it).
    if (!photos.current || photos.current->kind == capture::SourceKind::NoCamera)
        return;
    // On the simple screen a finished card is cleared when the next picture is taken, unless a
    // batch supplies the card.
    if (m_screen == EntryScreen::Simple && m_cardFinished && !m_session.entry().batch.active()) {
        m_cardFinished = false;
        clearCard();
        fillFields();
    }
    if (photos.current->kind == capture::SourceKind::Twain) {
        // The picture arrives later through scannedPicture; the window stays
        // usable meanwhile and the connection refuses a second acquisition.
        if (m_services.scanner && !m_services.scanner->busy()) {
            m_services.scanner->acquire(photos);
            emit commandsChanged();
        }
        return;
    }
    if (const platform::Status taken = capture::TakePicture(photos, env); !taken)
        return;
    afterPhoto();
}

void EntryPresenter::selectPhotoSlot(int slot)
{
    capture::SelectPhotoSlot(m_session.photos(), m_session.captureEnv(), slot);
    emit photoChanged();
    emit commandsChanged();
}

bool EntryPresenter::pastePicture(const QImage& picture)
{
    if (picture.isNull())
        return false;
    // Depths other than 8 and 24 or more bits (a 16-bit picture) are widened
    // in memory first.
    const int depth = picture.depth();
    // A 16-bit picture, for example, becomes 24-bit RGB; 8-bit pictures and those of 24 bits or
    // more pass unchanged.
    const QImage usable = depth <= 8 || depth >= 24 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    capture::PhotoState& photos = m_session.photos();
    capture::CaptureEnv env = m_session.captureEnv();
    if (const platform::Status imported = capture::ImportDib(photos, env, usable); !imported) {
        report(imported.error(), Icon::Exclamation);
        return false;
    }
    // The crop is refitted to the imported picture before it counts as taken.
    capture::FitCropRect(photos, env);
    afterPhoto();
    return true;
}

void EntryPresenter::scannedPicture(const QImage& picture) { pastePicture(picture); }

void EntryPresenter::moveCrop(int dx)
{
    cardstore::PhotoSlot* photo = m_session.card().currentPhoto();
    if (!photo || photo->image.isNull() || dx == 0)
        return;
    const int width = photo->image.width();
    // Without a crop, the whole picture is the crop.
    QRect crop = photo->crop.isNull() ? QRect(0, 0, width, photo->image.height()) : photo->crop;
    // Only horizontal moves, kept inside the picture: width 800, crop width 600 at left 150 and dx
    // 100 clamp to left 200.
    crop.moveLeft(std::clamp(crop.left() + dx, 0, std::max(0, width - crop.width())));
    // A move that clamps to the same place changes nothing.
    if (crop == photo->crop)
        return;
    photo->crop = crop;
    capture::PhotoDisplay* display = m_session.photos().display(m_session.card().currentPhotoSlot);
    if (display && !display->display24.isNull() && width > 0) {
        // The display copy's crop follows at the display scale: on a 400-wide display, left 200
        // becomes 100.
        const double scale = static_cast<double>(display->display24.width()) / width;
        display->displayCrop.moveLeft(static_cast<int>(crop.left() * scale));
    }
    markUnsaved();
    emit photoChanged();
    emit cardChanged();
}

bool EntryPresenter::confirmLeave()
{
    const cardstore::CardState& card = m_session.card();
    bool typed = false;
    // Slot 0, the date, does not count as typed text.
    for (int slot = 1; slot < slotCount(); ++slot)
        typed = typed || !m_typed[static_cast<size_t>(slot)].isEmpty();
    // Leaving needs no question when the card is saved, or when it holds nothing and no slot past
    // the date has text.
    if (card.cardSaved || (m_session.entry().cardEmpty && !typed))
        return true;
    switch (ask(NotSavedQuestionText(), Buttons::YesNoCancel, Answer::Yes)) {
    // Yes leaves only if the save succeeds; Cancel or any other answer stays.
    case Answer::Yes: return saveCard();
    case Answer::No: return true;
    default: return false;
    }
}

void EntryPresenter::loadBatch(const std::vector<long long>& serials)
{
    m_session.entry().batch.load(serials);
    m_session.setBatchMode(m_session.entry().batch.active());
}

void EntryPresenter::nextInBatch()
{
    cardstore::CardState& card = m_session.card();
    BatchUpload& batch = m_session.entry().batch;
    // Ending a batch, whether it completed or was refused, starts an empty new record with both
    // photos empty.
    const auto endBatch = [&](const QString& text, Icon icon) {
        report(text, icon);
        batch.end();
        m_session.setBatchMode(false);
        startNewRecord();
        m_session.entry().cardEmpty = true;
        card.photoAEmpty = card.photoBEmpty = true;
        card.cardSaved = false;
        fillFields();
    };
    const std::optional<long long> next = batch.peek();
    if (!next) {
        endBatch(BatchCompletedText(), Icon::Exclamation);
        return;
    }
    if (ask(NextInBatchQuestionText(), Buttons::YesNo, Answer::Yes) != Answer::Yes) {
        // A refused next record forgets all remaining serials.
        batch.load({});
        endBatch(BatchCancelledText(), Icon::None);
        return;
    }
    // The serial is taken before loading, so a record that fails to load is not offered again.
    batch.take();
    card.currentSerial = *next;
    if (cardstore::LoadRecordBySerial(card, m_session.env(), *next).ok()) {
        card.loadedRecord = *next;
        card.cardSaved = true;
        m_session.entry().cardEmpty = false;
    } else {
        // A failed load still marks the card saved, so leaving or moving to the next card asks no
        // save question.
        card.cardSaved = true;
    }
    fillFields();
    emit photoChanged();
}

bool EntryPresenter::chipBlocks(Command command) const
{
    // The chip rules apply only on the advanced screen of a chip card.
    if (!m_session.card().chip.present || m_screen != EntryScreen::Advanced)
        return false;
    switch (command) {
    case Command::Print:
    case Command::Save:
    case Command::Text:
    case Command::Database: return !m_chipEncoded;
    // Encode smart card is blocked once the chip is encoded and while an encoder runs.
    case Command::EncodeSmartCard: return m_chipEncoded || m_encoder != nullptr;
    default: return false;
    }
}

bool EntryPresenter::handles(Command command) const
{
    // Seven commands belong to the simple screen and twelve to the advanced screen.
    static constexpr Command simple[] = {Command::Camera, Command::TakePicture, Command::Text, Command::Save,
                                         Command::SaveAndPrint, Command::Bin, Command::Advanced};
    static constexpr Command advanced[] = {Command::NewCard, Command::Text, Command::Save, Command::Print,
                                           Command::Bin, Command::Download, Command::TakePicture,
                                           Command::EncodeSmartCard, Command::CopyPicture, Command::PastePicture,
                                           Command::Database, Command::Simple};
    if (m_screen == EntryScreen::Simple)
        return std::find(std::begin(simple), std::end(simple), command) != std::end(simple);
    return std::find(std::begin(advanced), std::end(advanced), command) != std::end(advanced);
}

bool EntryPresenter::canRun(Command command) const
{
    if (!handles(command) || chipBlocks(command) || m_encoder)
        return false;
    const capture::PhotoState& photos = const_cast<WorkstationSession&>(m_session).photos();
    // No Camera counts only once the photo sources are open.
    const bool noCamera = photos.sourcesOpen && photos.current && photos.current->kind == capture::SourceKind::NoCamera;
    switch (command) {
    case Command::Camera:
    case Command::TakePicture:
    // Picture commands are off for No Camera and while a scan runs.
    case Command::Download: return !noCamera && !scannerBusy();
    case Command::CopyPicture: return hasPhoto();
    case Command::EncodeSmartCard: return m_session.card().chip.present;
    default: return true;
    }
}

void EntryPresenter::run(Command command)
{
    if (!ready() || !canRun(command))
        return;
    switch (command) {
    case Command::Camera: takePicture(true); return;
    case Command::TakePicture:
        // On the advanced screen TakePicture passes canRun but takes no picture here; Download
        // takes it.
        if (m_screen == EntryScreen::Simple)
            takePicture(false);
        return;
    case Command::Download: takePicture(false); return;
    case Command::Text: text(); return;
    case Command::Save: saveCard(); return;
    case Command::SaveAndPrint: saveAndPrint(); return;
    case Command::Print: printCurrentCard(); return;
    case Command::NewCard: newCard(); return;
    case Command::Bin: bin(); return;
    case Command::EncodeSmartCard: encodeChip(); return;
    case Command::Advanced:
    case Command::Simple:
    case Command::Database:
        // Leaving the advanced screen commits the typed texts and serial first; a refused serial
        // does not stop the move.
        if (m_screen == EntryScreen::Advanced)
            commit();
        if (m_services.frameRequest)
            m_services.frameRequest(command);
        return;
    default: return;
    }
}

} // namespace workstation
