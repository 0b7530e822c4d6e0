/*
 * Tests for the data interface screen and spreadsheet import, run through the main window on a
 * fixture database with a printer selector that yields no device. activate turns the interface on
 * in the card settings and writes an import file into a folder under the temporary directory. The
 * tests check that DataInterface is offered only while active and that the screen polls the file
 * into its grid. They also check that leaving for the database screen removes the scratch record,
 * and that a CSV import maps columns by heading and numbers serials.
 */
#include "tests/workstation/DatabaseFixture.h"
#include "tests/workstation/TestPrinters.h"

#include "exchange/widgets/SheetPreviewModel.h"
#include "exchange/widgets/SpreadsheetImportDialog.h"
#include "printing/CardPrinting.h"
#include "workstation/widgets/CommandActions.h"
#include "workstation/widgets/DatabaseScreen.h"
#include "workstation/widgets/InterfaceScreen.h"
#include "workstation/widgets/MainWindow.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace workstation;

namespace {

class InterfaceWindow : public testsupport::DatabaseFixture {
protected:
    testsupport::NoPrinter printers;
    std::unique_ptr<MainWindow> window;

    void start()
    {
        window = std::make_unique<MainWindow>(*session, reporter, printers);
        window->navigator().switchScreen(Screen::Simple);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void activate()
    {
        auto& face = card().interfaceSettings;
        face.active = 1;
        face.keyId = QStringLiteral("Name");
        face.path = tmp.dir() + QStringLiteral("/UNIDATA");
        // The folder is created before the file so that the open below can succeed.
        QDir().mkpath(face.path);
        QFile f(face.path + QStringLiteral("/import.pid"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"Ann\",\"x^Name^Ann\"\n");
    }
    QAction* dataInterface() const { return window->actions().action(Command::DataInterface); }
};

TEST_F(InterfaceWindow, DataInterfaceIsOfferedOnlyWhileTheInterfaceIsActive)
{
    start();
    EXPECT_FALSE(dataInterface()->isVisible());
    // While the interface is inactive, the command is ignored and the screen stays Simple.
    window->runCommand(Command::DataInterface);
    EXPECT_EQ(window->navigator().screen(), Screen::Simple);

    activate();
    window->navigator().switchScreen(Screen::Advanced);
    EXPECT_TRUE(dataInterface()->isVisible());
    EXPECT_TRUE(dataInterface()->isEnabled());
}

TEST_F(InterfaceWindow, TheScreenPollsShowsTheRecordAndDatabaseGivesTheTypedCardBack)
{
    start();
    activate();
    card().fields.values[1] = QStringLiteral("Typed");
    window->runCommand(Command::DataInterface);
    auto* screen = qobject_cast<InterfaceScreen*>(window->view());
    ASSERT_NE(screen, nullptr);
    // Entering the screen is expected to create the scratch record; after switching to the
    // database screen it must be gone and the typed field text restored.
    EXPECT_TRUE(exists(cardstore::ScratchSerial));
    QTableView* grid = screen->grid();
    // Rows appear only after the screen has polled the file, so the count is retried for up to 3
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 2, 3000);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Photo required"));
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("Ann"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_GT(grid->columnWidth(2), grid->columnWidth(0));   // 12 characters against 8

    window->runCommand(Command::Database);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DatabaseScreen*>(window->view()) != nullptr, 2000);
    EXPECT_EQ(card().fields.values[1], QStringLiteral("Typed"));
    EXPECT_FALSE(exists(cardstore::ScratchSerial));
}

TEST_F(InterfaceWindow, SpreadsheetImportMapsByHeadingSkipsEmptyRowsAndNumbersFromTheTypedStart)
{
    const QString csv = tmp.dir() + QStringLiteral("/people.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Other,name\nx,Ann\ny,\nz,Bob\n");
    }
    // With serials 1 and 2 taken, a start of 1 and a step of 5 are expected to give Ann serial 6
    // and Bob serial 11, while the row with an empty name is skipped.
    addNumbered(2);   // serials 1 and 2 are taken
    exchange::SpreadsheetImportDialog dialog(card(), session->env(), QString());
    EXPECT_FALSE(dialog.openWorkbook(tmp.dir() + QStringLiteral("/missing.xls")));
    ASSERT_TRUE(dialog.openWorkbook(csv));
    auto* sheets = dialog.findChild<QListWidget*>(QStringLiteral("sheets"));
    ASSERT_EQ(sheets->count(), 1);
    EXPECT_EQ(sheets->item(0)->text(), QStringLiteral("Sheet1"));
    sheets->setCurrentRow(0);
    auto* preview = dialog.findChild<QTableView*>(QStringLiteral("preview"));
    // The preview is expected to have 66 columns although the file has two, and three rows, with
    // the heading row not counted.
    EXPECT_EQ(preview->model()->columnCount(), 66);
    EXPECT_EQ(preview->model()->rowCount(), 3);
    EXPECT_EQ(preview->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B\nname"));
    // Column B's heading name matches the Name field despite the difference in case, so its cells
    // are tinted; column A's heading Other matches nothing and stays white.
    EXPECT_EQ(preview->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xAF));
    EXPECT_EQ(preview->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    dialog.findChild<QLineEdit*>(QStringLiteral("serialStart"))->setText(QStringLiteral("1"));
    dialog.findChild<QLineEdit*>(QStringLiteral("serialInc"))->setText(QStringLiteral("5"));
    dialog.findChild<QPushButton*>(QStringLiteral("start"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.report().skipped, 1);
    EXPECT_EQ(card().records->FindRecord(6).value()->values[1], QStringLiteral("Ann"));
    EXPECT_EQ(card().records->FindRecord(11).value()->values[1], QStringLiteral("Bob"));
    EXPECT_EQ(reporter.texts().last(), QStringLiteral("Import from Excel 97 spreadsheet complete."));
}

} // namespace
