#pragma once

#include "platform/core/Result.h"
#include "workstation/Screens.h"

#include <QString>
#include <QStringList>

#include <optional>

class QApplication;

namespace workstation {

// The production program's command line.
struct StartOptions {
    std::optional<QString> home;   // --home DIR
    QString screenshot;            // --screenshot FILE: save a picture of the window and end
    Screen screen = Screen::Simple;   // --screen NAME: the screen the picture shows
    bool splash = true;            // --no-splash
    bool reportStartup = false;    // --report-startup: "shown" on standard output once the simple screen shows
};

// The options, or why the command line is malformed.
platform::Result<StartOptions> ParseStartOptions(const QStringList& arguments);
QString StartUsage();

// Start-up to the end of the program: one copy per program directory (a
// later copy brings the first one's window to the front and ends), the
// frame, the last card, the simple screen, the event loop. The exit status.
int RunProgram(QApplication& app, const StartOptions& options);

} // namespace workstation
