#pragma once

#include "cardstore/CardRegistry.h"
#include "cardstore/EntryData.h"
#include "cardstore/LoadedDesign.h"
#include "platform/core/Result.h"
#include "platform/process/RunningProgram.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace render {

// The text the screens show when the Absec encoder cannot be started.
QString AbsecMissingText();   // "Cannot located Absec chip encoding program (Absec.exe)"

// The Absec encoder's arguments for the card's chip and the typed entry: six items, each passed as one argument
// "[" + item + "]":
//  1. the value of the entry slot of chip link 1;
//  2. the value for chip link 3;
//  3. the value for chip link 4, translated through chip list A;
//  4. the value for chip link 2, translated through chip list B and fitted
//     into four characters (FitFourCharacters);
//  5. the chip directory;
//  6. the request number in decimal, which the encoder's caller uses to tell
//     its requests apart.
// A link of 0 gives the value of entry slot 0, the card date.
QStringList AbsecArguments(const cardstore::ChipState& chip, const cardstore::EntryData& entry, long long requestNumber);

// One run of the Absec encoder. Its reply is the program's exit status:
// finished(true) ("done") for 0, finished(false) ("failed") for any other
// status or a crash. finished is emitted once, from the event loop of the
// thread that started the run, or from wait().
class AbsecEncoderRun : public QObject {
    Q_OBJECT
public:
    explicit AbsecEncoderRun(std::unique_ptr<platform::RunningProgram> program);

    bool running() const { return m_program->running(); }

    // Blocks until the encoder ends; true when it is done.
    bool wait();

signals:
    void finished(bool done);

private:
    std::unique_ptr<platform::RunningProgram> m_program;
};

// Starts the program "Absec" of the program directory ("Absec.exe" where
// programs carry the extension; found without regard to case) with
// AbsecArguments, without a shell. Fails with AbsecMissingText when the
// program file is missing or cannot be started.
platform::Result<std::unique_ptr<AbsecEncoderRun>> RunAbsecEncoder(const cardstore::ChipState& chip,
                                                                    const cardstore::EntryData& entry,
                                                                    const cardstore::CardRegistry& registry,
                                                                    long long requestNumber);

// RunAbsecEncoder, then waits for the reply: true done, false failed.
platform::Result<bool> RunAbsecEncoderAndWait(const cardstore::ChipState& chip, const cardstore::EntryData& entry,
                                              const cardstore::CardRegistry& registry, long long requestNumber);

// Starts the program "mifare" of the program directory with serial (the
// record in hand's) in decimal as its one argument, on its own and without waiting. The
// result only says whether it started; what the encoder then does is not
// followed.
platform::Status RunMifareEncoder(long long serial, const cardstore::CardRegistry& registry);

} // namespace render
