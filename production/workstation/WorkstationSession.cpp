/*
 * Holds one working session: the open card, the photo sources, the print state and the program
 * settings. loadStartupState runs first; it reads the settings, loads the last card or the default
 * one, creates the photo slots and emits cardLoaded. changeCard swaps cards between closing and
 * recreating the photo sources. saveShutdownState writes the settings back and closes everything.
 * The title flags change through setters that emit titleChanged only on a real change.
 */
#include "workstation/WorkstationSession.h"

#include "workstation/FirstFailure.h"

#include "cardstore/DefaultCard.h"
#include "cardstore/RecordStore.h"
#include "platform/core/FilePaths.h"
#include "printing/CardPrinting.h"
#include "printing/PrintSettings.h"
#include "render/encoding/ChipSettings.h"

#include <QDir>

namespace workstation {

namespace {

// A typed serial start or increment: its leading number, 1 when that is
// missing or below 1.
long long SerialValue(const QString& text)
{
    // A missing number becomes 0 and then 1, and "0" also gives 1.
    const long long value = settings::LeadingNumber(text).value_or(0);
    return value < 1 ? 1 : value;
}

} // namespace

WorkstationSession::WorkstationSession(const platform::ProgramHome& home, platform::Reporter& reporter,
                                       capture::CaptureHost& captureHost, QObject* parent)
    : QObject(parent)
    , m_home(home)
    , m_reporter(reporter)
    , m_captureHost(captureHost)
    , m_settings(home.programIni())
    , m_env{cardstore::CardRegistry(home), reporter, platform::ReadRegionalSettings(home.programIni()),
            render::ReadChipSettings}
{
    // Each card chooses its chip encoder.
    connect(this, &WorkstationSession::cardLoaded, this,
            [this] { m_chipEncoderKind = render::ChipEncoderKind(m_card.chip); });
}

WorkstationSession::~WorkstationSession()
{
    if (m_card.open)
        cardstore::CloseCard(m_card, m_env);
}

capture::CaptureEnv WorkstationSession::captureEnv()
{
    return capture::CaptureEnv{m_card, m_card, settings::ProgramSettings(m_home.programIni()), m_reporter, m_captureHost};
}

void WorkstationSession::warn(const QString& text, platform::Message::Icon icon)
{
    m_reporter.show(platform::Message{platform::ProgramCaption(), text, icon});
}

bool WorkstationSession::loadStartupState()
{
    m_startupBusy = true;
    const QString lastCard = m_settings.lastCard();
    // Settings are read before the card loads. A failed load returns false before the photo slots
    // are made or cardLoaded is sent.
    m_photos.shutterMode = m_settings.shutterMode(1);
    m_print = printing::StartPrintState(m_env.registry);
    m_programSerial = m_settings.serial();
    m_functionKeys = m_settings.functionKeys();
    m_batchMode = false;
    m_card.cardSaved = false;
    m_photos.pictureQuality = m_settings.pictureQuality();

    if (!loadLastCard(lastCard))
        return false;

    auto env = captureEnv();
    // A photo slot failure only warns; startup still succeeds.
    if (platform::Status made = capture::CreatePhotoSlots(m_photos, env); !made)
        warn(made.error());
    // mkpath also succeeds when the folder already exists.
    for (const char* dir : {"Spread", "InBox"})
        QDir(m_home.directory()).mkpath(QString::fromLatin1(dir));
    emit cardLoaded(m_card.cardName);
    return true;
}

bool WorkstationSession::loadLastCard(QString name)
{
    // The default card is created if missing before it is loaded.
    if (name.isEmpty())
        name = cardstore::DefaultCardName();
    if (name == cardstore::DefaultCardName())
        if (platform::Status made = cardstore::EnsureDefaultCard(m_env.registry); !made)
            warn(made.error());
    platform::Status loaded = cardstore::LoadCard(m_card, m_env, name);
    if (loaded)
        return true;
    // Errors that LoadCard already showed are not shown again.
    if (!loaded.shown())
        warn(loaded.error());
    // The default card itself failed, so there is nothing to fall back to.
    if (name == cardstore::DefaultCardName())
        return false;
    // E.g. a last card that no longer loads gives one warning, then the default card is made if
    // needed and loaded. The result is that second load's.
    if (platform::Status made = cardstore::EnsureDefaultCard(m_env.registry); !made)
        warn(made.error());
    loaded = cardstore::LoadCard(m_card, m_env, cardstore::DefaultCardName());
    if (!loaded && !loaded.shown())
        warn(loaded.error());
    return loaded.ok();
}

platform::Status WorkstationSession::saveShutdownState()
{
    platform::Status first;
    // KeepFirstFailure keeps the first failure while every later step still runs, so one failed
    // write does not stop the rest of shutdown.
    KeepFirstFailure(first, m_settings.writeFunctionKeys(m_functionKeys));
    KeepFirstFailure(first, m_settings.writePrintMode(render::CodeOf(m_print.placement.printMode)));
    // Values tied to the card are written only while a card is open.
    if (m_card.open) {
        KeepFirstFailure(first, m_settings.writeSerial(m_card.serial.start, m_card.serial.inc));
        KeepFirstFailure(first, m_settings.writeShutterMode(m_card.currentPhotoSlot, m_photos.shutterMode));
        KeepFirstFailure(first, m_settings.writeLastCard(m_card.cardName));
    }
    auto env = captureEnv();
    // Photo sources close before the print document ends and the printer is dropped; the card
    // closes last.
    capture::ClosePhotoSources(m_photos, env);
    KeepFirstFailure(first, printing::EndPrintDocument(m_print));
    m_print.printer.reset();
    if (m_card.open)
        cardstore::CloseCard(m_card, m_env);
    return first;
}

CardChange WorkstationSession::changeCard(const QString& cardName)
{
    // An empty name, or the name of the card already open, returns at once and leaves the photo
    // sources untouched.
    if (cardName.isEmpty() || cardName == m_card.cardName)
        return CardChange::Unchanged;
    auto env = captureEnv();
    capture::ClosePhotoSources(m_photos, env);
    const platform::Status switched = cardstore::SwitchCard(m_card, m_env, cardName);
    // Slots are remade whether or not the switch worked, for whatever card m_card then holds.
    if (platform::Status made = capture::CreatePhotoSlots(m_photos, env); !made)
        warn(made.error());
    if (!switched) {
        // Even on failure, cardLoaded fires with m_card's name, so listeners follow the card
        // actually held.
        emit cardLoaded(m_card.cardName);
        return CardChange::Failed;
    }
    m_card.loadedRecord = cardstore::ScratchSerial;
    m_card.cardSaved = true;
    setBatchMode(false);
    emit cardLoaded(m_card.cardName);
    return CardChange::Switched;
}

void WorkstationSession::applySerialTexts(const QString& startText, const QString& incText)
{
    const long long start = SerialValue(startText);
    const long long inc = SerialValue(incText);
    // Unchanged values make no reservation attempt. E.g. start "abc" with increment "5" sets start
    // 1, increment 5.
    if (start == m_card.serial.start && inc == m_card.serial.inc)
        return;
    m_card.serial = cardstore::SerialCounter{start, inc};
    // A serial is reserved only for a card that has already started.
    if (!m_card.isStarted())
        return;
    if (const platform::Status reserved = cardstore::ReserveSerialIfNew(m_card, m_env); !reserved && !reserved.shown())
        m_reporter.show({platform::ProgramCaption(), reserved.error(), platform::Message::Icon::Exclamation});
}

QString WorkstationSession::frameTitle(bool titleOnly) const
{
    QString title = m_baseTitle;
    if (!titleOnly) {
        // E.g. with batch mode on and unsaved changes, the base title gains "  [Batch mode] *".
        // titleOnly returns the base title alone.
        if (m_batchMode)
            title += QStringLiteral("  [Batch mode]");
        if (m_unsaved)
            title += QStringLiteral(" *");
    }
    return title;
}

void WorkstationSession::setBatchMode(bool on)
{
    if (m_batchMode != on) {
        m_batchMode = on;
        emit titleChanged();
    }
}

void WorkstationSession::setUnsavedChanges(bool on)
{
    if (m_unsaved != on) {
        m_unsaved = on;
        emit titleChanged();
    }
}

ToolbarSettings WorkstationSession::toolbarSettings() const
{
    // The shutter mode comes from the photo state as it stands now; the other values are read from
    // the settings on each call.
    return ToolbarSettings{m_settings.basicPrintMode(), m_photos.shutterMode, m_settings.bureau(),
                           m_settings.downloadLastPhoto(), m_card.chip.present};
}

} // namespace workstation
