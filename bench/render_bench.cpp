// DrawCard timings: one credit card (85.6 × 54 mm) with a photo, four texts,
// a barcode and a logo, drawn at 300 dpi (as printed) and at 96 dpi (a
// preview's repaint) onto a white picture. The first drawing in the process
// (fonts found and loaded) is timed on its own; the goals are for every
// later one.

#include "carddb/CardBuilder.h"
#include "carddb/Schema.h"
#include "cardstore/CardLoader.h"
#include "cardstore/CardRenderInput.h"
#include "cardstore/CardRegistry.h"
#include "cardstore/CardState.h"
#include "platform/core/Reporter.h"
#include "render/drawing/DrawCard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <cstdio>
#include <memory>

namespace {

struct Resolution {
    const char* name;
    int dpi;
    double goalMs;
};
// Entries run in this order: index 0, the 300 dpi card, is also the page main draws once to time
// the first drawing in the process, and each index picks the same slot in BenchCard::pages and
// g_steadyMs.
constexpr Resolution Resolutions[] = {
    {"DrawCard/credit_card_300dpi", 300, 20.0},
    {"DrawCard/repaint_96dpi", 96, 3.0},
};

// A white picture of the card's size at dpi.
QImage CardPicture(int widthThou, int heightThou, int dpi)
{
    // Pixels come from thousandths of an inch as thou × dpi / 1000, rounded: a width of 3000 thou
    // gives 900 pixels at 300 dpi and 288 at 96 dpi.
    QImage page(static_cast<int>(std::lround(widthThou * dpi / 1000.0)),
                static_cast<int>(std::lround(heightThou * dpi / 1000.0)), QImage::Format_RGB32);
    // A metre is 1 / 0.0254 inches, so 300 dpi becomes lround(11811.02) = 11811 dots per metre,
    // and the picture carries the resolution it was sized for.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    page.setDotsPerMeterX(dpm);
    page.setDotsPerMeterY(dpm);
    return page;
}

// Every message goes to stderr and is answered Ok, so no message raised while building, loading or
// drawing waits for an answer.
class PrintingReporter : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message& message) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(message.text));
        return platform::Message::Answer::Ok;
    }
};

// A registered credit card with its record in hand, in a temporary program
// directory.
struct BenchCard {
    // The temporary program home holds card.mdb and logo.png, and the registration is made against
    // it; it is removed when BenchCard is destroyed.
    QTemporaryDir dir;
    PrintingReporter reporter;
    std::unique_ptr<cardstore::CardEnv> env;
    cardstore::CardState state;
    // One white picture for each Resolutions entry, at the same index; it is made once in build
    // and refilled by draw, so allocating it is never timed.
    QImage pages[std::size(Resolutions)];
    render::CardPlacement placement;
    render::RenderInput input;
    render::DrawSettings settings;
    // Prepared once in build from input; each drawing gets its address through DrawContext.
    render::GraphicCache graphics;

    // The steps depend on their order: the database and logo must be written before registering,
    // registering before LoadCard, and the loaded state before CardRenderInput. Any false leaves
    // the card unusable, and main then exits.
    bool build()
    {
        if (!dir.isValid())
            return false;
        const platform::ProgramHome home(dir.path());
        const QString cardDir = dir.filePath(QStringLiteral("Cards/Bench"));

        carddb::CardBuilder design;
        design.cardSize(85.6, 54);
        // Photo object 'a' is what later gives the state a photo(1) slot to fill.
        design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 4, 8, 25, 32).borderOn = true;
        carddb::ObjectRow& title = design.label(QStringLiteral("VISITOR PASS"), 32, 4, 50, 8);
        title.fontSize = 16;
        title.bold = true;
        title.justify = 2;
        design.userField(QStringLiteral("Name"), 32, 14, 50, 7).fontSize = 12;
        carddb::ObjectRow& company = design.userField(QStringLiteral("Company"), 32, 22, 50, 10);
        company.fontSize = 9;
        // The company text set below is long, so this field wraps it instead of drawing one line.
        company.flag = carddb::StoredCode(carddb::ObjectFlag::WordWrap);
        design.serial(8, 32, 33, 50, 5).fontSize = 8;
        design.barcode(8, -1, 32, 40, 50, 10);
        // An empty label turned into a Graphic whose content names logo.png, the file written
        // beside card.mdb just below.
        carddb::ObjectRow& logo = design.label(QString(), 4, 42, 25, 10);
        logo.fieldType = carddb::StoredCode(carddb::FieldType::Graphic);
        logo.content = QStringLiteral("\\logo.png");
        if (!design.write(cardDir + QStringLiteral("/card.mdb")).ok())
            return false;

        QImage logoPicture(300, 120, QImage::Format_RGB32);
        logoPicture.fill(QColor(20, 60, 160));
        QPainter(&logoPicture).fillRect(20, 20, 260, 80, QColor(240, 200, 40));
        if (!logoPicture.save(cardDir + QStringLiteral("/logo.png")))
            return false;

        cardstore::CardRegistration registration;
        // Paths are relative to the program home, with backslash separators, and point at the
        // directory written above.
        registration.dbq = QStringLiteral(".\\Cards\\Bench\\card.mdb");
        registration.photoDirectory = QStringLiteral(".\\Cards\\Bench\\");
        if (!cardstore::CardRegistry(home).RegisterCard(QStringLiteral("Bench"), registration).ok())
            return false;

        // The environment is built on the heap and kept for as long as BenchCard, together with
        // the reporter it is given.
        env = std::make_unique<cardstore::CardEnv>(
            cardstore::CardEnv{cardstore::CardRegistry(home), reporter, platform::RegionalSettings{}, {}});
        if (!cardstore::LoadCard(state, *env, QStringLiteral("Bench")).ok())
            return false;

        // A captured photo: 600 × 800 pixels of 24 bits.
        QImage photo(600, 800, QImage::Format_RGB888);
        // A gradient so the photo is not one flat colour: red runs 0–254 across and green runs
        // 0–254 down, so x = 300 gives red (300 × 255) / 600 = 127.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixelColor(x, y, QColor((x * 255) / 600, (y * 255) / 800, 128));
        // Fails when the card has no slot 1 or when the picture cannot be taken in.
        if (!state.photo(1) || !state.photo(1)->image.assign(photo).ok())
            return false;
        state.photoAEmpty = false;   // the slot holds this card's photo
        state.fields.values[1] = QStringLiteral("Alexandra Montgomery-Smith");
        state.fields.values[2] = QStringLiteral("Northern Regional Transport Authority, Depot 7");
        state.currentSerial = 1234;
        // What a preview does once per record; its repaints only draw.
        input = cardstore::CardRenderInput(state);
        // Draw settings are read from the program ini inside the temporary home.
        settings = render::ReadDrawSettings(settings::ProgramSettings(home.programIni()));
        graphics.prepare(input);

        // The same card size in thou sets both the layout and the size of each picture, so the
        // card fills the picture exactly.
        const int widthThou = carddb::MmToThou(85.6);
        const int heightThou = carddb::MmToThou(54);
        placement.layout.cardWidth = widthThou;
        placement.layout.cardHeight = heightThou;
        placement.printMode = render::PrintMode::DoubleSided;
        for (size_t i = 0; i < std::size(Resolutions); ++i)
            pages[i] = CardPicture(widthThou, heightThou, Resolutions[i].dpi);
        return true;
    }

    // The fill makes every repetition start from the same white picture. The painter ends when it
    // goes out of scope, before the caller touches the bits. Returns false when DrawCard reports
    // an error.
    bool draw(QImage& page)
    {
        page.fill(Qt::white);
        QPainter painter(&page);
        const render::DrawContext context{input, settings, placement, &graphics};
        return render::DrawCard(painter, context).ok();
    }
};

// Set only after build has succeeded; DrawAt dereferences it without a check.
BenchCard* g_card = nullptr;   // lives in main, inside the application
double g_firstMs = -1;
// -1 means no result. GoalReporter writes a slot only for a run that succeeded, and main prints a
// goal line only for slots at 0 or above; the initialiser gives the -1 to two entries.
double g_steadyMs[std::size(Resolutions)] = {-1, -1};

// resolution indexes both Resolutions and pages, as passed when main registers each benchmark.
void DrawAt(benchmark::State& state, size_t resolution)
{
    QImage& page = g_card->pages[resolution];
    for (auto _ : state) {
        // A failed drawing ends this benchmark with an error; GoalReporter then ignores the run,
        // so no goal line appears for it.
        if (!g_card->draw(page)) {
            state.SkipWithError("DrawCard failed");
            return;
        }
        // Passing the pixels to DoNotOptimize marks the drawn result as used, so the drawing
        // cannot be optimised away.
        benchmark::DoNotOptimize(page.constBits());
    }
}

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Only plain iteration runs are counted; aggregates and failed runs are skipped, and
            // with repetitions the last run of a name wins.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            for (size_t i = 0; i < std::size(Resolutions); ++i)
                if (run.run_name.function_name == Resolutions[i].name)
                    g_steadyMs[i] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1000.0;
        }
        // The normal console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is used only when none is chosen, so the benchmark runs without a
    // display; an explicit QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // The card lives on main's stack inside the application and is destroyed before it.
    BenchCard card;
    if (!card.build()) {
        std::fprintf(stderr, "the benchmark card could not be built\n");
        return 1;
    }
    g_card = &card;
    QElapsedTimer first;
    first.start();
    // This first drawing, at 300 dpi, includes finding and loading fonts. It is timed alone before
    // any benchmark runs, so the registered runs only see a warmed process.
    if (!card.draw(card.pages[0])) {
        std::fprintf(stderr, "DrawCard failed\n");
        return 1;
    }
    g_firstMs = first.nsecsElapsed() / 1e6;

    for (size_t i = 0; i < std::size(Resolutions); ++i)
        benchmark::RegisterBenchmark(Resolutions[i].name, DrawAt, i)->Unit(benchmark::kMillisecond);
    // Registration comes before Initialize; leftover arguments that the library does not know end
    // the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nFirst drawing in the process: %.1f ms\n", g_firstMs);
    for (size_t i = 0; i < std::size(Resolutions); ++i)
        if (g_steadyMs[i] >= 0)
            std::printf("Goal: a card after the first at %d dpi under %.0f ms: %.2f ms  %s\n", Resolutions[i].dpi,
                        Resolutions[i].goalMs, g_steadyMs[i], g_steadyMs[i] < Resolutions[i].goalMs ? "PASS" : "FAIL");
    return 0;
}
