// Printing to PDF: cards per second, PDF bytes per card and peak memory of
// `velkarion-cli print` run in-process over 1,000 records (a 480 × 600 photo,
// four texts, a barcode, a logo) into one PDF file, one card per page and 8
// cards per sheet, and the same for 200 records to see that memory stays
// flat in the number of cards.
//
// Every run is a child process of its own, so its peak resident size
// (getrusage) is its own. Goals, printed as PASS/FAIL: at least 300 cards per
// second at 1,000 cards; under 35 KB of PDF per card one per page; peak
// memory at 1,000 cards at most 10 % (and 16 MB) above that at 200.
//
//   print_bench [--cards N] [--keep]     TMPDIR decides where the data goes

#include "carddb/CardBuilder.h"
#include "cardstore/CardLoader.h"
#include "cardstore/RecordStore.h"
#include "cli/CliCommands.h"
#include "platform/core/Reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <random>

namespace {

// Builds one registered card with its photo records once. Then, for each entry in Layouts, it runs
// this same program twice as a child process, first over a fifth of the cards and then over all of
// them. Each child prints through cli::RunCli in-process and writes one JSON line with its wall
// time, processor time, file count, PDF bytes and peak resident size; Spawn reads that line into a
// RunResult. main judges the larger run on speed, on memory growth over the smaller run and, where
// sizeGoal is set, on KB per card. A failed run ends everything with exit 1.
const QString CardName = QStringLiteral("Bench");
constexpr double PhotoGoalCardsPerSecond = 300.0;
constexpr double GoalKbPerCard = 35.0;
constexpr double FlatRatio = 1.10;
// 16 MB expressed in kilobytes, the unit PeakKb reports.
constexpr long long FlatSlackKb = 16 * 1024;

struct Layout {
    const char* name;
    const char* text;
    bool sizeGoal;   // the PDF bytes per card are held to GoalKbPerCard
};
// Each text is passed unchanged to the print command's --layout option.
constexpr Layout Layouts[] = {
    {"one card per page", "0,0,0,0,0,0,0,0", true},
    {"8 cards per sheet", "15,20,5,5,86,54,4,2", false},
};

class QuietReporter final : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message& message) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
        // Prints each message, then answers with that message's own default answer.
        return message.defaultAnswer;
    }
};

long long PeakKb()
{
    rusage usage{};
    // ru_maxrss is the peak over the process's whole life so far, so each child's figure includes
    // its own start-up as well as the print.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;   // kilobytes on Linux
}

// Processor seconds (user and system) of this process so far.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // tv_usec counts microseconds: 2 s and 500000 µs give 2.5 s.
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A face-sized picture as a camera gives it: a gradient with noise, so its
// JPEG is photo-like.
QImage Portrait(int seed)
{
    QImage image(480, 600, QImage::Format_RGB888);
    // A fixed seed gives the same picture on every run, so PDF sizes stay comparable between runs.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-18, 18);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Red rises from 80 toward 200 across the image, green from 100 toward 200 down it,
            // and blue falls from 150 toward 90 across it. Noise of up to ±18 is added and clamped
            // to 0..255.
            const int base[3] = {80 + 120 * x / image.width(), 100 + 100 * y / image.height(), 150 - 60 * x / image.width()};
            for (int c = 0; c < 3; ++c)
                line[3 * x + c] = static_cast<uchar>(std::clamp(base[c] + noise(rng), 0, 255));
        }
    }
    return image;
}

QImage Logo()
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 60, 160));
    p.drawEllipse(10, 10, 180, 180);
    p.setBrush(Qt::white);
    p.drawRect(70, 40, 60, 120);
    return image;
}

// The card "Bench" and records 1 to cards, each with its own photo file.
bool Build(const QString& home, int cards)
{
    carddb::CardBuilder design;
    design.cardSize(85.6, 54);
    carddb::ObjectRow& title = design.label(QStringLiteral("IDENTITY CARD"), 0, 0, 85.6, 8);
    title.fontName = QStringLiteral("Arial");
    title.fontSize = 12;
    title.bold = true;
    title.justify = 2;
    design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 4, 11, 24, 30);
    for (const auto& [caption, y] : {std::pair{QStringLiteral("Name"), 12.0}, std::pair{QStringLiteral("Department"), 20.0}}) {
        carddb::ObjectRow& field = design.userField(caption, 31, y, 51, 7);
        field.fontName = QStringLiteral("Arial");
        field.fontSize = 10;
    }
    carddb::ObjectRow& date = design.date(31, 27, 30, 5);
    date.fontName = QStringLiteral("Arial");
    date.fontSize = 8;
    design.barcode(8, -1, 31, 34, 51, 16);   // Code 39 of the serial
    // A graphic's name is read after the photo directory: "\\logo.png".
    carddb::ObjectRow& logo = design.label(QStringLiteral("\\logo.png"), 4, 43, 10, 10);
    logo.fieldType = carddb::StoredCode(carddb::FieldType::Graphic);

    const QString dir = home + QStringLiteral("/Cards/Bench");
    QDir().mkpath(dir);
    if (auto written = design.write(dir + QStringLiteral("/card.mdb")); !written) {
        std::fprintf(stderr, "%s\n", qPrintable(written.error()));
        return false;
    }
    if (!Logo().save(dir + QStringLiteral("/logo.png")))
        return false;
    cardstore::CardRegistration reg;
    reg.dbq = QStringLiteral(".\\Cards\\Bench\\card.mdb");
    reg.photoDirectory = QStringLiteral(".\\Cards\\Bench\\");
    const platform::ProgramHome programHome(home);
    if (auto registered = cardstore::CardRegistry(programHome).RegisterCard(CardName, reg); !registered) {
        std::fprintf(stderr, "%s\n", qPrintable(registered.error()));
        return false;
    }

    QuietReporter reporter;
    const cardstore::CardEnv env{cardstore::CardRegistry(programHome), reporter, platform::RegionalSettings{}, {}};
    cardstore::CardState state;
    if (auto loaded = cardstore::LoadCard(state, env, CardName); !loaded) {
        std::fprintf(stderr, "%s\n", qPrintable(loaded.error()));
        return false;
    }
    // Four portraits, reused by serial % 4, give neighbouring records different photos without
    // drawing a new picture for each record.
    const QImage portraits[] = {Portrait(1), Portrait(2), Portrait(3), Portrait(4)};
    for (int serial = 1; serial <= cards; ++serial) {
        (void)cardstore::ClearCard(state, env);
        state.loadedRecord = -1;
        state.currentSerial = serial;
        state.fields.values[1] = QStringLiteral("Cardholder %1").arg(serial);
        state.fields.values[2] = QStringLiteral("Department %1").arg(serial % 17);
        (void)state.photo(1)->image.assign(portraits[serial % 4]);
        state.photoAEmpty = false;
        // The first failed save ends the build with false.
        if (!cardstore::SaveRecord(state, env))
            return false;
    }
    cardstore::CloseCard(state, env);
    return true;
}

// One run in this process: prints serials 1 to cards with the layout.
int Child(const QString& home, int cards, const QString& layout, const QString& out)
{
    QString outText, errText;
    QTextStream o(&outText), e(&errText);
    // Serials 1 to cards, for example "1-200", are printed into the single file card.pdf in out.
    const QStringList args{QStringLiteral("--home"), home, QStringLiteral("print"), CardName,
                           QStringLiteral("--serials"), QStringLiteral("1-%1").arg(cards), QStringLiteral("--pdf"),
                           out + QStringLiteral("/card.pdf"), QStringLiteral("--layout"), layout};
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = CpuSeconds();
    // Both clocks are read tightly around RunCli, so process start-up and the JSON output are not
    // counted.
    const int status = cli::RunCli(args, o, e);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    o.flush();
    e.flush();
    if (status != 0) {
        std::fprintf(stderr, "print failed (%d): %s\n", status, qPrintable(errText.right(2000)));
        return 1;
    }
    qint64 bytes = 0;
    // The command's output is read as one file path per line. Each named file's size is added to
    // bytes, and files below counts the newlines.
    for (const QString& file : outText.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        bytes += QFileInfo(file).size();
    const QJsonObject result{{QStringLiteral("seconds"), seconds},
                             {QStringLiteral("cpu"), cpu},
                             {QStringLiteral("files"), static_cast<int>(outText.count(QLatin1Char('\n')))},
                             {QStringLiteral("bytes"), static_cast<double>(bytes)},
                             {QStringLiteral("peakKb"), PeakKb()}};
    // This one compact JSON line on stdout is all that Spawn reads from the child.
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

struct RunResult {
    // ok stays false in the {} that Spawn returns on any failure.
    bool ok = false;
    double seconds = 0;
    double cpu = 0;
    int files = 0;
    double bytes = 0;
    long long peakKb = 0;
};

RunResult Spawn(const QString& home, int cards, const Layout& layout, const QString& out)
{
    // The output directory is emptied before and after each run, so every run starts empty and no
    // files pile up across runs.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Five arguments after the program path make args.size() equal 6 in the child, which is
    // exactly what main tests for.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), home, QString::number(cards), QLatin1String(layout.text), out});
    // waitForFinished(-1) waits with no time limit.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    const QJsonObject j = QJsonDocument::fromJson(child.readAllStandardOutput().trimmed()).object();
    QDir(out).removeRecursively();
    return {true,
            j[QStringLiteral("seconds")].toDouble(),
            j[QStringLiteral("cpu")].toDouble(),
            j[QStringLiteral("files")].toInt(),
            j[QStringLiteral("bytes")].toDouble(),
            static_cast<long long>(j[QStringLiteral("peakKb")].toDouble())};
}

} // namespace

int main(int argc, char** argv)
{
    // This is set before QGuiApplication is created so the program can start without a display;
    // the children inherit the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child test comes before option parsing, so a child never reads --cards or --keep.
    if (args.size() == 6 && args[1] == QLatin1String("--child"))
        return Child(args[2], args[3].toInt(), args[4], args[5]);

    int cards = 1000;
    bool keep = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cards") && i + 1 < args.size())
            cards = std::max(args[++i].toInt(), 10);
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
    }
    // The smaller run is a fifth of the cards: 1000 cards give 200, and the 10-card minimum gives
    // 2.
    const int small = std::max(cards / 5, 1);

    QTemporaryDir dir;
    // With --keep the data directory stays after exit; its path is printed with the build time.
    dir.setAutoRemove(!keep);
    const QString home = dir.path() + QStringLiteral("/home");
    const QString out = dir.path() + QStringLiteral("/out");
    QElapsedTimer timer;
    timer.start();
    if (!Build(home, cards)) {
        std::fprintf(stderr, "could not build the benchmark card\n");
        return 1;
    }
    std::printf("built %d records with photos in %.1f s (%s)\n", cards, timer.nsecsElapsed() / 1e9, qPrintable(dir.path()));

    bool pass = true;
    for (const Layout& layout : Layouts) {
        RunResult runs[2];
        const int counts[2] = {small, cards};
        for (int k = 0; k < 2; ++k) {
            runs[k] = Spawn(home, counts[k], layout, out);
            if (!runs[k].ok) {
                std::printf("FAIL %s, %d cards: the run failed\n", layout.name, counts[k]);
                return 1;
            }
            std::printf("%-18s %5d cards: %6.2f s (processor %6.2f s), %7.1f cards/s (%7.1f per processor second), "
                        "%d PDF file(s), %5.1f KB per card, peak %6.1f MB\n",
                        layout.name, counts[k], runs[k].seconds, runs[k].cpu, counts[k] / runs[k].seconds,
                        counts[k] / runs[k].cpu, runs[k].files, runs[k].bytes / 1024.0 / counts[k], runs[k].peakKb / 1024.0);
        }
        // Speed is judged on the larger run only: 1000 cards in 2.5 s give 400 cards/s, a pass.
        const double rate = cards / runs[1].seconds;
        const bool fast = rate >= PhotoGoalCardsPerSecond;
        const long long growth = runs[1].peakKb - runs[0].peakKb;
        // Either bound is enough to pass. Say the small run peaks at 150,000 KB and the large one
        // at 170,000 KB. That is above the 10 % bound of 165,000 KB, and the 20,000 KB growth is
        // above 16,384 KB, so it fails.
        const bool flat = runs[1].peakKb <= runs[0].peakKb * FlatRatio || growth <= FlatSlackKb;
        std::printf("%s %s: %.1f cards/s (goal %.0f)\n", fast ? "PASS" : "FAIL", layout.name, rate, PhotoGoalCardsPerSecond);
        std::printf("%s %s: peak memory %+.1f MB from %d to %d cards (flat: at most +10 %% or +16 MB)\n",
                    flat ? "PASS" : "FAIL", layout.name, growth / 1024.0, small, cards);
        // Bytes of the larger run divided by its cards: 30,720,000 bytes over 1000 cards is 30.0
        // KB, under the 35 KB goal.
        const double kbPerCard = runs[1].bytes / 1024.0 / cards;
        const bool compact = !layout.sizeGoal || kbPerCard < GoalKbPerCard;
        if (layout.sizeGoal)
            std::printf("%s %s: %.1f KB of PDF per card (goal under %.0f)\n", compact ? "PASS" : "FAIL", layout.name,
                        kbPerCard, GoalKbPerCard);
        // A missed goal in one layout does not stop the other layout from running.
        pass = pass && fast && flat && compact;
    }
    return pass ? 0 : 1;
}
