#include "platform/process/RunningProgram.h"

#include <QProcess>

namespace platform {

namespace {

QString StartFailure(const ProgramCommand& command, const QProcess& process)
{
    return QStringLiteral("Cannot start %1: %2").arg(command.program, process.errorString());
}

} // namespace

RunningProgram::RunningProgram()
    : m_process(std::make_unique<QProcess>())
{
}

Result<std::unique_ptr<RunningProgram>> RunningProgram::Start(const ProgramCommand& command)
{
    std::unique_ptr<RunningProgram> run(new RunningProgram);
    QProcess& p = *run->m_process;
    p.setProgram(command.program);
    p.setArguments(command.arguments);
    if (!command.workingDirectory.isEmpty())
        p.setWorkingDirectory(command.workingDirectory);
    // The program's output is not read: it goes where ours goes, so that a
    // full pipe never stalls it.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&p, &QProcess::finished, run.get(), &RunningProgram::onFinished);
    p.start();
    if (!p.waitForStarted(-1))
        return Fail(StartFailure(command, p));
    p.closeWriteChannel();   // nothing is sent: a program reading its input sees its end
    return run;
}

RunningProgram::~RunningProgram()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // A QProcess destroyed while its program runs would kill it; hand it over
    // to delete itself once the program has ended.
    QProcess* orphan = m_process.release();
    QObject::disconnect(orphan, nullptr, this, nullptr);
    QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
}

bool RunningProgram::running() const
{
    return !m_ended && m_process && m_process->state() != QProcess::NotRunning;
}

ProgramExit RunningProgram::wait()
{
    if (!m_ended && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(-1);   // emits finished through onFinished
    if (!m_ended)
        onFinished();
    return m_exit;
}

void RunningProgram::onFinished()
{
    if (m_ended)
        return;
    m_ended = true;
    m_exit.crashed = m_process->exitStatus() == QProcess::CrashExit;
    m_exit.exitCode = m_exit.crashed ? -1 : m_process->exitCode();
    emit finished(m_exit);
}

} // namespace platform
