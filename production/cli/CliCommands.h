#pragma once

#include <QStringList>
#include <QTextStream>

namespace cli {

// Runs one velkarion-cli command line (without the program name):
//   [--home DIR] COMMAND ARGS...
// Output goes to out; messages and failures to err, worded as the system
// words them. Returns the exit status: 0 success, 1 failure, 2 bad usage.
int RunCli(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace cli
