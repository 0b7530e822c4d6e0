#include "render/encoding/ChipEncoder.h"

#include "render/encoding/ChipSettings.h"

namespace render {

namespace {

QString SlotValue(const cardstore::CardState& state, int link)
{
    return state.fields.values[state.fields.slotOf(link)];
}

QString Bracketed(const QString& item) { return QLatin1Char('[') + item + QLatin1Char(']'); }

} // namespace

QString AbsecMissingText()
{
    return QStringLiteral("Cannot located Absec chip encoding program (Absec.exe)");
}

QStringList AbsecArguments(const cardstore::CardState& state, long long requestNumber)
{
    const cardstore::ChipState& chip = state.chip;
    return {
        Bracketed(SlotValue(state, chip.links[0])),
        Bracketed(SlotValue(state, chip.links[2])),
        Bracketed(TranslateThroughChipList(SlotValue(state, chip.links[3]), chip.listA)),
        Bracketed(FitFourCharacters(TranslateThroughChipList(SlotValue(state, chip.links[1]), chip.listB))),
        Bracketed(chip.directory),
        Bracketed(QString::number(requestNumber)),
    };
}

AbsecEncoderRun::AbsecEncoderRun(std::unique_ptr<platform::RunningProgram> program)
    : m_program(std::move(program))
{
    connect(m_program.get(), &platform::RunningProgram::finished, this,
            [this](const platform::ProgramExit& exit) { emit finished(exit.succeeded()); });
}

bool AbsecEncoderRun::wait() { return m_program->wait().succeeded(); }

platform::Result<std::unique_ptr<AbsecEncoderRun>> RunAbsecEncoder(const cardstore::CardState& state,
                                                                    const cardstore::CardRegistry& registry,
                                                                    long long requestNumber)
{
    const QString program = platform::FindProgram(registry.home().directory(), QStringLiteral("Absec"));
    if (program.isEmpty())
        return platform::Fail(AbsecMissingText());
    auto started = platform::RunningProgram::Start({program, AbsecArguments(state, requestNumber), QString()});
    if (!started)
        return platform::Fail(AbsecMissingText());
    return std::make_unique<AbsecEncoderRun>(std::move(started).value());
}

platform::Result<bool> RunAbsecEncoderAndWait(const cardstore::CardState& state,
                                              const cardstore::CardRegistry& registry, long long requestNumber)
{
    auto run = RunAbsecEncoder(state, registry, requestNumber);
    if (!run)
        return platform::Fail(run.error());
    return run.value()->wait();
}

platform::Status RunMifareEncoder(const cardstore::CardState& state, const cardstore::CardRegistry& registry)
{
    const QString dir = registry.home().directory();
    const QString program = platform::FindProgram(dir, QStringLiteral("mifare"));
    if (program.isEmpty())
        return platform::Fail(QStringLiteral("Cannot find the mifare chip encoding program in %1").arg(dir));
    return platform::StartDetachedProgram({program, {QString::number(state.currentSerial)}, QString()});
}

} // namespace render
