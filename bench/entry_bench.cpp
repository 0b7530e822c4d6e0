// Data entry: wall time from a key press in a field to the live card preview
// repainted, and Save of a record with a photo from the command to the record
// and its photo file on disk. A card of 20 objects in a fresh program
// directory.
//
// Goals, printed as PASS/FAIL: median key-to-preview under 30 ms; median
// Save under 50 ms.
//
//   entry_bench [--runs N]       (QT_QPA_PLATFORM=offscreen works)

#include "capture/CaptureHost.h"
#include "carddb/CardBuilder.h"
#include "cardstore/CardRegistry.h"
#include "platform/core/Reporter.h"
#include "ui/widgets/CardPreviewWidget.h"
#include "workstation/WorkstationSession.h"
#include "workstation/widgets/EntryScreenView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Builds a registered card in a temporary program directory, starts a workstation session on it
// and shows the advanced entry screen. It then times two things: single key clicks into the first
// field, each followed by a forced repaint of the preview, and saveCard calls on new records that
// each hold a pasted picture. Messages and camera choices are answered by the two local classes,
// so nothing waits for a person. Median and Percentile95 summarise the samples, but only the
// medians decide PASS/FAIL and the exit code.
constexpr double KeyGoalMs = 30.0;
constexpr double SaveGoalMs = 50.0;
const QString CardName = QStringLiteral("Bench Pass");

class YesReporter : public platform::Reporter {
public:
    // Prints only messages whose sole button is Ok, which ask nothing, and answers them Ok. Every
    // other button set is answered Yes, so confirmations go ahead.
    platform::Message::Answer show(const platform::Message& m) override
    {
        if (m.buttons == platform::Message::Buttons::Ok)
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return m.buttons == platform::Message::Buttons::Ok ? platform::Message::Answer::Ok
                                                           : platform::Message::Answer::Yes;
    }
};

class NoCamera : public capture::CaptureHost {
public:
    // Gives -1 as the choice rather than no choice; choosePictureFile below gives no choice at
    // all.
    std::optional<int> chooseCamera(const capture::CameraList&) override { return -1; }
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList&, const capture::CameraList&) override
    {
        return std::make_pair(-1, -1);
    }
    std::optional<QString> choosePictureFile(const QString&) override { return std::nullopt; }
};

// Writes the card database and registers it as CardName, with paths relative to the program
// directory. Then stores CardName as LastDB in the program ini. Returns false as soon as any step
// fails.
bool MakeHome(const QString& dir)
{
    carddb::CardBuilder design;
    design.cardSize(85.6, 54);
    for (int i = 0; i < 6; ++i)
        design.label(QStringLiteral("Label %1").arg(i), 2, 2 + 5 * i, 30, 4);
    for (int i = 0; i < 8; ++i)
        design.userField(QStringLiteral("Field %1").arg(i + 1), 35, 2 + 5 * i, 30, 4);
    design.date(2, 40, 20, 4);
    design.serial(8, 2, 46, 20, 4);
    design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 66, 2, 18, 24);
    design.barcode(9, 2, 35, 42, 30, 10);
    design.barcode(9, 3, 66, 42, 18, 10);
    if (!design.write(dir + QStringLiteral("/Cards/Bench/card.mdb")).ok())
        return false;
    cardstore::CardRegistration reg;
    reg.dbq = QStringLiteral(".\\Cards\\Bench\\card.mdb");
    reg.photoDirectory = QStringLiteral(".\\Cards\\Bench\\");
    if (!cardstore::CardRegistry(platform::ProgramHome(dir)).RegisterCard(CardName, reg).ok())
        return false;
    platform::ProfileFile ini(platform::ProgramHome(dir).programIni());
    return ini.writeString(QStringLiteral("General"), QStringLiteral("LastDB"), CardName).ok();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // For an even count the upper middle is taken: 4 samples give index 2.
    return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // The index is size*95/100, capped at the last element: 100 samples give index 95, 10 give 9
    // and 1 gives 0. The empty check comes first, so size()-1 never wraps.
    return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

void Print(const char* what, const std::vector<double>& ms, double goal)
{
    const double median = Median(ms);
    // PASS depends on the median alone; the p95 figure is printed for information.
    std::printf("%-28s median %7.2f ms  p95 %7.2f ms  (%zu runs)  goal < %.0f ms  %s\n", what, median,
                Percentile95(ms), ms.size(), goal, median < goal ? "PASS" : "FAIL");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    int runs = 100;
    const QStringList args = app.arguments();
    // at > 0 skips the program name itself. A non-numeric count reads as 0 and is raised to 1.
    if (const auto at = args.indexOf(QStringLiteral("--runs")); at > 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    QTemporaryDir dir;
    if (!MakeHome(dir.path())) {
        std::fprintf(stderr, "cannot make the program directory\n");
        return 1;
    }
    YesReporter reporter;
    NoCamera host;
    workstation::WorkstationSession session(platform::ProgramHome(dir.path()), reporter, host);
    if (!session.loadStartupState())
        return 1;
    session.endStartup();

    workstation::EntryScreenView view(workstation::EntryScreen::Advanced, session,
                                      workstation::EntryServices{reporter, nullptr, nullptr, {}, {}});
    view.resize(1100, 650);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.presenter().fillFields();
    QApplication::processEvents();

    auto* field = view.findChild<QLineEdit*>(QStringLiteral("field1"));
    field->setFocus();
    std::vector<double> keyMs;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        // Clearing past 30 characters stops the field's length, and so each click's work, from
        // growing with the run count.
        if (field->text().size() > 30)
            field->clear();
        // Pending events are handled before the timer starts, so their cost is not charged to this
        // click.
        QApplication::processEvents();
        timer.start();
        QTest::keyClick(field, static_cast<char>('a' + i % 26));
        // The repaint is forced inside the timed span, so the sample covers the painted preview
        // and not only the key handling.
        view.preview().repaint();
        keyMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    QImage picture(640, 480, QImage::Format_RGB888);
    picture.fill(QColor(90, 120, 200));
    std::vector<double> saveMs;
    workstation::EntryPresenter& entry = view.presenter();
    // Saves run a quarter as many times as key clicks, but at least 10: 100 runs give 25 saves,
    // and 20 runs give 10.
    for (int i = 0; i < std::max(10, runs / 4); ++i) {
        entry.newCard();
        entry.pastePicture(picture);
        entry.setFieldText(1, QStringLiteral("Holder %1").arg(i));
        // Only saveCard is timed; the new card, the picture and the field text are set up
        // beforehand.
        timer.start();
        const bool saved = entry.saveCard();
        saveMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!saved) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
    }
    Print("key press to preview", keyMs, KeyGoalMs);
    Print("Save with a photo", saveMs, SaveGoalMs);
    return Median(keyMs) < KeyGoalMs && Median(saveMs) < SaveGoalMs ? 0 : 1;
}
