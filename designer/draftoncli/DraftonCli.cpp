/*
 * Runs the design command-line tool: it reads an optional --home directory, picks a subcommand
 * (new, show, save-json, export) by its first argument, parses that command's options and checks
 * its positional argument count, then runs it with a Context holding the program home, streams and
 * reporter. Commands load designs through the persistence layer, print them as JSON or as a
 * summary, write exported JSON, or save a JSON design as a registered card, asking the overwrite
 * questions through the reporter. Usage errors exit with 2, a failed command with 1 and success
 * with 0.
 */
#include "draftoncli/DraftonCli.h"

#include "cli/CliOptions.h"
#include "cli/CliReporter.h"
#include "editor/DesignSettings.h"
#include "persistence/CardDescription.h"
#include "persistence/DesignJson.h"
#include "persistence/DesignStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <functional>

namespace draftoncli {

namespace {

using platform::Fail;
using platform::Status;

// Handed to every command; the streams and reporter are owned by RunDraftonCli and live only for
// that call.
struct Context {
    platform::ProgramHome home;
    QStringList args;
    QTextStream& out;
    QTextStream& err;
    cli::CliReporter& reporter;
};

// name is matched against the first argument, usage is printed on any argument error, and options
// tells CliOptions::Parse which flags and valued options the command takes.
struct Command {
    QString name;
    QString usage;
    cli::OptionSpec options;
    std::function<Status(Context&, const cli::CliOptions&)> run;
};

QByteArray Json(const editor::DesignModel& model)
{
    return QJsonDocument(persistence::DesignToJson(model)).toJson(QJsonDocument::Indented);
}

// The --password value, which may be absent, is given to LoadDesign through a callback rather than
// directly.
platform::Result<editor::DesignModel> Load(Context& ctx, const QString& name, const cli::CliOptions& options)
{
    const auto password = options.value(QStringLiteral("--password"));
    return persistence::LoadDesign(name, {ctx.home, ctx.reporter}, [&password] { return password; });
}

Status WriteFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Fail(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
    return {};
}

Status New(Context& ctx, const cli::CliOptions&)
{
    ctx.out << Json(editor::DesignModel{});
    return {};
}

Status Show(Context& ctx, const cli::CliOptions& options)
{
    // RunDraftonCli has already checked there is exactly one positional argument, the card name.
    auto loaded = Load(ctx, options.positional()[0], options);
    if (!loaded)
        return Fail(loaded.error());
    if (options.flag(QStringLiteral("--json"))) {
        ctx.out << Json(loaded.value());
        return {};
    }
    const auto& m = loaded.value();
    // One header line, then one tab-separated line per element in z-order, numbered from 1:
    // position, kind, index and name.
    ctx.out << m.header.cardName << " (" << m.header.kind << ", " << m.header.widthMm << " x " << m.header.heightMm
            << " mm, version " << m.header.version << ")" << Qt::endl;
    int position = 0;
    for (const auto& e : m.zOrder())
        ctx.out << ++position << '\t' << editor::KindString(e.kind) << '\t' << e.index << '\t'
                << m.nameOf(e.kind, e.index) << Qt::endl;
    return {};
}

Status Export(Context& ctx, const cli::CliOptions& options)
{
    auto loaded = Load(ctx, options.positional()[0], options);
    if (!loaded)
        return Fail(loaded.error());
    // The second positional argument is the output path; the file is written only when loading
    // succeeded.
    return WriteFile(options.positional()[1], Json(loaded.value()));
}

Status SaveJson(Context& ctx, const cli::CliOptions& options)
{
    QFile file(options.positional()[0]);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Unable to read %1: %2").arg(file.fileName(), file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object is also refused here.
    if (!doc.isObject())
        return Fail(QStringLiteral("%1 is not a design: %2").arg(file.fileName(), error.errorString()));
    auto design = persistence::DesignFromJson(doc.object());
    if (!design)
        return Fail(design.error());
    editor::DesignModel model = std::move(design.value());
    const QString name = options.value(QStringLiteral("--name")).value_or(QString());
    const QString kind = options.value(QStringLiteral("--kind")).value_or(QString());
    // The kind must be known and also spelled exactly as its canonical name, so another spelling
    // that KindFromName accepts is refused.
    if (!carddb::KindFromName(kind) || carddb::KindInfo(*carddb::KindFromName(kind)).name != kind)
        return Fail(QStringLiteral("Unknown database format %1").arg(kind));
    if (auto s = persistence::CheckCardName(name); !s)
        return s;
    model.header.cardName = name;
    model.header.kind = kind;
    if (auto s = persistence::CheckSaveFormat(model, kind); !s)
        return s;
    // The question has already been shown, so the empty message keeps RunDraftonCli from printing
    // anything more.
    if (!persistence::ConfirmChipSettings(model, ctx.reporter))
        return Fail(QString());   // the question said it
    // Settings are read before the new save format is written, so the default directory comes from
    // the stored settings; a failure to write the format is ignored.
    const auto settings = editor::DesignSettings::Read(ctx.home.designerIni(), ctx.home.directory());
    (void)editor::DesignSettings::WriteSaveFormat(ctx.home.designerIni(), kind);

    persistence::SaveRequest request;
    request.baseDirectory = options.value(QStringLiteral("--dir")).value_or(settings.savePath);
    // Overwrite is needed whenever a card of that name is registered, and then only --overwrite
    // allows the save to go on.
    request.overwrite = persistence::FindRegisteredCard(ctx.home, name).has_value();
    if (request.overwrite && !options.flag(QStringLiteral("--overwrite")))
        return Fail(QStringLiteral("Filename exists, use --overwrite to replace card %1").arg(name));
    if (request.overwrite) {
        // --overwrite answers the questions of replacing a card. The card's
        // password is asked of --password when it has one, also when the
        // design brings a new password.
        const auto old = persistence::FindRegisteredCard(ctx.home, name);
        const auto password = options.value(QStringLiteral("--password"));
        // Makes the reporter answer each question yes until it is switched off again below, also
        // when a confirmation fails.
        ctx.reporter.answerYes(true);
        const bool confirmed = persistence::ConfirmKindChange(old->kind, kind, ctx.reporter)
            && persistence::ConfirmImportedOverwrite(ctx.home, name, ctx.reporter);
        // When the kind change or the imported-card check is declined, an already shown failure
        // with an empty message is returned instead of asking for overwrite consent.
        auto consent = confirmed ? persistence::ConfirmOverwrite({name, model.header.keepRecords, false},
                                                                 {ctx.home, ctx.reporter}, [&password] { return password; })
                                 : platform::Result<persistence::OverwriteConsent>(platform::Shown(QString()));
        ctx.reporter.answerYes(false);
        if (!consent)
            return consent.failure();
        if (model.header.password.isEmpty()) {
            // The replaced card keeps its password.
            model.header.password = consent->password;
            model.header.storedPassword.clear();
        }
    }
    auto saved = persistence::SaveDesign(model, request, {ctx.home, ctx.reporter});
    if (!saved)
        return Fail(saved.error());
    ctx.out << saved->databasePath << Qt::endl;
    return {};
}

// Built once; the two lists in each spec are the flags and the options that take a value.
const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands{
        {QStringLiteral("new"), QStringLiteral("new"), {}, New},
        {QStringLiteral("show"), QStringLiteral("show NAME [--json] [--password TEXT]"),
         {{QStringLiteral("--json")}, {QStringLiteral("--password")}}, Show},
        {QStringLiteral("save-json"),
         QStringLiteral("save-json FILE.json --name NAME --kind KIND [--dir DIR] [--overwrite] [--password TEXT]"),
         {{QStringLiteral("--overwrite")},
          {QStringLiteral("--name"), QStringLiteral("--kind"), QStringLiteral("--dir"), QStringLiteral("--password")}},
         SaveJson},
        {QStringLiteral("export"), QStringLiteral("export NAME FILE.json [--password TEXT]"),
         {{}, {QStringLiteral("--password")}}, Export},
    };
    return commands;
}

int PositionalCount(const QString& command)
{
    // new takes none, export takes two (name and output file), and show and save-json take one.
    return command == QLatin1String("new") ? 0 : command == QLatin1String("export") ? 2 : 1;
}

} // namespace

int RunDraftonCli(const QStringList& arguments, const QString& applicationDir, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments;
    // DRAFTON_HOME overrides the application directory, and --home overrides both.
    QString home = qEnvironmentVariable("DRAFTON_HOME", applicationDir);
    // --home is found anywhere in the arguments, also after the command name, and is removed
    // together with its value before the command is parsed.
    if (const int at = int(args.indexOf(QStringLiteral("--home"))); at >= 0) {
        if (at + 1 >= args.size()) {
            err << "--home needs a directory" << Qt::endl;
            return 2;
        }
        home = args[at + 1];
        args.remove(at, 2);
    }
    const auto usage = [&err] {
        err << "usage: drafton-cli [--home DIR] COMMAND" << Qt::endl << "commands:" << Qt::endl;
        for (const auto& c : Commands())
            err << "  " << c.usage << Qt::endl;
        return 2;
    };
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const auto& command : Commands()) {
        if (command.name != name)
            continue;
        auto options = cli::CliOptions::Parse(args, command.options);
        // save-json also needs both --name and --kind; any of these errors prints the parse error,
        // if there was one, and that command's usage, then exits with 2.
        if (!options || options->positional().size() != PositionalCount(name)
            || (name == QLatin1String("save-json")
                && (!options->value(QStringLiteral("--name")) || !options->value(QStringLiteral("--kind"))))) {
            err << (options ? QString() : options.error() + QLatin1Char('\n')) << "usage: drafton-cli " << command.usage
                << Qt::endl;
            return 2;
        }
        cli::CliReporter reporter(err);
        Context ctx{platform::ProgramHome(home), args, out, err, reporter};
        if (auto status = command.run(ctx, options.value()); !status) {
            // Empty messages and messages the reporter has already shown are not printed again.
            if (!status.error().isEmpty() && !status.shown())
                err << status.error() << Qt::endl;
            return 1;
        }
        return 0;
    }
    // An unknown command name prints the full usage and exits with 2.
    return usage();
}

} // namespace draftoncli
