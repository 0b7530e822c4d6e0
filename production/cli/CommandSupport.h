#pragma once

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "platform/core/Result.h"

#include <optional>

// What the commands share to read their command lines and report failures.
namespace cli {

// The command's options and exactly positionalCount positional arguments;
// nullopt after printing the usage (the caller exits 2).
std::optional<CliOptions> Options(const CliContext& ctx, const OptionSpec& accepted, qsizetype positionalCount);

// Prints message on standard error; the failure status 1.
int Failed(const CliContext& ctx, const QString& message);
// The same for a failure the engine has not shown yet; 1 in any case.
int Failed(const CliContext& ctx, const platform::Error& failure);

// A serial typed on the command line: decimal digits only, 1 to 99999999.
platform::Result<long long> ParseSerial(const QString& text);

// One value on one line of a tab-separated listing: tab, line feed,
// carriage return and backslash escaped as \t, \n, \r and \\.
QString EscapedField(const QString& value);

} // namespace cli
