/*
 * Dispatches one velkarion-cli command line. RunCli strips every --home option, looks the first
 * remaining argument up in the command table, builds a CliContext with a CliReporter on err, makes
 * sure a default card exists, and then runs the matching handler. The table pairs each name with
 * its usage line and handler; the same usage lines make up the listing printed on bad usage. The
 * cards and card commands are implemented here: card prints a card's setup either as text or as
 * JSON built by CardJson and ObjectJson.
 */
#include "cli/CliCommands.h"

#include "cli/CaptureCommands.h"
#include "cli/ExchangeCommands.h"
#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/CliReporter.h"
#include "cli/LoadedCard.h"
#include "cli/PrintCommands.h"
#include "cli/RecordCommands.h"
#include "cli/RenderCommands.h"
#include "cli/ValidateCommand.h"
#include "cardstore/CardLoader.h"
#include "cardstore/DefaultCard.h"
#include "platform/core/ProgramHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace cli {

namespace {

// One entry of the command table; usageError prints usage after "velkarion-cli [--home DIR] ".
struct Command {
    QString name;
    QString usage;
    std::function<int(CliContext&)> run;
};

// Prints one card name per line, as the registry lists them; any arguments after the command name
// are not examined.
int Cards(CliContext& ctx)
{
    for (const QString& name : cardstore::CardRegistry(ctx.home).ListCards())
        ctx.out << name << Qt::endl;
    return 0;
}

// The keys depend on the object: barcodeField appears only for barcodes, duplicateSlot only for
// duplicate fields, and flashField only when shapeBits is nonzero, where -1 stands for flash off.
QJsonObject ObjectJson(const cardstore::CardObject& o)
{
    using FT = carddb::FieldType;
    QJsonObject j{
        {QStringLiteral("kind"), carddb::StoredCode(o.kind)},
        {QStringLiteral("fieldNumber"), o.fieldNumber},
        {QStringLiteral("left"), o.left},
        {QStringLiteral("top"), o.top},
        {QStringLiteral("width"), o.width},
        {QStringLiteral("height"), o.height},
        {QStringLiteral("visible"), o.visible},
        {QStringLiteral("front"), o.frontSide},
    };
    if (o.kind == FT::Barcode)
        j[QStringLiteral("barcodeField")] = o.barcodeField;
    if (o.kind == FT::DuplicateField)
        j[QStringLiteral("duplicateSlot")] = o.duplicateSlot;
    if (o.shapeBits != 0)
        j[QStringLiteral("flashField")] = o.flash ? o.flashField.toInt() : -1;
    return j;
}

QJsonObject CardJson(const cardstore::CardState& s)
{
    QJsonArray captions;
    // Only the first userFieldCount captions are listed, in slot order.
    for (int slot = 0; slot < s.userFieldCount; ++slot)
        captions.append(s.fields.captions[slot]);
    QJsonArray photoSlotList;
    for (const auto& slot : s.photoSlots) {
        // Unfilled photo slots are left out, so the JSON array can be shorter than photoSlots.
        if (!slot.filled)
            continue;
        photoSlotList.append(QJsonObject{{QStringLiteral("letter"), QString(slot.sourceLetter)},
                                 {QStringLiteral("caption"), slot.caption},
                                 {QStringLiteral("visible"), slot.visible}});
    }
    QJsonObject map;
    // JSON object keys must be strings, so field indexes become decimal text: index 3 mapped to
    // slot 5 gives "3": 5. Unmapped indexes get no entry.
    for (int index = 0; index < cardstore::MaxSlots; ++index)
        if (s.fields.mapped[index])
            map[QString::number(index)] = s.fields.slotForFieldIndex[index];
    QJsonArray objects;
    for (const auto& o : s.objects)
        objects.append(ObjectJson(o));
    return QJsonObject{
        {QStringLiteral("card"), s.cardName},
        {QStringLiteral("userFieldCount"), s.userFieldCount},
        {QStringLiteral("captions"), captions},
        {QStringLiteral("dateStyle"), static_cast<int>(s.dateStyle)},
        {QStringLiteral("photoCount"), s.photoCount},
        {QStringLiteral("photoSlots"), photoSlotList},
        {QStringLiteral("signature"), s.signature},
        {QStringLiteral("chip"), s.chip.present},
        {QStringLiteral("photoDirectory"), s.photoDirectory},
        {QStringLiteral("start"), s.serial.start},
        {QStringLiteral("inc"), s.serial.inc},
        {QStringLiteral("nextSerial"), s.currentSerial},
        {QStringLiteral("fieldSlotMap"), map},
        {QStringLiteral("objects"), objects},
        {QStringLiteral("badgeName"), s.badgeName},
        {QStringLiteral("version"), s.versionNumber},
    };
}

void PrintCardText(QTextStream& out, const cardstore::CardState& s)
{
    out << "Card: " << s.cardName << Qt::endl;
    out << "Photo directory: " << s.photoDirectory << Qt::endl;
    out << "Fields:";
    for (int slot = 0; slot < s.userFieldCount; ++slot)
        out << (slot ? ", " : " ") << s.fields.captions[slot];
    out << Qt::endl;
    out << "Photos: " << s.photoCount << ", signature: " << (s.signature ? "yes" : "no")
        << ", chip: " << (s.chip.present ? "yes" : "no") << Qt::endl;
    out << "Objects: " << s.objects.size() << Qt::endl;
    out << "Serial start " << s.serial.start << ", increment " << s.serial.inc << ", next free "
        << s.currentSerial << Qt::endl;
}

int Card(CliContext& ctx)
{
    const auto opts = CliOptions::Parse(ctx.args, {.flags = {QStringLiteral("--json")}, .valued = {}});
    if (!opts || opts->positional().size() != 1)
        return ctx.usageError();
    LoadedCard card(ctx);
    // Counting messages from here lets the command notice a message shown during load even when
    // the load itself succeeds.
    const int shownBefore = ctx.reporter.shown();
    if (!card.load(opts->positional().first()))
        return 1;
    if (opts->flag(QStringLiteral("--json")))
        ctx.out << QJsonDocument(CardJson(card.state())).toJson(QJsonDocument::Indented);
    else
        PrintCardText(ctx.out, card.state());
    // The card loaded, but with a message (no free serial left): a failure.
    return ctx.reporter.shown() > shownBefore ? 1 : 0;
}

// Built once, on the first call, and shared by dispatch and by the usage listing.
const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands{
        {QStringLiteral("cards"), QStringLiteral("cards"), Cards},
        {QStringLiteral("card"), QStringLiteral("card NAME [--json]"), Card},
        {QStringLiteral("save"),
         QStringLiteral("save NAME [--serial N] [--set CAPTION=VALUE]... [--photo FILE | --scan DEVICE] [--photo2 FILE] [--status N] "
                        "[--overwrite]"),
         SaveCommand},
        {QStringLiteral("show"), QStringLiteral("show NAME SERIAL [--json]"), ShowCommand},
        {QStringLiteral("records"), QStringLiteral("records NAME [--in CAPTION --for TEXT] [--json]"), RecordsCommand},
        {QStringLiteral("delete"), QStringLiteral("delete NAME SERIAL"), DeleteCommand},
        {QStringLiteral("next-serial"), QStringLiteral("next-serial NAME"), NextSerialCommand},
        {QStringLiteral("validate"), QStringLiteral("validate NAME --serial N"), ValidateCommand},
        {QStringLiteral("scanners"), QStringLiteral("scanners"), ScannersCommand},
        {QStringLiteral("print"),
         QStringLiteral("print NAME (--serials A-B | --serial N ...) (--pdf FILE [--pdf-per-document] | --printer QUEUE) "
                        "[--layout \"l,t,hg,vg,w,h,rows,cols\" | --paper KEY] [--mode 0|1|3] [--start-position P] "
                        "[--sides front|back|both]   (--pdf: every page of the run in FILE; --pdf-per-document: one "
                        "file per print document: FILE, then FILE with -2, -3 ... before the extension)"),
         PrintCommand},
        {QStringLiteral("interface"), QStringLiteral("interface NAME"), InterfaceCommand},
        {QStringLiteral("import"), QStringLiteral("import NAME FILE [--sheet N] [--start N] [--inc N] [--dry-run]"),
         ImportCommand},
        {QStringLiteral("render"),
         QStringLiteral("render NAME --serial N --out FILE.png [--dpi 300] [--sides front|back|both]"), RenderCommand},
    };
    return commands;
}

} // namespace

int RunCli(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    std::optional<QString> homeArg;
    // Every --home occurrence is removed wherever it stands, even after the command name, and the
    // last one given wins. i advances only when nothing was removed, because a removal shifts the
    // following argument into position i.
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--home")) {
            if (i + 1 >= args.size()) {
                err << "--home needs a directory" << Qt::endl;
                return 2;
            }
            homeArg = args[i + 1];
            // The argument after --home is taken as the directory whatever it looks like, and both
            // are removed before the blank check.
            args.remove(i, 2);
            if (homeArg->trimmed().isEmpty()) {
                err << "--home needs a directory" << Qt::endl;
                return 2;
            }
        } else if (args[i].startsWith(QLatin1String("--home="))) {
            // mid(7) skips the seven characters of "--home=", so "--home=/srv/cards" yields
            // "/srv/cards".
            homeArg = args[i].mid(7);
            args.remove(i);
            if (homeArg->trimmed().isEmpty()) {
                err << "--home needs a directory" << Qt::endl;
                return 2;
            }
        } else {
            ++i;
        }
    }

    const auto printUsage = [&err] {
        err << "usage: velkarion-cli [--home DIR] COMMAND" << Qt::endl << "commands:" << Qt::endl;
        for (const Command& c : Commands())
            err << "  " << c.usage << Qt::endl;
    };
    if (args.isEmpty()) {
        printUsage();
        return 2;
    }
    // Taking the name off leaves args holding only the command's own arguments, which is what
    // CliContext expects.
    const QString name = args.takeFirst();
    for (const Command& command : Commands()) {
        if (command.name != name)
            continue;
        CliReporter reporter(err);
        // homeArg is still nullopt when no --home was given, and Locate receives it as is.
        CliContext ctx{platform::ProgramHome::Locate(homeArg), args, out, err, reporter, command.usage};
        // A fresh program directory still has a card to work with.
        if (auto ensured = cardstore::EnsureDefaultCard(cardstore::CardRegistry(ctx.home)); !ensured) {
            err << ensured.error() << Qt::endl;
            return 1;
        }
        return command.run(ctx);
    }
    // An unknown name prints the error and then the whole command list, with the bad-usage status
    // 2.
    err << "unknown command: " << name << Qt::endl;
    printUsage();
    return 2;
}

} // namespace cli
