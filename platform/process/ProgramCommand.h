#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

namespace platform {

// A program to start. Each argument reaches the program exactly as given:
// no shell runs, nothing is split, quoted or expanded.
struct ProgramCommand {
    QString program;            // path of the executable
    QStringList arguments;
    QString workingDirectory;   // empty: the caller's
};

// How a program ended.
struct ProgramExit {
    bool crashed = false;   // ended by a signal or an exception, no exit code
    int exitCode = 0;

    bool succeeded() const { return !crashed && exitCode == 0; }
};

// The program baseName in dir, matched without regard to case, with ".exe"
// added on platforms whose programs carry it. Empty when no such file exists.
QString FindProgram(const QString& dir, const QString& baseName);

// Starts the program and waits for its end, however long it takes. Fails
// when the program cannot be started (missing, not executable).
Result<ProgramExit> RunProgram(const ProgramCommand& command);

// Starts the program on its own: it is not waited for and outlives the
// caller. Fails when it cannot be started.
Status StartDetachedProgram(const ProgramCommand& command);

} // namespace platform
