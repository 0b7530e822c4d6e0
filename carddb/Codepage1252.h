#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Windows code page 1252, the text encoding of the file-kind card databases.
namespace carddb {

QString FromCp1252(const char* bytes, qsizetype size);
inline QString FromCp1252(const QByteArray& bytes) { return FromCp1252(bytes.constData(), bytes.size()); }

// No value when the text holds a character the code page lacks.
std::optional<QByteArray> ToCp1252(const QString& text);

// The first character of `text` the code page lacks; a null QChar when none.
QChar FirstUnencodable(const QString& text);

} // namespace carddb
