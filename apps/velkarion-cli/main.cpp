#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velkarion-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = cli::RunCli(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
