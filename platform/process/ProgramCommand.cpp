/*
 * Helpers for starting programs. FindProgram locates an executable by its case-insensitive name.
 * RunProgram starts one through RunningProgram and blocks until it exits. StartDetachedProgram
 * launches one that nothing keeps track of.
 */
#include "platform/process/ProgramCommand.h"

#include "platform/core/FilePaths.h"
#include "platform/process/RunningProgram.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

QString FindProgram(const QString& dir, const QString& baseName)
{
#ifdef Q_OS_WIN
    const QString name = baseName + QStringLiteral(".exe");
#else
    const QString name = baseName;
#endif
    // A match that is a directory, or no match at all, gives an empty string.
    const QString path = FindPathIgnoringCase(JoinPath(dir, name));
    return QFileInfo(path).isFile() ? path : QString();
}

Result<ProgramExit> RunProgram(const ProgramCommand& command)
{
    auto started = RunningProgram::Start(command);
    if (!started)
        return Fail(started.error());
    // The RunningProgram is destroyed only after wait() has returned, so its destructor finds the
    // program ended and does not orphan the QProcess.
    return started.value()->wait();
}

Status StartDetachedProgram(const ProgramCommand& command)
{
    QProcess p;
    p.setProgram(command.program);
    p.setArguments(command.arguments);
    if (!command.workingDirectory.isEmpty())
        p.setWorkingDirectory(command.workingDirectory);
    // Only the settings copied onto p are used; p can be destroyed afterwards without affecting
    // the started program.
    if (!p.startDetached())
        return Fail(QStringLiteral("Cannot start %1: %2").arg(command.program, p.errorString()));
    return {};
}

} // namespace platform
