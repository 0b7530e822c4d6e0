/*
 * Runs one command line in this process and keeps its exit status and both output streams as
 * strings, so tests can compare exact wording.
 */
#pragma once

#include "cli/CliCommands.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempHome.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace testsupport {

struct CliRun {
    int status;
    QString out;
    QString err;
};

// Runs one velkarion-cli command line in tmp's program directory.
inline CliRun Cli(const TempHome& tmp, QStringList args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    args.prepend(tmp.dir());
    args.prepend(QStringLiteral("--home"));
    const int status = cli::RunCli(args, o, e);
    // QTextStream buffers its writes, so the strings may still lack text until both streams are
    // flushed.
    o.flush();
    e.flush();
    return {status, out, err};
}

} // namespace testsupport
