#include "cli/CliCommands.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Drawing needs the font system of a GUI application; without a display
    // it runs on the offscreen platform.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velkarion-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = cli::RunCli(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return status;
}
