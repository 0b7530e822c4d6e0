#include "cli/CliCommands.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <sys/stat.h>
#include <unistd.h>
#endif

int main(int argc, char* argv[])
{
    // Drawing needs the font system of a GUI application; without a display
    // it runs on the offscreen platform.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (cron, CI, ssh) Qt falls back to /tmp/runtime-<user>
    // and says so on standard error, where only the system's messages belong.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = "/tmp/runtime-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
        if (::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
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
