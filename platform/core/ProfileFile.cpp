/*
 * Reads and edits ini-style files while keeping every untouched line byte for byte. Each read
 * parses the whole file again into a Document, so no state outlives a call and an unreadable file
 * reads as empty. Each write goes through edit(): it takes a lock file beside the target, reloads
 * under the lock, applies the changes through a DocumentEdit that checks names and stops at the
 * first error, and saves through QSaveFile only when a line changed. Names are trimmed and matched
 * without regard to case; values decode as UTF-8 when valid, as Latin-1 otherwise.
 */
#include "platform/core/ProfileFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <chrono>
#include <climits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

using namespace std::chrono_literals;

// How long a writer waits for another writer of the same file, and the age
// after which a lock whose owner cannot be checked counts as abandoned. A lock
// left by a process that no longer runs on this machine is broken at once.
constexpr auto kLockWait = 10s;
constexpr auto kStaleLockAge = 30s;
// Short enough that a writer notices a released lock within a few milliseconds.
constexpr auto kLockPoll = 5ms;

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Stateless, so each line is judged alone; a sequence cut off at the line's end counts as an
// error.
bool IsValidUtf8(const QByteArray& bytes)
{
    if (IsAscii(bytes))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise (files written by
// 8-bit programs).
QString DecodeText(const QByteArray& bytes)
{
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // A lone byte 0xE9, valid Latin-1, is not valid UTF-8, so the whole text falls back to
    // Latin-1.
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The value as written to the file: wrapped in double quotes when a plain
// write would not read back as the same text (surrounding blanks, or a value
// that is itself quoted).
QString ValueForFile(const QString& value)
{
    // Example: a value with a leading blank, or one that already starts and ends with a quote,
    // gets one more pair of quotes; Line::value() trims and strips exactly one pair, giving the
    // value back as written.
    const bool blankEdge = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quoted = value.size() >= 2 && value.front() == QLatin1Char('"')
                        && value.back() == QLatin1Char('"');
    if (blankEdge || quoted)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString Cut(const QString& text, int maxChars)
{
    // A maxChars of zero or below means no limit.
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    qsizetype n = maxChars;
    // Example: with maxChars 3 and a surrogate pair at positions 2 and 3, only the first two
    // characters are kept.
    if (text.at(n - 1).isHighSurrogate())
        --n; // never leave half a character
    return text.left(n);
}

// Reads like atoi: blanks, an optional minus, then digits up to the first non-digit; "12px" gives
// 12, while "px" and "+5" give 0.
int LeadingInt(const QString& value)
{
    qsizetype i = 0;
    while (i < value.size() && value.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < value.size() && value.at(i) == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    long long n = 0;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - '0');
        // Capping at INT_MAX + 1 lets "-2147483648" come out as INT_MIN exactly, while a positive
        // value is clamped to INT_MAX below.
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1; // saturate, never overflow
    }
    if (negative)
        return static_cast<int>(-n < INT_MIN ? INT_MIN : -n);
    return static_cast<int>(n > INT_MAX ? INT_MAX : n);
}

QString NativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// One line of the file as read: its bytes without the terminator, the
// terminator ("\r\n", "\n", or nothing on an unterminated last line) and what
// the line means.
struct Line {
    enum class Kind { Other, Section, Key };

    QByteArray body;
    QByteArray eol;
    Kind kind = Kind::Other;
    QString name;               // section or key name, trimmed
    qsizetype valueStart = 0;   // keys: offset in body of the value (blanks after '=' skipped)

    QString value() const
    {
        // The value part is trimmed and loses one enclosing pair of quotes, the inverse of
        // ValueForFile.
        QByteArray v = body.mid(valueStart).trimmed();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.mid(1, v.size() - 2);
        return DecodeText(v);
    }
};

Line ParseLine(QByteArray body, QByteArray eol)
{
    Line line;
    line.body = std::move(body);
    line.eol = std::move(eol);
    const QByteArray text = line.body.trimmed();
    // Blank lines and lines whose first non-blank byte is ';' are Other and kept verbatim.
    if (text.isEmpty() || text.front() == ';')
        return line;
    if (text.front() == '[') {
        // Text after ']' is ignored; "[]" and "[ ]" have an empty name and stay Other.
        const qsizetype close = text.indexOf(']');
        if (close > 0) {
            const QString name = DecodeText(text.mid(1, close - 1).trimmed());
            if (!name.isEmpty()) {
                line.kind = Line::Kind::Section;
                line.name = name;
            }
        }
        return line;
    }
    // The '=' is searched in body, not in the trimmed text, so valueStart is an offset into body
    // itself; a line without '=' or with an empty key stays Other.
    const qsizetype eq = line.body.indexOf('=');
    if (eq < 0)
        return line;
    const QString key = DecodeText(line.body.left(eq).trimmed());
    if (key.isEmpty())
        return line;
    line.kind = Line::Kind::Key;
    line.name = key;
    qsizetype start = eq + 1;
    // Skipping blanks keeps the "key = " spacing as a prefix that setValue reuses: "Name = old"
    // set to "new" becomes "Name = new".
    while (start < line.body.size() && IsBlankByte(line.body.at(start)))
        ++start;
    line.valueStart = start;
    return line;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The parsed file. Changes touch only the lines they must; serialize() gives
// every other line back byte for byte.
class Document {
public:
    // Splits on '\n' and strips a '\r' before it, keeping each line's own terminator; the first
    // terminator seen becomes the one used for new lines, "\n" when the file has none.
    static Document Parse(const QByteArray& bytes)
    {
        Document doc;
        qsizetype pos = 0;
        if (bytes.startsWith(kUtf8Bom)) {
            doc.m_bom = kUtf8Bom;
            pos = kUtf8Bom.size();
        }
        bool eolKnown = false;
        while (pos < bytes.size()) {
            const qsizetype nl = bytes.indexOf('\n', pos);
            QByteArray body;
            QByteArray eol;
            // An unterminated last line keeps an empty eol, so serialize() does not add one.
            if (nl < 0) {
                body = bytes.mid(pos);
                pos = bytes.size();
            } else {
                body = bytes.mid(pos, nl - pos);
                eol = QByteArrayLiteral("\n");
                if (body.endsWith('\r')) {
                    body.chop(1);
                    eol = QByteArrayLiteral("\r\n");
                }
                pos = nl + 1;
                if (!eolKnown) {
                    doc.m_eol = eol;
                    eolKnown = true;
                }
            }
            // A single line that is not valid UTF-8 makes the whole file 8-bit for encode().
            if (!doc.m_eightBit && !IsValidUtf8(body))
                doc.m_eightBit = true;
            doc.m_lines.push_back(ParseLine(std::move(body), std::move(eol)));
        }
        return doc;
    }

    QByteArray serialize() const
    {
        QByteArray out = m_bom;
        for (const Line& line : m_lines) {
            out += line.body;
            out += line.eol;
        }
        return out;
    }

    bool changed() const { return m_changed; }

    // The first section of the name and the first key in it; duplicates later in the file are not
    // read.
    std::optional<QString> value(const QString& section, const QString& key) const
    {
        const qsizetype k = findKey(findSection(section), key);
        if (k < 0)
            return std::nullopt;
        return m_lines[k].value();
    }

    bool hasSection(const QString& section) const { return findSection(section) >= 0; }

    // Names are listed once each, in the spelling of their first occurrence.
    QStringList sections() const
    {
        QStringList names;
        for (const Line& line : m_lines) {
            if (line.kind == Line::Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
        }
        return names;
    }

    QStringList keys(const QString& section) const
    {
        QStringList names;
        const qsizetype header = findSection(section);
        if (header < 0)
            return names;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line& line = m_lines[i];
            if (line.kind == Line::Kind::Key && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
        }
        return names;
    }

    void setValue(const QString& section, const QString& key, const QString& value)
    {
        const QByteArray encodedValue = encode(ValueForFile(value));
        const qsizetype header = findSection(section);
        // A missing section is appended at the end of the file, after a blank line unless the file
        // already ends in one. Example: "a=1" without a newline becomes "a=1", a blank line,
        // "[S]", "k=v", each ended by m_eol.
        if (header < 0) {
            // The last line needs a terminator first, or the new lines would continue it.
            terminateLastLine();
            if (!m_lines.empty() && !m_lines.back().body.trimmed().isEmpty())
                m_lines.push_back(ParseLine(QByteArray(), m_eol));
            m_lines.push_back(ParseLine('[' + encode(section) + ']', m_eol));
            m_lines.push_back(ParseLine(encode(key) + '=' + encodedValue, m_eol));
            m_changed = true;
            return;
        }
        const qsizetype k = findKey(header, key);
        if (k >= 0) {
            Line& line = m_lines[k];
            QByteArray body = line.body.left(line.valueStart) + encodedValue;
            // Writing the value a key already has changes nothing and leaves m_changed unset, so
            // edit() writes no file.
            if (body != line.body) {
                line = ParseLine(std::move(body), line.eol);
                m_changed = true;
            }
            return;
        }
        // After the section's last key; in a section without keys, after its
        // last non-blank line (the header or a comment below it).
        const qsizetype end = sectionEnd(header);
        qsizetype after = header;
        qsizetype lastKey = -1;
        for (qsizetype i = header + 1; i < end; ++i) {
            if (m_lines[i].kind == Line::Kind::Key)
                lastKey = i;
            if (!m_lines[i].body.trimmed().isEmpty())
                after = i;
        }
        // Example: in a section holding "a=1", a blank line and "; note", the new key goes right
        // after "a=1".
        if (lastKey >= 0)
            after = lastKey;
        // Inserting after an unterminated last line would otherwise join the two lines.
        if (m_lines[after].eol.isEmpty())
            m_lines[after].eol = m_eol;
        m_lines.insert(m_lines.begin() + after + 1, ParseLine(encode(key) + '=' + encodedValue, m_eol));
        m_changed = true;
    }

    // Every line of the key in the section that reads see.
    void removeKey(const QString& section, const QString& key)
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return;
        // Walks backwards so each erase shifts only lines already visited.
        for (qsizetype i = sectionEnd(header) - 1; i > header; --i) {
            if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].name, key)) {
                m_lines.erase(m_lines.begin() + i);
                m_changed = true;
            }
        }
    }

    // Every section of the name, with all its lines.
    void removeSection(const QString& section)
    {
        // Each pass removes one section, from its header up to the next header, and searches again
        // until no section of the name is left.
        for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
            m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
            m_changed = true;
        }
    }

private:
    qsizetype findSection(const QString& section) const
    {
        for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
            if (m_lines[i].kind == Line::Kind::Section && SameName(m_lines[i].name, section))
                return i;
        }
        return -1;
    }

    // Index of the next section header, or the line count when the section is the last.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < qsizetype(m_lines.size()) && m_lines[i].kind != Line::Kind::Section)
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString& key) const
    {
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (m_lines[i].kind == Line::Kind::Key && SameName(m_lines[i].name, key))
                return i;
        }
        return -1;
    }

    void terminateLastLine()
    {
        if (!m_lines.empty() && m_lines.back().eol.isEmpty())
            m_lines.back().eol = m_eol;
    }

    // A file already holding 8-bit text gets 8-bit text where the characters
    // allow it, so that programs reading it as such keep working.
    QByteArray encode(const QString& text) const
    {
        // Names and values are encoded alike; text with a character above U+00FF goes out as UTF-8
        // even in an 8-bit file.
        if (m_eightBit) {
            bool latin1 = true;
            for (const QChar c : text) {
                if (c.unicode() > 0xFF) {
                    latin1 = false;
                    break;
                }
            }
            if (latin1)
                return text.toLatin1();
        }
        return text.toUtf8();
    }

    std::vector<Line> m_lines;
    // Kept from the read so serialize() writes it back.
    QByteArray m_bom;
    QByteArray m_eol = QByteArrayLiteral("\n");
    // Set while parsing; selects Latin-1 output in encode().
    bool m_eightBit = false;
    // Set by any edit that altered a line; edit() writes only then.
    bool m_changed = false;
};

// A missing file is an empty document; a file that exists but cannot be read
// is an error (writing over it would lose its contents).
Result<Document> LoadDocument(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return Document{};
    if (QFileInfo(path).isDir())
        return Fail(QStringLiteral("Cannot read %1: it is a directory.").arg(NativeName(path)));
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read %1: %2").arg(NativeName(path), file.errorString()));
    return Document::Parse(file.readAll());
}

// A ']' would end the header early and a line break would split the line, so such names could not
// be read back.
QString CheckSectionName(const QString& section)
{
    if (section.isEmpty() || HasLineBreak(section) || section.contains(QLatin1Char(']')))
        return QStringLiteral("Invalid section name \"%1\".").arg(section);
    return {};
}

// An '=' would split the key, and a leading ';' or '[' would make the line read as a comment or a
// section header.
QString CheckKeyName(const QString& key)
{
    if (key.isEmpty() || HasLineBreak(key) || key.contains(QLatin1Char('='))
        || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('[')))
        return QStringLiteral("Invalid key name \"%1\".").arg(key);
    return {};
}

// Applies one batch of changes to a loaded Document. The first invalid name or value is kept as
// the error and every later write and delete is skipped; edit() then drops the whole document, so
// none of the batch reaches the file.
class DocumentEdit final : public ProfileEdit {
public:
    explicit DocumentEdit(Document& doc) : m_doc(doc) {}

    const QString& error() const { return m_error; }

    // Reads the document being edited, so a change made earlier in the same batch is seen.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const override
    {
        return m_doc.value(section.trimmed(), key.trimmed()).value_or(defaultValue);
    }

    void writeString(const QString& section, const QString& key, const QString& value) override
    {
        if (!m_error.isEmpty())
            return;
        const QString s = section.trimmed();
        const QString k = key.trimmed();
        m_error = CheckSectionName(s);
        if (m_error.isEmpty())
            m_error = CheckKeyName(k);
        if (m_error.isEmpty() && HasLineBreak(value))
            m_error = QStringLiteral("The value of %1 in [%2] holds a line break.").arg(k, s);
        if (m_error.isEmpty())
            m_doc.setValue(s, k, value);
    }

    void deleteKey(const QString& section, const QString& key) override
    {
        if (m_error.isEmpty())
            m_doc.removeKey(section.trimmed(), key.trimmed());
    }

    void deleteSection(const QString& section) override
    {
        if (m_error.isEmpty())
            m_doc.removeSection(section.trimmed());
    }

private:
    Document& m_doc;
    QString m_error;
};

// Polls at a short interval: QLockFile's own wait doubles its sleep from
// 100 ms on, which would keep a writer waiting long after a short write of
// another program has ended.
bool TakeLock(QLockFile& lock)
{
    const QDeadlineTimer deadline(kLockWait);
    while (!lock.tryLock(0)) {
        // Only LockFailedError, meaning another holder, is worth waiting for; any other error ends
        // the wait at once.
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(kLockPoll);
    }
    return true;
}

// Errors read as an empty document, so readers get their defaults.
Document ReadDocument(const QString& path)
{
    Result<Document> doc = LoadDocument(path);
    return doc.ok() ? std::move(doc).value() : Document{};
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

// Every read loads and parses the whole file; a caller reading many keys pays that cost each time.
QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue, int maxChars) const
{
    const QString value =
        ReadDocument(m_path).value(section.trimmed(), key.trimmed()).value_or(defaultValue);
    return Cut(value, maxChars);
}

int ProfileFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> value = ReadDocument(m_path).value(section.trimmed(), key.trimmed());
    // A key that is present but not numeric gives 0, not defaultValue: "Size=abc" reads as 0.
    return value ? LeadingInt(*value) : defaultValue;
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const
{
    return ReadDocument(m_path).value(section.trimmed(), key.trimmed()).has_value();
}

bool ProfileFile::hasSection(const QString& section) const
{
    return ReadDocument(m_path).hasSection(section.trimmed());
}

QStringList ProfileFile::sections() const
{
    return ReadDocument(m_path).sections();
}

QStringList ProfileFile::keys(const QString& section) const
{
    return ReadDocument(m_path).keys(section.trimmed());
}

Status ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return edit([&](ProfileEdit& e) { e.writeString(section, key, value); });
}

Status ProfileFile::writeInt(const QString& section, const QString& key, long long value)
{
    // Goes through writeString, so it takes the same lock and the same checks.
    return writeString(section, key, QString::number(value));
}

Status ProfileFile::deleteKey(const QString& section, const QString& key)
{
    return edit([&](ProfileEdit& e) { e.deleteKey(section, key); });
}

Status ProfileFile::deleteSection(const QString& section)
{
    return edit([&](ProfileEdit& e) { e.deleteSection(section); });
}

Status ProfileFile::edit(const std::function<void(ProfileEdit&)>& changes)
{
    if (m_path.isEmpty())
        return Fail(QStringLiteral("No ini file name was given."));
    // The directory must exist before the lock file can be created in it.
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
        return Fail(QStringLiteral("Cannot create the directory %1.").arg(NativeName(dir)));

    // The lock lives beside the file, under its name plus ".lck"; QLockFile releases it when it
    // goes out of scope on any return.
    QLockFile lock(m_path + QStringLiteral(".lck"));
    lock.setStaleLockTime(kStaleLockAge);
    if (!TakeLock(lock)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return Fail(QStringLiteral("Cannot write %1: another program keeps it locked.")
                            .arg(NativeName(m_path)));
        case QLockFile::PermissionError:
            return Fail(QStringLiteral("Cannot write %1: no permission to create its lock file.")
                            .arg(NativeName(m_path)));
        default:
            return Fail(QStringLiteral("Cannot write %1: its lock file cannot be created.")
                            .arg(NativeName(m_path)));
        }
    }

    // Loading under the lock means changes another writer saved meanwhile are kept.
    Result<Document> loaded = LoadDocument(m_path);
    if (!loaded.ok())
        return Fail(loaded.error());
    Document& doc = loaded.value();
    DocumentEdit edit(doc);
    changes(edit);
    if (!edit.error().isEmpty())
        return Fail(edit.error());
    // Nothing changed, so the file is not touched, nor created when missing.
    if (!doc.changed())
        return {};

    const QFileInfo target(m_path);
    // Checked here to give a plain message before QSaveFile tries.
    if (target.exists() && !target.isWritable())
        return Fail(QStringLiteral("Cannot write %1: the file is read-only.").arg(NativeName(m_path)));
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("Cannot write %1: %2").arg(NativeName(m_path), out.errorString()));
    const QByteArray bytes = doc.serialize();
    // A short write skips commit(), and QSaveFile then discards its temporary file; on success it
    // replaces the target in one step.
    if (out.write(bytes) != bytes.size() || !out.commit())
        return Fail(QStringLiteral("Cannot write %1: %2").arg(NativeName(m_path), out.errorString()));
    return {};
}

} // namespace platform
