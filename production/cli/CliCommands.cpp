#include "cli/CliCommands.h"

#include "cli/CliReporter.h"
#include "cardstore/CardLoader.h"
#include "cardstore/DefaultCard.h"
#include "platform/core/ProgramHome.h"
#include "platform/core/RegionalSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace cli {

namespace {

struct Context {
    platform::ProgramHome home;
    QStringList args;   // after the command name
    QTextStream& out;
    QTextStream& err;
    CliReporter& reporter;

    cardstore::CardEnv env() const
    {
        return cardstore::CardEnv{cardstore::CardRegistry(home), reporter,
                                  platform::ReadRegionalSettings(home.programIni()), {}};
    }
    bool flag(const QString& name) const { return args.contains(name); }
    // Arguments that are not options.
    QStringList positional() const
    {
        QStringList p;
        for (const QString& a : args)
            if (!a.startsWith(QLatin1String("--")))
                p << a;
        return p;
    }
};

struct Command {
    QString name;
    QString usage;
    std::function<int(Context&)> run;
};

int Usage(Context& ctx, const QString& usage)
{
    ctx.err << "usage: velkarion-cli [--home DIR] " << usage << Qt::endl;
    return 2;
}

int Cards(Context& ctx)
{
    for (const QString& name : cardstore::CardRegistry(ctx.home).ListCards())
        ctx.out << name << Qt::endl;
    return 0;
}

QJsonObject ObjectJson(const cardstore::CardObject& o)
{
    namespace FT = carddb::FieldType;
    QJsonObject j{
        {QStringLiteral("kind"), o.kind},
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
    for (int slot = 0; slot < s.userFieldCount; ++slot)
        captions.append(s.fields.captions[slot]);
    QJsonArray photoSlotList;
    for (const auto& slot : s.photoSlots) {
        if (!slot.filled)
            continue;
        photoSlotList.append(QJsonObject{{QStringLiteral("letter"), QString(slot.sourceLetter)},
                                 {QStringLiteral("caption"), slot.caption},
                                 {QStringLiteral("visible"), slot.visible}});
    }
    QJsonObject map;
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

int Card(Context& ctx)
{
    const QStringList names = ctx.positional();
    if (names.size() != 1)
        return Usage(ctx, QStringLiteral("card NAME [--json]"));
    const cardstore::CardEnv env = ctx.env();
    cardstore::CardState state;
    const platform::Status loaded = cardstore::LoadCard(state, env, names.first());
    if (!loaded) {
        if (!loaded.error().isEmpty())
            ctx.err << loaded.error() << Qt::endl;
        cardstore::CloseCard(state, env);
        return 1;
    }
    if (ctx.flag(QStringLiteral("--json")))
        ctx.out << QJsonDocument(CardJson(state)).toJson(QJsonDocument::Indented);
    else
        PrintCardText(ctx.out, state);
    cardstore::CloseCard(state, env);
    return 0;
}

const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands{
        {QStringLiteral("cards"), QStringLiteral("cards"), Cards},
        {QStringLiteral("card"), QStringLiteral("card NAME [--json]"), Card},
    };
    return commands;
}

} // namespace

int RunCli(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    std::optional<QString> homeArg;
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--home")) {
            if (i + 1 >= args.size()) {
                err << "--home needs a directory" << Qt::endl;
                return 2;
            }
            homeArg = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--home="))) {
            homeArg = args[i].mid(7);
            args.remove(i);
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
    const QString name = args.takeFirst();
    for (const Command& command : Commands()) {
        if (command.name != name)
            continue;
        CliReporter reporter(err);
        Context ctx{platform::ProgramHome::Locate(homeArg), args, out, err, reporter};
        // A fresh program directory still has a card to work with.
        if (auto ensured = cardstore::EnsureDefaultCard(cardstore::CardRegistry(ctx.home)); !ensured) {
            err << ensured.error() << Qt::endl;
            return 1;
        }
        return command.run(ctx);
    }
    err << "unknown command: " << name << Qt::endl;
    printUsage();
    return 2;
}

} // namespace cli
