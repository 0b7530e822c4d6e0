#pragma once

#include "platform/core/Result.h"

#include <QMap>
#include <QStringList>

#include <optional>

namespace cli {

// The options a command accepts: flags stand alone, valued options take the
// next argument (or "--name=value"). Both are spelled with their "--".
struct OptionSpec {
    QStringList flags;
    QStringList valued;
};

// A command's arguments split into options and positional arguments. "--"
// ends the options; everything after it is positional.
class CliOptions {
public:
    // Fails on an option accepted does not name, a flag given a value, or a
    // valued option without one.
    static platform::Result<CliOptions> Parse(const QStringList& args, const OptionSpec& accepted);

    const QStringList& positional() const { return m_positional; }
    bool flag(const QString& name) const { return m_values.contains(name); }
    // The last value given.
    std::optional<QString> value(const QString& name) const;
    // Every value given, in order.
    QStringList values(const QString& name) const { return m_values.value(name); }
    // The last value given, as a file path: a relative one is taken from the
    // current working directory, as the shell user typed it.
    std::optional<QString> path(const QString& name) const;

private:
    QStringList m_positional;
    QMap<QString, QStringList> m_values;   // a flag holds one empty value per use
};

// A file path typed on the command line made absolute against the current
// working directory; an absolute or empty one is returned as given.
QString CommandLinePath(const QString& typed);

} // namespace cli
