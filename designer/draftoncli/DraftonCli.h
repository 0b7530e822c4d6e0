#pragma once

#include <QStringList>
#include <QTextStream>

// The designer's engine on the command line: new, show, save-json, export.
namespace draftoncli {

// Exit status 0 on success, 1 on a failure (its message on err as the
// designer words it), 2 for a malformed command line. applicationDir is the
// fallback program directory.
int RunDraftonCli(const QStringList& arguments, const QString& applicationDir, QTextStream& out, QTextStream& err);

} // namespace draftoncli
