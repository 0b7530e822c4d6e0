#pragma once

#include "platform/core/Reporter.h"
#include "workstation/EntryData.h"
#include "workstation/PhotoScanner.h"
#include "workstation/Screens.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace printing {
class PrinterSelector;
}
namespace render {
class AbsecEncoderRun;
}

namespace workstation {

class WorkstationSession;

enum class EntryScreen { Simple, Advanced };

// Which message CheckKeyFields shows.
enum class KeyCheck { Save, SaveAndPrint, Print };

// What the outside world offers the data entry commands besides the session.
struct EntryServices {
    platform::Reporter& reporter;
    printing::PrinterSelector* printers = nullptr;   // asked when no printer is chosen
    PhotoScanner* scanner = nullptr;                 // the scanner source's pictures; none: not taken
    // "Please select the date": true with the date as "MM,DD,YYYY".
    std::function<bool(QString& picked)> pickDate;
    // Frame requests: a screen by its command (Simple, Advanced, Database,
    // Session) or the photo preview (PhotoPreview).
    std::function<void(Command)> frameRequest;
};

// How printing the card in hand ended: not at all (no printer), handed to the
// print preview, waiting for the chip encoder before it prints, or printed
// (Failed: the message has been shown).
enum class PrintOutcome { Stopped, Previewed, Encoding, Printed, Failed };

// Outcome of the default button.
enum class NextFieldAction { LineBreak, MoveFocus };

// The commands of one data entry screen over the session's entry data. The
// screen shows the form this presenter holds (the typed texts, the serial
// text, the current slot) and passes every edit in; the commands read them
// from here, as they would from the fields. Every message and question goes
// through the reporter.
class EntryPresenter : public QObject {
    Q_OBJECT

public:
    EntryPresenter(WorkstationSession& session, EntryServices services, EntryScreen screen,
                   QObject* parent = nullptr);
    ~EntryPresenter() override;

    EntryScreen screen() const { return m_screen; }
    WorkstationSession& session() { return m_session; }

    // The form as shown.
    int slotCount() const;
    const QString& fieldText(int slot) const { return m_typed[static_cast<size_t>(slot)]; }
    const QString& serialText() const { return m_serialText; }
    int currentSlot() const { return m_currentSlot; }

    // Edits of the screen. setFieldText marks the card unsaved; on slot 0 and
    // on a slot feeding a date it opens the date picker unless the change
    // comes from the program or a function-key macro (fromMacro).
    void setFieldText(int slot, const QString& text, bool fromMacro = false);
    void setSerialText(const QString& text) { m_serialText = text; }
    void focusSlot(int slot) { m_currentSlot = slot; }

    // The form written again from the entry data (the start-up fill, after
    // a record was loaded).
    void fillFields();
    // Serial commit and the fields into the entry data; false (the field
    // restored with the message) when the serial is out of range.
    bool commit();
    // The slot the focus moves to, or a line break for a multi-line slot.
    NextFieldAction nextField();
    // The text F1..F9 (with the modifier code), F11 or F12 insert; empty for
    // any other key.
    QString functionKeyText(int key, int modifierCode) const;

    bool checkKeyFields(KeyCheck check);
    bool checkValidity();

    // Commands. Each is ignored while another runs or the program starts.
    // The screen's own commands, and whether each may run now.
    bool handles(Command command) const;
    bool canRun(Command command) const;
    void run(Command command);
    bool saveCard();
    bool saveAndPrint();
    bool printCurrentCard();
    // On the simple screen a chip card's encoder runs first; the card
    // prints when it reports done (Encoding).
    PrintOutcome printCard();
    void text();
    void newCard();
    void bin();
    void searchFirst();
    void searchNext();
    bool canSearchNext() const { return m_searchNextEnabled; }
    void encodeChip();
    // Take picture (camera: with the shutter step first).
    void takePicture(bool camera = false);
    void selectPhotoSlot(int slot);
    bool pastePicture(const QImage& picture);
    bool hasPhoto() const;
    QImage currentPicture() const;
    // Moves the current photo's crop rectangle by dx picture pixels within
    // the picture.
    void moveCrop(int dx);
    // A picture the scanner delivered.
    void scannedPicture(const QImage& picture);

    // Before the window closes: a card with a photo or typed text that is not
    // saved is saved, dropped or kept as the operator answers. false: stay.
    bool confirmLeave();

    // Back from the print preview Save & print opened: the simple screen
    // finishes the card or fetches the batch's next one; nothing otherwise.
    void continueAfterPreview();

    void loadBatch(const std::vector<long long>& serials);
    void nextInBatch();

    bool busy() const { return m_busy || m_encoder; }
    bool cardFinished() const { return m_cardFinished; }
    bool chipEncoded() const { return m_chipEncoded; }

signals:
    // The form must be shown again from fieldText() / serialText().
    void fieldsChanged();
    void focusRequested(int slot);
    void photoChanged();
    // The card drawn from the entry data changed (typed text, photo, record).
    void cardChanged();
    // Enablement of the commands changed.
    void commandsChanged();

private:
    class BusyScope;
    bool ready() const;
    bool scannerBusy() const;
    bool chipBlocks(Command command) const;
    bool saveRecord();
    PrintOutcome printOrPreview();
    bool runSearch();
    void startNewRecord();
    void clearCard();
    void afterSave();
    void afterPhoto();
    void setChipEncoded(bool on);
    // Starts the Absec encoder; then runs with its reply. false: it could not
    // start (shown).
    bool startAbsec(std::function<void(bool done)> then);
    void markUnsaved();
    void report(const QString& text, platform::Message::Icon icon);
    platform::Message::Answer ask(const QString& text, platform::Message::Buttons buttons,
                                  platform::Message::Answer defaultAnswer);

    WorkstationSession& m_session;
    EntryServices m_services;
    EntryScreen m_screen;
    std::array<QString, ShownSlots> m_typed;
    QString m_serialText;
    int m_currentSlot = 1;
    bool m_busy = false;
    bool m_filling = false;
    bool m_pickerOpen = false;
    bool m_cardFinished = false;
    bool m_chipEncoded = true;
    int m_encoderResult = 0;
    std::unique_ptr<render::AbsecEncoderRun> m_encoder;
    bool m_finishAfterEncoding = false;   // Save & print waits for the encoder
    QString m_searchText;
    int m_searchSlot = -1;
    long long m_lastMatch = 0;
    bool m_searchNextEnabled = false;
};

} // namespace workstation
