/*
 * Starts the desktop program: parses the arguments after the program name into start options,
 * exits with status 2 printing the error, else runs the program.
 */
#include "workstation/widgets/ProgramStart.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkarion"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velkarion"));
    const auto options = workstation::ParseStartOptions(app.arguments().mid(1));
    if (!options) {
        QTextStream(stderr) << options.error() << Qt::endl;
        return 2;
    }
    return workstation::RunProgram(app, options.value());
}
