/*
 * Starts the external chip encoders for a card. The Absec encoder gets six bracketed arguments
 * built from the chip's linked entry fields and lists. It runs either as an AbsecEncoderRun that
 * reports through its finished signal, or in step through wait(). The mifare encoder is started
 * detached with the serial number and not waited for.
 */
#include "render/encoding/ChipEncoder.h"

#include "render/encoding/ChipSettings.h"

namespace render {

namespace {

QString SlotValue(const cardstore::EntryData& entry, int link)
{
    // link is mapped to a value slot through slotOf before the values are indexed.
    return entry.fields.values[entry.fields.slotOf(link)];
}

QString Bracketed(const QString& item) { return QLatin1Char('[') + item + QLatin1Char(']'); }

} // namespace

QString AbsecMissingText()
{
    return QStringLiteral("Cannot located Absec chip encoding program (Absec.exe)");
}

QStringList AbsecArguments(const cardstore::ChipState& chip, const cardstore::EntryData& entry, long long requestNumber)
{
    // The order is links[0], links[2], links[3] translated through listA, links[1] translated
    // through listB and passed through FitFourCharacters, then the chip directory and the request
    // number.
    return {
        Bracketed(SlotValue(entry, chip.links[0])),
        Bracketed(SlotValue(entry, chip.links[2])),
        Bracketed(TranslateThroughChipList(SlotValue(entry, chip.links[3]), chip.listA)),
        Bracketed(FitFourCharacters(TranslateThroughChipList(SlotValue(entry, chip.links[1]), chip.listB))),
        Bracketed(chip.directory),
        Bracketed(QString::number(requestNumber)),
    };
}

AbsecEncoderRun::AbsecEncoderRun(std::unique_ptr<platform::RunningProgram> program)
    : m_program(std::move(program))
{
    // The program's exit is forwarded as finished(true) only when it succeeded.
    connect(m_program.get(), &platform::RunningProgram::finished, this,
            [this](const platform::ProgramExit& exit) { emit finished(exit.succeeded()); });
}

// Blocks until the program exits.
bool AbsecEncoderRun::wait() { return m_program->wait().succeeded(); }

platform::Result<std::unique_ptr<AbsecEncoderRun>> RunAbsecEncoder(const cardstore::ChipState& chip,
                                                                    const cardstore::EntryData& entry,
                                                                    const cardstore::CardRegistry& registry,
                                                                    long long requestNumber)
{
    const QString program = platform::FindProgram(registry.home().directory(), QStringLiteral("Absec"));
    if (program.isEmpty())
        return platform::Fail(AbsecMissingText());
    auto started = platform::RunningProgram::Start({program, AbsecArguments(chip, entry, requestNumber), QString()});
    // A program that is found but does not start reports the same missing-program text.
    if (!started)
        return platform::Fail(AbsecMissingText());
    return std::make_unique<AbsecEncoderRun>(std::move(started).value());
}

platform::Result<bool> RunAbsecEncoderAndWait(const cardstore::ChipState& chip, const cardstore::EntryData& entry,
                                              const cardstore::CardRegistry& registry, long long requestNumber)
{
    auto run = RunAbsecEncoder(chip, entry, registry, requestNumber);
    if (!run)
        return platform::Fail(run.error());
    // A failure to start is an error; an encoder that ran but failed gives a value of false.
    return run.value()->wait();
}

platform::Status RunMifareEncoder(long long serial, const cardstore::CardRegistry& registry)
{
    const QString dir = registry.home().directory();
    const QString program = platform::FindProgram(dir, QStringLiteral("mifare"));
    if (program.isEmpty())
        return platform::Fail(QStringLiteral("Cannot find the mifare chip encoding program in %1").arg(dir));
    // Started detached with the serial as its only argument; the status covers only the start.
    return platform::StartDetachedProgram({program, {QString::number(serial)}, QString()});
}

} // namespace render
