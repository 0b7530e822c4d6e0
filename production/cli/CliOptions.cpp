/*
 * Splits a command's arguments into positional arguments and named options, and turns option
 * values typed as paths into absolute ones against the working directory.
 */
#include "cli/CliOptions.h"

#include <QDir>

namespace cli {

platform::Result<CliOptions> CliOptions::Parse(const QStringList& args, const OptionSpec& accepted)
{
    CliOptions parsed;
    // Any argument not starting with "--" is positional wherever it stands, so options and
    // positional arguments may be mixed; a single-dash "-x" counts as positional.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--")) {
            parsed.m_positional += args.mid(i + 1);
            break;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            parsed.m_positional << arg;
            continue;
        }
        // Only the text before the first '=' is the name: "--sheet=2" gives name --sheet and value
        // "2", and the value itself may contain '='.
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? arg : arg.left(eq);
        if (accepted.flags.contains(name)) {
            if (eq >= 0)
                return platform::Fail(QStringLiteral("%1 takes no value").arg(name));
            parsed.m_values[name] << QString();
        } else if (accepted.valued.contains(name)) {
            if (eq >= 0) {
                parsed.m_values[name] << arg.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even when it starts with "--".
                parsed.m_values[name] << args[++i];
            } else {
                return platform::Fail(QStringLiteral("%1 needs a value").arg(name));
            }
        } else {
            return platform::Fail(QStringLiteral("unknown option %1").arg(name));
        }
    }
    return parsed;
}

std::optional<QString> CliOptions::value(const QString& name) const
{
    const auto found = m_values.constFind(name);
    // A flag stores an empty string per use, so value() on a flag returns an empty string rather
    // than nullopt.
    if (found == m_values.constEnd() || found->isEmpty())
        return std::nullopt;
    return found->last();
}

std::optional<QString> CliOptions::path(const QString& name) const
{
    const std::optional<QString> typed = value(name);
    if (!typed)
        return typed;
    return CommandLinePath(*typed);
}

QString CommandLinePath(const QString& typed)
{
    if (typed.isEmpty())
        return typed;
    return QDir::cleanPath(QDir::current().absoluteFilePath(typed));
}

} // namespace cli
