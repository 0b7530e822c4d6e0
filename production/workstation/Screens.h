#pragma once

#include <QString>

// The screens of the production window and the commands that select them.
namespace workstation {

enum class Screen : int {
    None = 0,
    Simple = 1,
    Advanced = 2,
    Database = 4,
    CardPreview = 8,
    PhotoPreview = 9,
    Outbox = 10,
    Inbox = 11,
    Interface = 13,
};

// Command ids of the frame, its toolbars and its menu.
enum class Command : int {
    None = 0,
    Advanced = 32771,
    Session = 32772,
    Database = 32773,
    Download = 32774,
    TakePicture = 32775,
    Text = 32776,
    Bin = 32777,
    Save = 32778,
    Print = 32779,
    NewCard = 32780,
    Camera = 32781,
    SaveAndPrint = 32782,
    Simple = 32783,
    OtherScreenOptions = 32784,
    DeleteCard = 32786,
    Help = 32787,
    PreviewCard = 32788,
    LoadCard = 32789,
    AdvancedScreen = 32790,
    PrintView = 32810,
    Exit = 32807,
    Next = 32812,
    Previous = 32813,
    GotoDatabase = 32814,
    ResetQuery = 32815,
    PhotoPreview = 32816,
    SendBadges = 32821,
    DeleteBadge = 32822,
    OutboxPrintSpreadsheet = 32823,
    Outbox = 32824,
    Inbox = 32832,
    ReceiveBadges = 32833,
    BadgeInformation = 32834,
    PrintBadges = 32835,
    InboxPrintPreview = 32836,
    SaveCards = 32837,
    PrintInboxView = 32838,
    DatabaseScreen = 32839,
    DataInterface = 32841,
    PrintSpreadsheet = 32844,
    Refresh = 32846,
    ShowOnlySelected = 32849,
    CopyPicture = 32850,
    PastePicture = 32851,
    AwardCertificate = 32852,
    PhotoGallery = 32853,
    LoadExcelSpreadsheet = 32856,
    ExportExcel = 32858,
    KeyCreditStatus = 32859,
    ExportText = 32860,
    ExportDatabase = 32861,
    EncodeSmartCard = 32862,
    About = 57664,
};

// The command that selects a screen, and the reverse (None for a command that
// selects none).
Command CommandOf(Screen screen);
Screen ScreenOf(Command command);

// The screen's name as the window shows it ("Simple screen").
QString ScreenName(Screen screen);

} // namespace workstation
