/*
 * Parses the command line and runs the program: it checks the program directory, stops when
 * another instance holds it, builds the reporter, capture host, printer choice, session and main
 * window, then shows the data entry screen and runs the event loop. With a screenshot file it
 * switches to the asked screen, saves the window's picture after a delay and exits with whether
 * the save worked.
 */
#include "workstation/widgets/ProgramStart.h"

#include "capture/widgets/CameraChoiceDialog.h"
#include "platform/core/ProgramHome.h"
#include "workstation/SingleInstance.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/MainWindow.h"
#include "workstation/widgets/MessageBoxReporter.h"
#include "workstation/widgets/PrinterChoice.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace workstation {

namespace {

// How long the screenshot waits for the window to settle.
constexpr int ScreenshotDelayMs = 1000;   // after the interface screen's first poll (750 ms)

std::optional<Screen> ScreenNamed(const QString& name)
{
    // Names match regardless of case; an unknown name gives nullopt.
    const QString n = name.toLower();
    if (n == QLatin1String("simple")) return Screen::Simple;
    if (n == QLatin1String("advanced")) return Screen::Advanced;
    if (n == QLatin1String("database")) return Screen::Database;
    if (n == QLatin1String("preview")) return Screen::CardPreview;
    if (n == QLatin1String("photo-preview")) return Screen::PhotoPreview;
    if (n == QLatin1String("interface")) return Screen::Interface;
    return std::nullopt;
}

// Pictures for the toolbars: the desktop's icon theme when it has them, else
// the Tango set when installed.
void ChooseIconTheme()
{
    // A theme that already has the print icon is kept; with neither that icon nor a Tango
    // directory the theme is left as it is.
    if (QIcon::hasThemeIcon(QStringLiteral("document-print")))
        return;
    for (const QString& dir : QIcon::themeSearchPaths())
        if (QDir(dir + QStringLiteral("/Tango")).exists()) {
            QIcon::setThemeName(QStringLiteral("Tango"));
            return;
        }
}

} // namespace

QString StartUsage()
{
    return QStringLiteral("usage: velkarion [--home DIR] [--no-splash] [--screenshot FILE.png "
                          "[--screen simple|advanced|database|preview|photo-preview|interface]]");
}

platform::Result<StartOptions> ParseStartOptions(const QStringList& args)
{
    StartOptions options;
    // Every argument must be a known flag; a value flag with no value, an empty value or an
    // unknown screen name fails the whole parse with the usage text. For example "--screen
    // Database" gives Screen::Database, while "--home" alone fails.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--no-splash")) {
            options.splash = false;
        } else if (a == QLatin1String("--report-startup")) {
            options.reportStartup = true;
        } else if (a == QLatin1String("--home") && hasValue && !args[i + 1].isEmpty()) {
            options.home = args[++i];
        } else if (a == QLatin1String("--screenshot") && hasValue && !args[i + 1].isEmpty()) {
            options.screenshot = args[++i];
        } else if (a == QLatin1String("--screen") && hasValue && ScreenNamed(args[i + 1])) {
            options.screen = *ScreenNamed(args[++i]);
        } else {
            return platform::Fail(StartUsage());
        }
    }
    // A screenshot run never shows the splash, whatever the flags said.
    if (!options.screenshot.isEmpty())
        options.splash = false;
    return options;
}

int RunProgram(QApplication& app, const StartOptions& options)
{
    const platform::ProgramHome home = platform::ProgramHome::Locate(options.home);
    // A home that cannot be found or created stops the program with a message and exit code 1
    // before anything else starts.
    if (home.directory().isEmpty() || !QDir().mkpath(home.directory())) {
        MessageBoxReporter(nullptr).show(platform::Message{
            platform::InternalCaption(), QStringLiteral("Software not setup correctly.\n\nPlease re-install the software."),
            platform::Message::Icon::Stop});
        return 1;
    }
    SingleInstance instance(home.directory());
    // When the claim fails this start ends at once with exit code 0.
    if (!instance.claim())
        return 0;
    ChooseIconTheme();

    MessageBoxReporter reporter;
    capture::WidgetCaptureHost captureHost;
    // These are made without a parent because the window takes them when it is built; each gets
    // the window as parent once it exists.
    PrinterChoice printers(nullptr, reporter);
    WorkstationSession session(home, reporter, captureHost);
    MainWindow window(session, reporter, printers);
    reporter.setParent(&window);
    captureHost.setParent(&window);
    printers.setParent(&window);
    // A second start's request brings this window forward: restored if minimized, then raised and
    // activated.
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    });

    window.show();
    if (options.splash)
        window.showSplash();
    // The startup state is loaded after the window shows; on failure the program exits with 1
    // without running the event loop.
    if (!session.loadStartupState())
        return 1;
    // Simple is always shown first, even when a screenshot asks for another screen.
    window.navigator().switchScreen(Screen::Simple);
    if (options.reportStartup)
        QTimer::singleShot(0, &window, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        });

    if (!options.screenshot.isEmpty()) {
        if (options.screen != Screen::Simple)
            window.navigator().switchScreen(options.screen);
        QTimer::singleShot(ScreenshotDelayMs, &window, [&] {
            // The exit code tells whether the picture was saved: 0 when saved, 1 when not.
            const bool saved = window.grab().save(options.screenshot);
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}

} // namespace workstation
