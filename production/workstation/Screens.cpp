/*
 * Maps screens to the commands that select them, and back, through one table of pairs searched in
 * either direction. It also gives each screen the name the window shows.
 */
#include "workstation/Screens.h"

#include <array>
#include <utility>

namespace workstation {

namespace {

// One pair for each screen that has a command. Commands absent here, such as AdvancedScreen or
// DatabaseScreen, map to Screen::None in ScreenOf.
constexpr std::array<std::pair<Screen, Command>, 8> ScreenCommands{{
    {Screen::Simple, Command::Simple},
    {Screen::Advanced, Command::Advanced},
    {Screen::Database, Command::Database},
    {Screen::CardPreview, Command::PreviewCard},
    {Screen::PhotoPreview, Command::PhotoPreview},
    {Screen::Outbox, Command::Outbox},
    {Screen::Inbox, Command::Inbox},
    {Screen::Interface, Command::DataInterface},
}};

} // namespace

Command CommandOf(Screen screen)
{
    // A linear search that returns the first match. Each screen and each command appears once, so
    // the table's order does not change the result.
    for (const auto& [s, c] : ScreenCommands)
        if (s == screen)
            return c;
    return Command::None;
}

Screen ScreenOf(Command command)
{
    for (const auto& [s, c] : ScreenCommands)
        if (c == command)
            return s;
    return Screen::None;
}

QString ScreenName(Screen screen)
{
    switch (screen) {
    case Screen::Simple: return QStringLiteral("Simple screen");
    case Screen::Advanced: return QStringLiteral("Advanced screen");
    case Screen::Database: return QStringLiteral("Database screen");
    case Screen::CardPreview: return QStringLiteral("Card preview");
    case Screen::PhotoPreview: return QStringLiteral("Photo preview");
    case Screen::Outbox: return QStringLiteral("Bureau OutBox");
    case Screen::Inbox: return QStringLiteral("Bureau InBox");
    case Screen::Interface: return QStringLiteral("Data Interface");
    case Screen::None: break;
    }
    // Screen::None, and any value outside the enum, gets an empty name.
    return QString();
}

} // namespace workstation
