/*
 * Widget tests for the database screen and its dialogs, on a fixture that supplies a session and
 * records. The screen gets a printer selector that never yields a device and a callback that logs
 * each requested screen switch, so navigation can be checked without a main window. The tests
 * cover searching and loading a row, saving and restoring grid column layout, the date and batch
 * print dialogs, and the print preview page count.
 */
#include "tests/workstation/DatabaseFixture.h"

#include "workstation/GridLayoutFile.h"
#include "workstation/widgets/DatabaseScreen.h"
#include "workstation/widgets/DateSearchDialog.h"
#include "workstation/widgets/LoadingWindow.h"
#include "workstation/widgets/PrintOptionsDialog.h"
#include "workstation/widgets/PrintPreviewView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace workstation;

namespace {

class NoPrinter : public printing::PrinterSelector {
public:
    std::unique_ptr<printing::PrintDevice> choosePrinter() override { return nullptr; }
};

class DatabaseScreenView : public testsupport::DatabaseFixture {
protected:
    NoPrinter printers;
    std::vector<Screen> switched;

    std::unique_ptr<DatabaseScreen> open()
    {
        // The callback only records the target screen; tests read switched to see where the view
        // asked to go.
        auto view = std::make_unique<DatabaseScreen>(*session, printers, [this](Screen s) { switched.push_back(s); });
        view->resize(800, 500);
        view->show();
        return view;
    }
    // GridLayoutPath builds the file path from the temporary home and the name Staff; the search
    // and layout tests both read this path.
    QString layoutPath() const { return GridLayoutPath(tmp.home(), QStringLiteral("Staff")); }
};

TEST_F(DatabaseScreenView, TypedSearchFillsTheGridAndADoubleClickLoadsTheRow)
{
    addRecords({{3, QStringLiteral("Ada")}, {8, QStringLiteral("Adam")}, {9, QStringLiteral("Bo")}});
    auto view = open();
    auto* searchIn = view->findChild<QComboBox*>(QStringLiteral("searchIn"));
    auto* searchFor = view->findChild<QLineEdit*>(QStringLiteral("searchFor"));
    ASSERT_TRUE(searchIn && searchFor);
    EXPECT_EQ(searchIn->count(), 3);

    view->presenter().chooseSearchColumn(2);
    searchIn->setCurrentIndex(2);
    QTest::keyClicks(searchFor, QStringLiteral("ad"));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("search")), Qt::LeftButton);
    QTableView* grid = view->grid();
    // Two of the three records start with ad, yet three rows are expected; the third row's second
    // column carries the match count text.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(2, 1).data().toString(), QStringLiteral("2 match(s)"));

    const QImage shot = grid->viewport()->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    QStringList shownWhileLoading;
    // Captures the loading window's label only while the window is visible during a load;
    // afterwards the window must be gone.
    QObject::connect(&view->presenter(), &DatabaseScreenPresenter::loading, view.get(), [&](bool on) {
        auto* loading = view->findChild<LoadingWindow*>(QStringLiteral("loadingWindow"));
        if (on && loading && loading->isVisible())
            shownWhileLoading << loading->findChild<QLabel*>()->text();
    });
    // The double click on row 1 is expected to load the record with serial 8, Adam, into the
    // session's card and ask for the Advanced screen.
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(shownWhileLoading, QStringList{QStringLiteral("Loading.....\nPlease wait.")});
    EXPECT_FALSE(view->findChild<LoadingWindow*>());
    EXPECT_EQ(session->card().currentSerial, 8);
    EXPECT_EQ(session->card().fields.values[1], QStringLiteral("Adam"));
    EXPECT_EQ(switched, std::vector<Screen>{Screen::Advanced});
    EXPECT_TRUE(QFile::exists(layoutPath()));   // saved on the way out

    view.reset();
}

TEST_F(DatabaseScreenView, ColumnLayoutComesBackAndADamagedFileIsIgnored)
{
    {
        auto view = open();
        // Widens logical column 2 to 333 pixels and moves it to visual position 1; running
        // AdvancedScreen leaves the screen, which saves the layout for the second view to restore.
        view->grid()->horizontalHeader()->resizeSection(2, 333);
        view->grid()->horizontalHeader()->moveSection(2, 1);
        view->run(Command::AdvancedScreen);
    }
    {
        auto view = open();
        EXPECT_EQ(view->grid()->columnWidth(2), 333);
        EXPECT_EQ(view->grid()->horizontalHeader()->visualIndex(2), 1);
    }
    // Each damaged or empty file must leave the default order, with column 2 back at visual
    // position 2.
    for (const QByteArray& junk : {QByteArray("FPSpread 3.0\x01\x02"), QByteArray("Velkarion grid layout\n\xff\xff"),
                                   QByteArray()}) {
        QFile file(layoutPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk);
        file.close();
        auto view = open();
        EXPECT_EQ(view->grid()->horizontalHeader()->visualIndex(2), 2);
    }
}

TEST(DatabaseDialogs, DateDialogAnyBoxesDisableTheirInput)
{
    DateSearchDialog dialog(nullptr, QDate(2001, 3, 14));
    auto* anyDay = dialog.findChild<QCheckBox*>(QStringLiteral("anyDay"));
    QTest::mouseClick(anyDay, Qt::LeftButton);
    EXPECT_FALSE(dialog.findChild<QSpinBox*>(QStringLiteral("day"))->isEnabled());
    EXPECT_EQ(DateSearchPattern(dialog.choice()), QStringLiteral("03,??,2001"));
}

TEST(DatabaseDialogs, PrintOptionsReturnTheChoice)
{
    BatchPrintOptions defaults;
    defaults.printTime = 45;
    defaults.pauseAfter = 100;
    // The second argument pairs match field names with slots; choosing index 1 picks Name, slot 1.
    PrintOptionsDialog dialog(defaults, {{QStringLiteral("Date+"), 0}, {QStringLiteral("Name"), 1}}, false);
    QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("matchingCards")), Qt::LeftButton);
    dialog.findChild<QComboBox*>(QStringLiteral("matchField"))->setCurrentIndex(1);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("matchText")), QStringLiteral("smi"));
    dialog.accept();
    const BatchPrintOptions o = dialog.options();
    EXPECT_EQ(o.cards, BatchPrintOptions::Cards::Matching);
    EXPECT_EQ(o.matchSlot, 1);
    EXPECT_EQ(o.matchText, QStringLiteral("smi"));
    EXPECT_EQ(o.printTime, 45);
    // With false as the last constructor argument, the selected-cards option is expected to be
    // disabled; the print time given in the defaults passes through unchanged.
    EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("selectedCards"))->isEnabled());
}

} // namespace

namespace {

TEST_F(DatabaseScreenView, PrintPreviewShowsOnePageOrTwoForDoubleSidedCards)
{
    // Print mode code 0 is expected to give one preview page and code 3 two.
    for (const auto& [mode, pages] : {std::pair{0, 1}, std::pair{3, 2}}) {
        session->print().placement.printMode = render::PrintModeOfCode(mode);
        bool closed = false;
        PrintPreviewView preview(*session, nullptr, [&closed] { closed = true; });
        preview.resize(600, 500);
        preview.show();
        // A short wait lets the preview render its pages before they are counted.
        QTest::qWait(50);
        EXPECT_EQ(preview.pageCount(), pages) << mode;
        EXPECT_TRUE(preview.pageText().startsWith(QStringLiteral("Page 1"))) << preview.pageText().toStdString();
        QTest::mouseClick(preview.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
        EXPECT_TRUE(closed);
    }
}

} // namespace
