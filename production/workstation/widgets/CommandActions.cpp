/*
 * Builds one QAction per row of a static text table that pairs each command with its menu text,
 * button text, prompt, theme icon name and fallback style picture. The constructor walks the table
 * in order and derives each action's icon, shortcut, tooltip and status tip. It forwards each
 * action's triggered signal as triggered(Command), so listeners dispatch on the command value. The
 * actions are children of this object and are found by command through a map. A command with no
 * table row has no action.
 */
#include "workstation/widgets/CommandActions.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QStyle>

namespace workstation {

namespace {

// One table row. The strings are UTF-8 literals, and "&&" stands for a literal ampersand in menu
// and button text.
struct CommandText {
    Command command;
    const char* menu;     // with its mnemonic
    const char* button;   // under the toolbar picture; empty: menu text
    const char* prompt;   // status-bar prompt and tooltip
    const char* icon;     // freedesktop icon name
    // The style picture used when the theme has no icon by that name. SP_CustomBase marks rows
    // that take no fallback.
    QStyle::StandardPixmap fallback;
};

using SP = QStyle::StandardPixmap;

// Rows with an empty button text use the menu text for the button and tooltip. Rows with an empty
// icon name get no picture. If a command appeared twice, the later row's action would replace the
// earlier one in the map, though both would remain children of the object.
const CommandText Texts[] = {
    {Command::Camera, "&Camera", "Camera", "Choose the camera and take the photo", "camera-photo", SP::SP_DesktopIcon},
    {Command::TakePicture, "&Take picture", "Take picture", "Take the holder's photo", "camera-photo", SP::SP_DesktopIcon},
    {Command::Text, "&Text", "Text", "Type the card's fields", "accessories-text-editor", SP::SP_FileDialogDetailedView},
    {Command::SaveAndPrint, "Save && &print", "Save && print", "Save the card and print it", "document-print", SP::SP_DialogSaveButton},
    {Command::Save, "&Save", "Save", "Save the card", "document-save", SP::SP_DialogSaveButton},
    {Command::Session, "&Session", "Session", "Choose the card design and the printing and serial settings", "preferences-system", SP::SP_FileDialogContentsView},
    {Command::Advanced, "&Advanced", "Advanced", "Show the advanced screen", "go-next", SP::SP_ArrowForward},
    {Command::AdvancedScreen, "&Advanced screen", "Advanced screen", "Back to the advanced screen", "go-previous", SP::SP_ArrowBack},
    {Command::Bin, "&Bin", "Bin", "Throw away the card in hand", "user-trash", SP::SP_TrashIcon},
    {Command::Exit, "E&xit", "Exit", "Finish working and close the program", "system-log-out", SP::SP_DialogCloseButton},
    {Command::Download, "&Download", "Download", "Download the photo from the camera", "go-down", SP::SP_ArrowDown},
    {Command::Database, "&Database", "Database", "Show the card records", "x-office-spreadsheet", SP::SP_FileDialogListView},
    {Command::DatabaseScreen, "Database screen", "Database", "Show all card records", "x-office-spreadsheet", SP::SP_FileDialogListView},
    {Command::Print, "&Print", "Print", "Print the card", "document-print", SP::SP_DialogApplyButton},
    {Command::NewCard, "&New card", "New card", "Start a new card", "document-new", SP::SP_FileIcon},
    {Command::EncodeSmartCard, "&Encode smart card", "Encode chip", "Write the card's data to its smart chip", "media-flash", SP::SP_DriveHDIcon},
    {Command::Simple, "&Simple", "Simple", "Show the simple screen", "go-home", SP::SP_DirHomeIcon},
    {Command::DataInterface, "Data &Interface", "Data Interface", "Show the records waiting in the interface file", "network-server", SP::SP_DriveNetIcon},
    {Command::PreviewCard, "Pre&view card", "Preview card", "Show the selected record on its card", "document-print-preview", SP::SP_FileDialogInfoView},
    {Command::LoadCard, "&Load card", "Load card", "Load the selected record for editing", "document-open", SP::SP_DialogOpenButton},
    {Command::DeleteCard, "De&lete card", "Delete card", "Delete the selected record", "edit-delete", SP::SP_TrashIcon},
    {Command::Previous, "&Previous", "Previous", "Previous record", "go-previous", SP::SP_ArrowBack},
    {Command::Next, "&Next", "Next", "Next record", "go-next", SP::SP_ArrowForward},
    {Command::GotoDatabase, "&Goto database screen", "Database", "Back to the database screen", "go-up", SP::SP_ArrowUp},
    {Command::PhotoPreview, "P&hoto preview", "Photo preview", "Show the photo as it prints", "image-x-generic", SP::SP_FileDialogInfoView},
    {Command::PrintBadges, "Print &badges", "Print badges", "Print the badges listed", "document-print", SP::SP_DialogApplyButton},
    {Command::PrintSpreadsheet, "Print &spreadsheet", "Print list", "Print the list", "x-office-spreadsheet", SP::SP_FileDialogListView},
    {Command::OutboxPrintSpreadsheet, "Print &spreadsheet", "Print list", "Print the outbox list", "x-office-spreadsheet", SP::SP_FileDialogListView},
    {Command::Refresh, "&Refresh", "Refresh", "Read the interface file again", "view-refresh", SP::SP_BrowserReload},
    {Command::DeleteBadge, "&Delete badge", "Delete badge", "Delete the selected badge", "edit-delete", SP::SP_TrashIcon},
    {Command::SendBadges, "Se&nd badges", "Send badges", "Send the badges to the bureau", "mail-forward", SP::SP_ArrowRight},
    {Command::ReceiveBadges, "Recei&ve badges", "Receive badges", "Receive badges from the bureau", "mail-send-receive", SP::SP_ArrowLeft},
    {Command::BadgeInformation, "Badge &information", "Information", "Show the badge's information", "dialog-information", SP::SP_MessageBoxInformation},
    {Command::InboxPrintPreview, "Print pre&view", "Print preview", "Show the badge as it prints", "document-print-preview", SP::SP_FileDialogInfoView},
    {Command::SaveCards, "Sa&ve cards", "Save cards", "Save the received cards", "document-save", SP::SP_DialogSaveButton},
    {Command::PrintInboxView, "Print inbox &view", "Print view", "Print the inbox list", "document-print", SP::SP_DialogApplyButton},
    {Command::Outbox, "Bureau &OutBox", "OutBox", "Show the bureau outbox", "mail-outbox", SP::SP_DirIcon},
    {Command::Inbox, "Bureau &InBox", "InBox", "Show the bureau inbox", "mail-inbox", SP::SP_DirIcon},
    {Command::OtherScreenOptions, "Other screen options", "", "Options of the screen shown", "", SP::SP_CustomBase},
    {Command::LoadExcelSpreadsheet, "Load Excel Spreadsheet", "", "Load records from an Excel workbook", "", SP::SP_CustomBase},
    {Command::CopyPicture, "&Copy picture", "", "Copy the photo to the clipboard", "edit-copy", SP::SP_CustomBase},
    {Command::PastePicture, "&Paste picture", "", "Take the photo from the clipboard", "edit-paste", SP::SP_CustomBase},
    {Command::ExportExcel, "Export to Excel 97", "", "Export the records to an Excel 97 workbook", "", SP::SP_CustomBase},
    {Command::ExportText, "Export with photo filename to Text ", "", "Export the records with their photo files to a text file", "", SP::SP_CustomBase},
    {Command::ExportDatabase, "Export to database", "", "Export the records to a database", "", SP::SP_CustomBase},
    {Command::PhotoGallery, "Photo Gallery", "", "Show the photos of the records", "", SP::SP_CustomBase},
    {Command::AwardCertificate, "Award Certificate", "", "Print an award certificate", "", SP::SP_CustomBase},
    {Command::KeyCreditStatus, "Key credit status", "", "Show the key's credit status", "", SP::SP_CustomBase},
    {Command::Help, "&Help", "Help", "Open the help", "help-browser", SP::SP_DialogHelpButton},
    {Command::About, "&About Velkarion Lite v2.0...", "About", "Program information, version and dealer", "help-about", SP::SP_MessageBoxInformation},
};

QIcon IconFor(const CommandText& t)
{
    // An empty icon name means no picture, and the theme is not asked.
    if (*t.icon == '\0')
        return QIcon();
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(t.icon));
    // The theme icon wins. For SP_CustomBase rows an empty themed icon is returned as is, because
    // that value names no standard picture. For example, with no "edit-copy" in the theme
    // CopyPicture gets no icon, while Print without "document-print" gets the style's apply-button
    // picture.
    if (!themed.isNull() || t.fallback == SP::SP_CustomBase)
        return themed;
    return QApplication::style()->standardIcon(t.fallback);
}

// Only seven commands get a key. Save, Print, NewCard and Refresh use the platform's standard
// sequences. Exit is fixed at Alt+F4, and the picture commands use Ctrl+Shift+C and Ctrl+Shift+V,
// which differ from the standard Copy and Paste keys.
QKeySequence ShortcutFor(Command command)
{
    switch (command) {
    case Command::Exit: return QKeySequence(Qt::ALT | Qt::Key_F4);
    case Command::Save: return QKeySequence::Save;
    case Command::Print: return QKeySequence::Print;
    case Command::NewCard: return QKeySequence::New;
    case Command::CopyPicture: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    case Command::PastePicture: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
    case Command::Refresh: return QKeySequence::Refresh;
    default: return QKeySequence();
    }
}

} // namespace

CommandActions::CommandActions(QObject* parent)
    : QObject(parent)
{
    for (const CommandText& t : Texts) {
        auto* action = new QAction(IconFor(t), QString::fromUtf8(t.menu), this);
        // The button text falls back to the menu text, so CopyPicture's button reads "&Copy
        // picture".
        const QString button = QString::fromUtf8(*t.button ? t.button : t.menu);
        action->setIconText(button);
        action->setShortcut(ShortcutFor(t.command));
        // The tooltip is built as: button text with "&&" reduced to "&", then the shortcut in
        // native text if there is one, then a newline and the prompt. For example, on a platform
        // where Save is Ctrl+S the tooltip reads "Save (Ctrl+S)" over "Save the card".
        // SaveAndPrint, which has no key, reads "Save & print".
        QString tip = QString(button).replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (!action->shortcut().isEmpty())
            tip += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
        action->setToolTip(tip + QStringLiteral("\n") + QString::fromUtf8(t.prompt));
        action->setStatusTip(QString::fromUtf8(t.prompt));
        // The command is copied into a local so the lambda captures the value itself.
        const Command command = t.command;
        connect(action, &QAction::triggered, this, [this, command] { emit triggered(command); });
        m_actions[command] = action;
    }
}

QAction* CommandActions::action(Command command) const
{
    const auto it = m_actions.find(command);
    // Returns null for a command without a table row, so callers must check the result.
    return it == m_actions.end() ? nullptr : it->second;
}

} // namespace workstation
