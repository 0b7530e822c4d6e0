#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

#include <vector>

// One line of the universal interface's import file:
//   "KEY","prefix^Caption^value","prefix^Caption^value",...
// Each field is the text between its opening quote and the next quote;
// fields are separated by a comma without blanks.
namespace exchange {

// Longest line taken, in characters (without its line feed).
constexpr int MaxLineLength = 2499;
// Longest caption a field can name.
constexpr int MaxCaptionLength = 99;

struct ImportEntry {
    QString caption;
    QString value;
};

struct ImportLine {
    QString key;
    std::vector<ImportEntry> entries;
};

// Parses one line (without its line feed; carriage returns are dropped).
// The bytes are UTF-8 when they are valid UTF-8, else Latin-1. A line that
// does not keep to the form is refused whole, with the reason; nothing
// outside the line is ever looked at.
platform::Result<ImportLine> ParseImportLine(QByteArrayView bytes);

// true when caption names the entry slot captioned slotCaption: equal
// without regard to case, or equal once a "+" is appended to caption.
bool CaptionMatches(const QString& caption, const QString& slotCaption);

} // namespace exchange
