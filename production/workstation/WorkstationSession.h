#pragma once

#include "capture/CaptureHost.h"
#include "capture/PhotoCapture.h"
#include "capture/PhotoState.h"
#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "cardstore/RecordStore.h"
#include "platform/core/ProgramHome.h"
#include "platform/core/Reporter.h"
#include "printing/PrintState.h"
#include "settings/ProgramSettings.h"
#include "workstation/EntryData.h"
#include "workstation/Toolbars.h"

#include <QObject>

#include <optional>
#include <vector>

namespace workstation {

// The interface screen's parking of the card in hand: the Data Interface
// command asks for a first visit, on which the screen parks the card in the
// scratch record (remembering its serial) until it is taken back.
struct InterfaceVisit {
    bool firstVisit = true;
    std::optional<cardstore::ParkedCard> parked;
};

// How a card change ended.
enum class CardChange {
    Unchanged,   // no name, or the loaded card's own name
    Switched,
    Failed,      // the previous card is loaded again; the reason has been shown
};

// The production program's state from start-up to shutdown: the loaded card,
// its photo slots and sources, the print state, the function-key macros and
// the program's flags. Screens read it and listen to its signals.
class WorkstationSession : public QObject {
    Q_OBJECT

public:
    WorkstationSession(const platform::ProgramHome& home, platform::Reporter& reporter,
                       capture::CaptureHost& captureHost, QObject* parent = nullptr);
    ~WorkstationSession() override;

    // The settings, macros, print state and picture quality read, then the
    // last card loaded, or the default card (made first when the program
    // directory has none) after the loader's message. false: neither card
    // loads; the messages have been shown.
    bool loadStartupState();
    // Settings written back (macros, print mode, serial start and increment,
    // shutter mode, last card), the photo sources, an open print document and
    // the card closed. The first failed write is returned after everything
    // else has been done.
    platform::Status saveShutdownState();

    // Closes the loaded card and loads cardName; on failure the loader has
    // shown why and the previous card is loaded again.
    CardChange changeCard(const QString& cardName);

    // The serial start and increment typed on the options page or in the
    // "Current settings" dialog: a text that is not a number above 0 counts
    // as 1. A change takes both and, while no record is loaded, makes the
    // next free serial the current one.
    void applySerialTexts(const QString& startText, const QString& incText);

    // The base title with "  [Batch mode]" and " *" as the session's flags
    // say, unless titleOnly.
    QString frameTitle(bool titleOnly = false) const;
    void setBaseTitle(const QString& title) { m_baseTitle = title; }
    const QString& baseTitle() const { return m_baseTitle; }
    void setBatchMode(bool on);
    void setUnsavedChanges(bool on);

    // Set from start-up until the simple screen's first timer has run: the
    // data entry commands and Exit do nothing meanwhile.
    bool startupBusy() const { return m_startupBusy; }
    void endStartup() { m_startupBusy = false; }

    ToolbarSettings toolbarSettings() const;

    // The chip encoder of the loaded card (render::ChipEncoderKind, chosen
    // when the card loads): 1 the Absec program, 2 the Mifare program,
    // anything else none.
    int chipEncoderKind() const { return m_chipEncoderKind; }
    void setChipEncoderKind(int kind) { m_chipEncoderKind = kind; }

    const platform::ProgramHome& home() const { return m_home; }
    settings::ProgramSettings& settings() { return m_settings; }
    const cardstore::CardEnv& env() const { return m_env; }
    cardstore::CardState& card() { return m_card; }
    const cardstore::CardState& card() const { return m_card; }
    capture::PhotoState& photos() { return m_photos; }
    capture::CaptureEnv captureEnv();
    printing::PrintState& print() { return m_print; }
    settings::FunctionKeyMacros& functionKeys() { return m_functionKeys; }
    // The data entry values of the simple, advanced and database screens.
    EntryData& entry() { return m_entry; }
    const EntryData& entry() const { return m_entry; }
    // The records the card preview steps through (at most 1000).
    std::vector<long long>& cardPreviewList() { return m_cardPreview; }
    InterfaceVisit& interfaceVisit() { return m_interfaceVisit; }

signals:
    void cardLoaded(const QString& cardName);
    void titleChanged();

private:
    bool loadLastCard(QString name);
    void warn(const QString& text, platform::Message::Icon icon = platform::Message::Icon::Exclamation);

    platform::ProgramHome m_home;
    platform::Reporter& m_reporter;
    capture::CaptureHost& m_captureHost;
    settings::ProgramSettings m_settings;
    cardstore::CardEnv m_env;
    cardstore::CardState m_card;
    capture::PhotoState m_photos;
    printing::PrintState m_print;
    settings::FunctionKeyMacros m_functionKeys;
    EntryData m_entry;
    settings::SerialKeys m_programSerial;
    std::vector<long long> m_cardPreview;
    InterfaceVisit m_interfaceVisit;
    bool m_startupBusy = true;
    int m_chipEncoderKind = 0;
    bool m_batchMode = false;
    bool m_unsaved = false;
    QString m_baseTitle;
};

} // namespace workstation
