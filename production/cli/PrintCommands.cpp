/*
 * Implements the print command. ParseRequest turns the command line into a PrintRequest, checking
 * each option and reporting usage errors with status 2. PrintCommand then starts the print state
 * from the registry, applies the layout, mode and start position, opens the Qt print device for
 * the PDF file or queue, loads the card and runs the batch over the serial range or list. Three
 * small adapters connect the batch to the command line: NamedPrinter hands over the opened device,
 * ProgressLines writes progress to err, and ValidRecordsOnly skips records that fail the validity
 * checks while remembering that one was refused.
 */
#include "cli/PrintCommands.h"

#include "cli/CliOptions.h"
#include "cli/LoadedCard.h"
#include "cardstore/DatabaseContents.h"
#include "printing/BatchPrinting.h"
#include "printing/LayoutSettings.h"
#include "printing/PrintSettings.h"
#include "printing/QtPrintDevice.h"
#include "render/encoding/CardValidity.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

namespace cli {

namespace {

using render::Sides;

// ParseRequest fills exactly one of range and serials.
struct PrintRequest {
    QString card;
    std::optional<std::pair<long long, long long>> range;
    std::vector<long long> serials;
    printing::PrinterChoice printer;
    std::optional<QString> layoutText;   // --layout, or the paper type's text
    std::optional<int> mode;
    std::optional<int> startPosition;
    Sides sides = Sides::ByPrintSide;
    bool check = true;   // records that fail the validity checks are not printed
};

// Prints the reason and then the usage line, returning status 2.
int Usage(const CliContext& ctx, const QString& message)
{
    ctx.err << message << Qt::endl;
    return ctx.usageError();
}

// At most nine digits keeps toLongLong far from overflow; leading zeros are allowed, so "007" is
// 7, and the range check then turns away 0 and anything above MaxSerial.
std::optional<long long> Serial(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const long long serial = text.toLongLong();
    if (serial < 1 || serial > cardstore::MaxSerial)
        return std::nullopt;
    return serial;
}

QString NotASerial(const QString& text)
{
    return QStringLiteral("\"%1\" is not a serial number from 1 to %2.").arg(text).arg(cardstore::MaxSerial);
}

// The request, or the exit status of a usage error already reported.
std::variant<PrintRequest, int> ParseRequest(const CliContext& ctx, const cardstore::CardRegistry& registry)
{
    const auto parsed = CliOptions::Parse(
        ctx.args, {.flags = {QStringLiteral("--no-check"), QStringLiteral("--pdf-per-document")},
                   .valued = {QStringLiteral("--serials"), QStringLiteral("--serial"), QStringLiteral("--pdf"),
                              QStringLiteral("--printer"), QStringLiteral("--layout"), QStringLiteral("--paper"),
                              QStringLiteral("--mode"), QStringLiteral("--start-position"), QStringLiteral("--sides")}});
    if (!parsed)
        return Usage(ctx, parsed.error());
    const CliOptions& opts = parsed.value();
    if (opts.positional().size() != 1)
        return ctx.usageError();

    PrintRequest r;
    r.card = opts.positional().first();
    r.check = !opts.flag(QStringLiteral("--no-check"));

    const auto range = opts.value(QStringLiteral("--serials"));
    const QStringList listed = opts.values(QStringLiteral("--serial"));
    // The comparison is true when both or neither are given: one of --serials and --serial is
    // required, and they exclude each other. --serial may be repeated.
    if (range.has_value() == !listed.isEmpty())
        return Usage(ctx, QStringLiteral("Give either --serials A-B or --serial N."));
    if (range) {
        // The first '-' splits the range: "10-25" gives 10 to 25, "7-7" a single serial, while
        // "25-10" and "10" without a dash are refused.
        const qsizetype dash = range->indexOf(QLatin1Char('-'));
        const auto from = dash < 0 ? std::nullopt : Serial(range->left(dash));
        const auto to = dash < 0 ? std::nullopt : Serial(range->mid(dash + 1));
        if (!from || !to || *from > *to)
            return Usage(ctx, QStringLiteral("--serials takes A-B, serial numbers from 1 to %1 with A not above B.")
                                  .arg(cardstore::MaxSerial));
        r.range = std::make_pair(*from, *to);
    }
    for (const QString& text : listed) {
        const auto serial = Serial(text);
        if (!serial)
            return Usage(ctx, NotASerial(text));
        r.serials.push_back(*serial);
    }

    // --pdf is made absolute against the working directory; --printer is taken as typed.
    const auto pdf = opts.path(QStringLiteral("--pdf"));
    const auto queue = opts.value(QStringLiteral("--printer"));
    // Exactly one of --pdf and --printer must be given, and not empty: "--pdf=" yields an empty
    // path and is refused.
    if (pdf.has_value() == queue.has_value() || (pdf && pdf->isEmpty()) || (queue && queue->isEmpty()))
        return Usage(ctx, QStringLiteral("Give either --pdf FILE or --printer QUEUE."));
    const bool perDocument = opts.flag(QStringLiteral("--pdf-per-document"));
    if (perDocument && !pdf)
        return Usage(ctx, QStringLiteral("--pdf-per-document goes with --pdf FILE."));
    using Choice = printing::PrinterChoice;
    r.printer = pdf ? Choice{.kind = Choice::Kind::PdfFile,
                             .target = *pdf,
                             .pdfFiles = perDocument ? Choice::PdfFiles::OnePerDocument : Choice::PdfFiles::OnePerRun}
                    : Choice{.kind = Choice::Kind::Queue, .target = *queue};

    // --layout and --paper both end up in layoutText; a paper key is matched ignoring case, and
    // the registry's stored text for that key is used.
    const auto layout = opts.value(QStringLiteral("--layout"));
    const auto paper = opts.value(QStringLiteral("--paper"));
    if (layout && paper)
        return Usage(ctx, QStringLiteral("Give either --layout or --paper, not both."));
    if (layout) {
        if (!printing::IsLayoutText(*layout))
            return Usage(ctx, QStringLiteral("--layout takes eight whole numbers: \"l,t,hg,vg,w,h,rows,cols\" "
                                             "(millimetres, then counts)."));
        r.layoutText = *layout;
    }
    if (paper) {
        const QStringList keys = printing::PaperTypeKeys();
        const auto key = std::find_if(keys.begin(), keys.end(),
                                      [&](const QString& k) { return k.compare(*paper, Qt::CaseInsensitive) == 0; });
        if (key == keys.end())
            return Usage(ctx, QStringLiteral("Unknown paper type \"%1\"; the paper types are: %2.")
                                  .arg(*paper, keys.join(QStringLiteral(", "))));
        r.layoutText = printing::ReadPaperTypeText(registry, *key);
    }

    // Only the exact texts 0, 1 and 3 are accepted, so "01" is refused.
    if (const auto mode = opts.value(QStringLiteral("--mode"))) {
        if (*mode != QLatin1String("0") && *mode != QLatin1String("1") && *mode != QLatin1String("3"))
            return Usage(ctx, QStringLiteral("--mode takes 0 (fill the sheet), 1 (one card per page) or 3 "
                                             "(double-sided)."));
        r.mode = mode->toInt();
    }
    if (const auto start = opts.value(QStringLiteral("--start-position"))) {
        // Nine digits at most keeps toInt from overflowing; the upper bound is checked in
        // PrintCommand once the final layout is known.
        static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
        if (!digits.match(*start).hasMatch() || start->toInt() < 1)
            return Usage(ctx, QStringLiteral("--start-position takes a position from 1."));
        r.startPosition = start->toInt();
    }
    if (const auto sides = opts.value(QStringLiteral("--sides"))) {
        if (const auto parsed = render::ParseSides(*sides))
            r.sides = *parsed;
        else
            return Usage(ctx, QStringLiteral("--sides takes front, back or both."));
    }
    return r;
}

// Hands over the device the command line named, once.
class NamedPrinter final : public printing::PrinterSelector {
public:
    explicit NamedPrinter(std::unique_ptr<printing::PrintDevice> device) : m_device(std::move(device)) {}
    // The first call hands over the device; any later call returns an empty pointer.
    std::unique_ptr<printing::PrintDevice> choosePrinter() override { return std::move(m_device); }

private:
    std::unique_ptr<printing::PrintDevice> m_device;
};

// One line on standard error per progress text.
class ProgressLines final : public printing::PrintProgress {
public:
    explicit ProgressLines(QTextStream& err) : m_err(err) {}
    void show(const QString& text) override
    {
        // A multi-line text becomes one line: empty lines are dropped and the rest joined with
        // spaces, so "Printing\n\ncard 3" prints "Printing card 3".
        m_err << text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')) << Qt::endl;
    }
    void close() override {}

private:
    QTextStream& m_err;
};

// Prints only the records that pass the validity checks the screens run
// before printing; each failure shows its own messages.
class ValidRecordsOnly final : public printing::BatchPacing {
public:
    ValidRecordsOnly(render::CardValidity checks, platform::Reporter& reporter)
        : m_checks(std::move(checks)), m_reporter(reporter)
    {
    }
    bool beforeCard(long long) override { return true; }
    bool shouldPrint(const cardstore::CardState& card) override
    {
        if (m_checks.check(card, m_reporter))
            return true;
        // A refused record does not stop the batch; it only makes the final status 1.
        m_refused = true;
        return false;
    }
    bool afterCard(long long, int) override { return true; }
    bool refused() const { return m_refused; }

private:
    render::CardValidity m_checks;
    platform::Reporter& m_reporter;
    bool m_refused = false;
};

} // namespace

int PrintCommand(CliContext& ctx)
{
    const cardstore::CardRegistry registry(ctx.home);
    const auto request = ParseRequest(ctx, registry);
    // A usage error was already printed during parsing; only its status remains to return.
    if (const int* status = std::get_if<int>(&request))
        return *status;
    const PrintRequest& r = std::get<PrintRequest>(request);

    printing::PrintState state = printing::StartPrintState(registry);
    // Layout and mode are applied before the start position is checked, because cardsPerPage is
    // read from the state they change.
    if (r.layoutText)
        state.placement.layout = printing::LayoutInThousandths(printing::ParsePageLayout(*r.layoutText));
    if (r.mode)
        state.placement.printMode = render::PrintModeOfCode(*r.mode);
    if (r.startPosition) {
        if (*r.startPosition > state.cardsPerPage())
            return Usage(ctx, QStringLiteral("--start-position takes a position from 1 to %1, the cards per page.")
                                  .arg(state.cardsPerPage()));
        state.startPosition = *r.startPosition;
    }

    auto device = printing::QtPrintDevice::Open(r.printer);
    if (!device) {
        ctx.err << device.error() << Qt::endl;
        return 1;
    }
    // The reference is taken before ownership moves into the selector, so finish and writtenFiles
    // can be called on the device after the batch.
    printing::QtPrintDevice& printer = *device.value();
    NamedPrinter selector(std::move(device).value());

    // The card is loaded only after the device opened, so a printer or PDF file that cannot be
    // opened fails before the card is touched.
    LoadedCard card(ctx);
    if (!card.load(r.card))
        return 1;

    ProgressLines progress(ctx.err);
    const printing::CardJob job{
        .card = card.state(),
        .env = card.env(),
        .selector = &selector,
        .progress = &progress,
        .sides = r.sides,
        .flags = printing::ReadPrintFlags(registry),
        .screens = {.databaseScreen = true},   // the database screen's batch
    };
    std::optional<ValidRecordsOnly> valid;
    // With --no-check, pacing stays null and every record in the range or list goes to the batch.
    if (r.check)
        valid.emplace(render::CardValidity::Read(card.env()), card.env().reporter);
    printing::BatchPacing* pacing = valid ? &*valid : nullptr;
    const printing::BatchOutcome outcome = r.range
                                               ? printing::PrintSerialRange(state, job, r.range->first, r.range->second, pacing)
                                               : printing::PrintSerialList(state, job, r.serials, pacing);
    // The run's one PDF file is written with the pages printed, also when
    // the run stopped early.
    const platform::Status finished = printer.finish();
    // Each file written goes on standard output, one path per line; with --pdf-per-document that
    // is FILE, then FILE with -2, -3 and so on before the extension.
    for (const QString& file : printer.writtenFiles())
        ctx.out << file << Qt::endl;
    // A stop inside the batch is reported in preference to a finish error, so only one of the two
    // is printed.
    if (!outcome.stopped.isEmpty())
        ctx.err << "Problem attempting to print this card." << Qt::endl << outcome.stopped << Qt::endl;
    else if (!finished)
        ctx.err << finished.error() << Qt::endl;
    // Status 0 needs a batch with no problem, a successful finish and no record refused by the
    // checks.
    return outcome.ok() && finished && !(valid && valid->refused()) ? 0 : 1;
}

} // namespace cli
