/*
 * Helpers the commands share: checking options and the positional count with the usage line on
 * failure, printing failures with status 1, reading serial numbers, and escaping values for
 * tab-separated listings.
 */
#include "cli/CommandSupport.h"

#include "cardstore/DatabaseContents.h"

#include <algorithm>

namespace cli {

std::optional<CliOptions> Options(const CliContext& ctx, const OptionSpec& accepted, qsizetype positionalCount)
{
    auto parsed = CliOptions::Parse(ctx.args, accepted);
    if (!parsed) {
        ctx.err << parsed.error() << Qt::endl;
        // The parse error comes first, then the usage line; the caller turns the nullopt into
        // status 2.
        ctx.usageError();
        return std::nullopt;
    }
    if (parsed.value().positional().size() != positionalCount) {
        ctx.usageError();
        return std::nullopt;
    }
    return std::move(parsed).value();
}

int Failed(const CliContext& ctx, const QString& message)
{
    ctx.err << message << Qt::endl;
    return 1;
}

int Failed(const CliContext& ctx, const platform::Error& failure)
{
    // A failure already shown through the reporter is not printed a second time, but still yields
    // status 1.
    if (!failure.shown)
        ctx.err << failure.message << Qt::endl;
    return 1;
}

platform::Result<long long> ParseSerial(const QString& text)
{
    bool ok = false;
    const long long serial = text.toLongLong(&ok);
    // The digit check turns away text that toLongLong accepts but is not plain digits, such as a
    // leading plus sign.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= '0' && c.unicode() <= '9';
    });
    if (!ok || !digitsOnly || serial < 1 || serial > cardstore::MaxSerial)
        return platform::Fail(QStringLiteral("\"%1\" is not a serial number from 1 to %2.").arg(text).arg(cardstore::MaxSerial));
    return serial;
}

QString EscapedField(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // Backslash is escaped too, so the output stays unambiguous: a real tab in "a<tab>b" becomes
    // a\tb, while the literal text a\tb becomes a\\tb.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace cli
