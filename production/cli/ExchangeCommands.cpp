/*
 * Two commands that bring records into a card from other systems. InterfaceCommand runs one poll
 * of the card's data interface import file over a grid of the card's slot captions and lists each
 * record taken. ImportCommand reads one worksheet of a spreadsheet file, imports its rows as new
 * records from a start serial with an increment, lists each imported record and prints row
 * failures on err. Both load the card through LoadedCard, which closes it when the command
 * returns.
 */
#include "cli/ExchangeCommands.h"

#include "cli/CommandSupport.h"
#include "cli/LoadedCard.h"
#include "platform/core/FilePaths.h"
#include "exchange/InterfaceGrid.h"
#include "exchange/SpreadsheetImport.h"
#include "exchange/UniversalInterface.h"

namespace cli {

int InterfaceCommand(CliContext& ctx)
{
    const auto opts = Options(ctx, {}, 1);
    if (!opts)
        return 2;
    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    cardstore::CardState& s = card.state();
    exchange::UniversalInterface face(s, card.env());
    // A card whose interface is inactive is refused before any file is polled.
    if (!face.config().active)
        return Failed(ctx, QStringLiteral("The data interface of card \"%1\" is not active.").arg(s.cardName));
    exchange::InterfaceGrid grid(exchange::InterfaceGrid::SlotCaptions(s, s));
    const exchange::PollResult result = face.PollImportFile(grid);
    for (const exchange::TakenRecord& r : result.taken)
        ctx.out << QString::asprintf("%08lld", r.serial) << '\t' << exchange::StatusText(r.status) << '\t' << r.key << Qt::endl;
    // Cancelled and Failed fall through to status 1 without a message of their own.
    switch (result.outcome) {
    case exchange::PollResult::Outcome::Done:
        return 0;
    case exchange::PollResult::Outcome::NoKeySlot:
        return Failed(ctx, QStringLiteral("KeyID \"%1\" names no field of card \"%2\" that records keep.")
                               .arg(face.config().keyId, s.cardName));
    case exchange::PollResult::Outcome::Cancelled:
    case exchange::PollResult::Outcome::Failed:
        break;
    }
    return 1;   // the message is out already
}


int ImportCommand(CliContext& ctx)
{
    const auto opts = Options(ctx,
                              {.flags = {QStringLiteral("--dry-run")},
                               .valued = {QStringLiteral("--sheet"), QStringLiteral("--start"), QStringLiteral("--inc")}},
                              2);
    if (!opts)
        return 2;
    // An option not given yields the fallback; one given but not a whole number from 1 to
    // MaxSerial yields nullopt, which becomes a usage error below.
    const auto number = [&](const QString& name, long long fallback) -> std::optional<long long> {
        const auto text = opts->value(name);
        if (!text)
            return fallback;
        bool ok = false;
        const long long v = text->toLongLong(&ok);
        return ok && v >= 1 && v <= cardstore::MaxSerial ? std::optional<long long>(v) : std::nullopt;
    };
    LoadedCard card(ctx);
    if (!card.load(opts->positional().first()))
        return 1;
    cardstore::CardState& s = card.state();
    const auto sheet = number(QStringLiteral("--sheet"), 1);
    // The start and increment default to the card's own serial settings.
    const auto start = number(QStringLiteral("--start"), s.serial.start);
    const auto inc = number(QStringLiteral("--inc"), s.serial.inc);
    if (!sheet || !start || !inc)
        return ctx.usageError();

    const QString file = CommandLinePath(opts->positional().at(1));
    auto count = exchange::CountWorksheets(file);
    if (!count)
        return Failed(ctx, count.error());
    // Sheets count from 1 on the command line and from 0 in ReadWorksheet, so --sheet 2 reads
    // worksheet index 1.
    if (*sheet > count.value())
        return Failed(ctx, QStringLiteral("%1 has %2 worksheet(s); there is no Sheet%3.").arg(file).arg(count.value()).arg(*sheet));
    auto worksheet = exchange::ReadWorksheet(file, static_cast<int>(*sheet - 1));
    if (!worksheet)
        return Failed(ctx, worksheet.error());

    exchange::ExchangeRecords records(s, card.env());
    exchange::SpreadsheetOptions options;
    options.start = *start;
    options.inc = *inc;
    options.dryRun = opts->flag(QStringLiteral("--dry-run"));
    // The placeholder photo path is dummy.jpg in the program directory.
    options.placeholderPhoto = platform::JoinPath(ctx.home.directory(), QStringLiteral("dummy.jpg"));
    const exchange::SpreadsheetReport report =
        exchange::ImportSpreadsheetRows(records, exchange::MakePreview(worksheet.value()), options);
    for (const exchange::ImportedRecord& r : report.records) {
        ctx.out << QString::asprintf("%08lld", r.serial);
        for (const QString& value : r.values)
            ctx.out << '\t' << EscapedField(value);
        ctx.out << Qt::endl;
    }
    for (const QString& failure : report.failures)
        ctx.err << failure << Qt::endl;
    // The completion message goes through the reporter only for a real import; a dry run prints
    // just the listing.
    if (!options.dryRun)
        ctx.reporter.show(platform::Message{platform::InternalCaption(), exchange::SpreadsheetCompleteText(),
                                            platform::Message::Icon::Information});
    // Records and failures can both be printed in one run; any failure makes the status 1.
    return report.failures.isEmpty() ? 0 : 1;
}

} // namespace cli
