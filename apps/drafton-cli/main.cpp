/*
 * Runs the drafton command line by passing the arguments after the program name and the
 * executable's directory to RunDraftonCli, and returns its status.
 */
#include "draftoncli/DraftonCli.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("drafton-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = draftoncli::RunDraftonCli(app.arguments().mid(1), QCoreApplication::applicationDirPath(), out, err);
    out.flush();
    err.flush();
    return status;
}
