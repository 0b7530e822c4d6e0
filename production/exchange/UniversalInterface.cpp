/*
 * Takes the lines of the import file into records while holding the file's lock. PollImportFile
 * locks and reads the whole file, resumes after any prefix an earlier poll committed, and hands
 * each line to takeLine. takeLine fills the card state's entry values, finds or creates the record
 * by key, loads a matching photo and saves. Lines are committed in groups together with the
 * consumed byte count and a digest of those bytes; only then are incoming photos deleted, and at
 * the end the consumed lines are cut from the file.
 */
#include "exchange/UniversalInterface.h"

#include "cardstore/RecordStore.h"
#include "exchange/ImportFile.h"
#include "exchange/ImportLine.h"
#include "platform/core/FilePaths.h"
#include "render/formats/DateText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace exchange {

using platform::Message;

namespace {

// A serial outside 1 to this bound makes takeLine return with no record, no problem and no stop.
constexpr long long HighestSerial = 999999999;

// The incoming photo endings, in the order they are tried.
const char* const PhotoEndings[] = {".jpg", ".png", ".tif", ".bmp", ".pcx", ".tga"};

QByteArray Digest(const QByteArray& content, qsizetype length)
{
    // Hex SHA-256 of the first length bytes; callers keep length within content, as
    // QByteArrayView::first requires.
    return QCryptographicHash::hash(QByteArrayView(content).first(length), QCryptographicHash::Sha256).toHex();
}

// Why a key cannot be part of a file name, or empty when it can.
QString UnsafeInFileName(const QString& key)
{
    if (key.contains(QLatin1String("..")))
        return QStringLiteral("\"..\"");
    for (const QChar c : key) {
        // Worked: "a/b" gives "\"/\"", and a tab gives "\"\\x09\"", a control character being
        // shown as two hex digits.
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return QStringLiteral("\"%1\"").arg(c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c));
    }
    return QString();
}

} // namespace

// When stop is set, the poll breaks before it reads the other fields.
struct UniversalInterface::LineOutcome {
    bool stop = false;                  // not taken: the poll ends before this line
    std::optional<TakenRecord> record;  // the record written
    QString problem;                    // reported; with no record the line was refused
    QString incomingPhoto;              // to delete once the record is committed
};

UniversalInterface::UniversalInterface(cardstore::CardState& state, const cardstore::CardEnv& env)
    : m_records(state, env)
    , m_config(EffectiveInterface(state.interfaceSettings))
{
}

bool UniversalInterface::ImportFilePending()
{
    if (!m_config.active)
        return false;
    const QString path = ImportFilePath(m_config);
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (info.size() > 0)
        return true;
    // Deleted only under the lock, so that a line being appended is not lost.
    ImportFile file;
    struct stat st {};
    // The size is read again after locking, since a line may have been appended between the first
    // check and the lock; a file that cannot be locked is left alone and reported as not pending.
    if (file.open(path) == ImportFile::Opened::Locked && ::stat(QFile::encodeName(path).constData(), &st) == 0
        && st.st_size == 0)
        QFile::remove(path);
    return false;
}

std::optional<int> UniversalInterface::keySlot() const
{
    const cardstore::CardState& s = m_records.state();
    if (m_config.keyId.isEmpty())
        return std::nullopt;
    for (int slot = 0; slot < s.userFieldCount && slot < cardstore::MaxSlots; ++slot)
        if (s.fields.captions[slot].compare(m_config.keyId, Qt::CaseInsensitive) == 0)
            return slot;
    return std::nullopt;
}

PollResult UniversalInterface::PollImportFile(InterfaceGrid& grid)
{
    PollResult result;
    // New rows start at the grid's last row, so they overwrite the previous "Found" row, and row 0
    // is never written.
    int row = std::max(grid.rowCount(), 1);
    const auto finish = [&] {
        grid.setRowCount(row);
        grid.clearRow(row);
        // row - 1 counts every row from 1, those of earlier polls included: with a row count of 5
        // and 3 records taken, row ends at 8 and the cell reads "7 Found".
        grid.setCell(row, InterfaceGrid::StatusColumn, QStringLiteral("%1 Found").arg(row - 1));
        reportProblems(result.problems);
        return result;
    };
    if (!m_records.ready() || !ImportFilePending())
        return finish();
    const std::optional<int> slot = keySlot();
    const std::optional<int> column = slot ? m_records.columnOf(*slot) : std::nullopt;
    if (!column) {
        result.outcome = PollResult::Outcome::NoKeySlot;
        return finish();
    }

    const QString path = QFileInfo(ImportFilePath(m_config)).absoluteFilePath();
    const cardstore::RecordRun run(m_records.state());
    ImportFile file;
    for (;;) {
        const ImportFile::Opened opened = file.open(path);
        if (opened == ImportFile::Opened::Locked)
            break;
        if (opened == ImportFile::Opened::Missing)
            return finish();
        // Any other open result asks the operator; only Retry tries the lock again, and Cancel is
        // the default answer.
        const Message question{platform::InternalCaption(), QStringLiteral("Cannot open import.pid exclusively.\n\nRetry ?"),
                               Message::Icon::Stop, Message::Buttons::RetryCancel, Message::Answer::Cancel};
        if (m_records.env().reporter.show(question) != Message::Answer::Retry) {
            result.outcome = PollResult::Outcome::Cancelled;
            return finish();
        }
    }
    // fail does not return, so each caller then finishes or breaks out of the loop itself.
    const auto fail = [&](const QString& text) {
        m_records.env().reporter.show(Message{platform::ProgramCaption(), text, Message::Icon::Stop});
        result.outcome = PollResult::Outcome::Failed;
    };
    auto read = file.readAll();
    if (!read) {
        fail(read.error());
        return finish();
    }
    const QByteArray content = std::move(read).value();

    // Lines a poll cut short had committed are still at the file's start.
    qsizetype committed = 0;
    auto progress = m_records.progress(path);
    if (!progress) {
        fail(progress.error());
        return finish();
    }
    // Stored progress is trusted only for the same file, within its size and with the same bytes
    // at its start; otherwise committed stays 0 and every line is taken again. Worked: a poll that
    // committed 1200 bytes but could not rewrite the file leaves progress at 1200, and the next
    // poll starts at byte 1200.
    if (const auto& p = progress.value(); p && p->fileId == file.identity() && p->consumed <= content.size()
                                          && Digest(content, p->consumed) == p->digest)
        committed = p->consumed;

    QStringList incoming;
    const auto commitGroup = [&](qsizetype upTo) {
        // The consumed count is written in the same transaction as the records, so both are
        // committed or neither is; if the count cannot be written, the group is rolled back.
        platform::Status done = m_records.setProgress(path, {file.identity(), upTo, Digest(content, upTo)});
        if (done)
            done = m_records.commit();
        else
            m_records.rollback();
        if (!done) {
            fail(done.error());
            return false;
        }
        committed = upTo;
        // Incoming photos are deleted only after their records are committed, so a failed commit
        // leaves them for the next poll.
        for (const QString& photo : std::as_const(incoming))
            QFile::remove(photo);
        incoming.clear();
        return true;
    };

    qsizetype at = committed;
    int lineNumber = static_cast<int>(content.left(at).count('\n'));
    int inGroup = 0;
    bool open = false;
    while (at < content.size()) {
        if (!open) {
            // A transaction is opened lazily, one per group; if it cannot be begun, no further
            // line is taken.
            if (auto begun = m_records.begin(); !begun) {
                fail(begun.error());
                break;
            }
            open = true;
        }
        const qsizetype end = content.indexOf('\n', at);
        const qsizetype next = end < 0 ? content.size() : end + 1;
        ++lineNumber;
        // The slice leaves out the newline, and a last line without one runs to the end of the
        // content.
        LineOutcome outcome = takeLine(QByteArrayView(content).sliced(at, (end < 0 ? content.size() : end) - at), grid, row,
                                       *slot, *column);
        // Breaking before at advances leaves the stopped line and every line after it in the file.
        if (outcome.stop)
            break;
        at = next;
        if (!outcome.problem.isEmpty())
            result.problems << QStringLiteral("Line %1: %2").arg(lineNumber).arg(outcome.problem);
        if (outcome.record) {
            result.taken.push_back(*outcome.record);
            ++row;
        }
        if (!outcome.incomingPhoto.isEmpty())
            incoming << outcome.incomingPhoto;
        // A group closes after m_groupSize lines, or at once after a line that took a photo, so
        // that photo's file is deleted after its own commit.
        if (++inGroup >= m_groupSize || !incoming.isEmpty()) {
            open = false;
            inGroup = 0;
            if (!commitGroup(at))
                break;
        }
    }
    // Commits the lines taken before a stop or the end; if this commit fails, fail has already set
    // Failed.
    if (open && !commitGroup(at))
        open = false;
    if (result.outcome == PollResult::Outcome::Done && at < content.size())
        result.outcome = PollResult::Outcome::Failed;

    if (committed > 0) {
        // The file is cut before the progress is cleared; in the other order, a failed cut would
        // leave the committed lines in the file with no progress, and they would be taken twice.
        if (auto dropped = file.dropConsumed(content, committed); !dropped)
            fail(dropped.error());   // the next poll drops the committed lines
        else if (auto cleared = m_records.clearProgress(path); !cleared)
            fail(cleared.error());
    }
    return finish();
}

UniversalInterface::LineOutcome UniversalInterface::takeLine(QByteArrayView bytes, InterfaceGrid& grid, int row,
                                                            int keySlot, int keyColumn)
{
    LineOutcome out;
    cardstore::CardState& s = m_records.state();
    const cardstore::CardEnv& env = m_records.env();
    const int slotCount = std::clamp(s.userFieldCount, 1, cardstore::MaxSlots);

    // A line that does not parse is refused but still consumed, as are the lines refused below.
    auto parsed = ParseImportLine(bytes);
    if (!parsed) {
        out.problem = QStringLiteral("not taken: ") + parsed.error();
        return out;
    }
    const ImportLine& line = parsed.value();
    // Values the record could not hold refuse the line before anything changes.
    const auto tooLong = [&](int slot, const QString& value) {
        return m_records.columnOf(slot) && value.size() > m_records.limitOf(slot);
    };
    if (tooLong(keySlot, line.key)) {
        out.problem = QStringLiteral("not taken: the key is longer than %1 accepts").arg(s.fields.captions[keySlot]);
        return out;
    }
    // An entry is checked against every slot whose caption it matches, since it is written to each
    // of them.
    for (const ImportEntry& e : line.entries)
        for (int k = 0; k < slotCount; ++k)
            if (CaptionMatches(e.caption, s.fields.captions[k]) && tooLong(k, e.value)) {
                out.problem = QStringLiteral("not taken: the value for %1 is longer than %2 characters")
                                  .arg(s.fields.captions[k])
                                  .arg(m_records.limitOf(k));
                return out;
            }

    const QString today = render::TodayText(env.regional.countryCode);
    // Entry values start empty, with slot 0 holding today's date and the key slot holding the key;
    // when the key slot is 0, the key wins.
    for (int k = 0; k < slotCount; ++k)
        s.fields.values[k].clear();
    s.fields.values[0] = today;
    s.fields.values[keySlot] = line.key;
    for (const int c : grid.columnsMatching(m_config.keyId))
        grid.setCell(row, c, line.key);

    // A key shorter than two characters gets a trailing space: "7" becomes "7 " for the lookup and
    // the photo name, while an empty key becomes " " and gets no photo base.
    const QString key = line.key.size() < 2 ? line.key + QLatin1Char(' ') : line.key;
    QString photoBase;
    const bool photos = m_config.photoImport && s.hasPhoto && s.photo(1);
    if (key.size() >= 2) {
        // Worked: key "1234" looks for photos named "1234a" plus an ending in the interface
        // directory; a key that cannot be part of a file name gets no photo, and this is reported
        // only when photos would have been taken.
        if (const QString unsafe = UnsafeInFileName(key); unsafe.isEmpty())
            photoBase = platform::JoinPath(m_config.directory, key + QLatin1Char('a'));
        else if (photos)
            out.problem = QStringLiteral("no photo taken: the key \"%1\" holds %2, which cannot be in a file name").arg(line.key, unsafe);
    }

    auto found = m_records.findByKey(keyColumn, key);
    if (!found) {
        env.reporter.show(Message{platform::ProgramCaption(), found.error(), Message::Icon::Stop});
        out.stop = true;
        return out;
    }
    long long serial = 0;
    if (found.value()) {
        m_records.load(*found.value());
        serial = found.value()->serial;
    } else {
        s.fields.values[0] = today;
        // A new record takes the next free serial from the card's configured start and increment;
        // when none is left, the line is refused but consumed.
        auto next = m_records.nextFreeSerial(s.serial.start, s.serial.inc);
        if (!next) {
            env.reporter.show(Message{platform::ProgramCaption(), cardstore::NoFreeSerialText(), Message::Icon::Stop});
            out.problem = QStringLiteral("not taken: ") + cardstore::NoFreeSerialText();
            return out;
        }
        serial = next.value();
        // A new record starts as PhotoRequired with its photos and signature cleared, so nothing
        // of the previous card carries over.
        s.printStatus = static_cast<int>(PrintStatus::PhotoRequired);
        for (auto& photo : s.photos)
            if (photo)
                photo->clearPicture();
        if (s.signatureBuffer)
            s.signatureBuffer->clear();
    }
    if (serial < 1 || serial > HighestSerial)
        return out;

    grid.setCell(row, InterfaceGrid::FirstValueColumn, s.fields.values[0]);
    // The serial is written with at least eight digits, so 42 shows as "00000042".
    grid.setCell(row, InterfaceGrid::SerialColumn, QString::asprintf("%08lld", serial));
    s.currentSerial = serial;
    s.loadedRecord = serial;

    for (const ImportEntry& e : line.entries) {
        for (int k = 0; k < slotCount; ++k) {
            if (!CaptionMatches(e.caption, s.fields.captions[k]))
                continue;
            // Only a changed value in a visible slot makes the record Ready, and never a record
            // still PhotoRequired; the value is written to every matching slot either way.
            if (e.value != s.fields.values[k] && s.printStatus != static_cast<int>(PrintStatus::PhotoRequired)
                && m_records.slotVisible(k))
                s.printStatus = static_cast<int>(PrintStatus::Ready);
            s.fields.values[k] = e.value;
        }
        for (const int c : grid.columnsMatching(e.caption))
            grid.setCell(row, c, e.value);
    }

    if (photos && !photoBase.isEmpty()) {
        for (const char* ending : PhotoEndings) {
            // The endings are tried in order, each looked up ignoring case, and the first file
            // that exists and loads is the one taken.
            const QString incoming = platform::FindPathIgnoringCase(photoBase + QLatin1String(ending));
            if (!QFileInfo(incoming).isFile() || !s.photo(1)->image.loadByExtension(incoming))
                continue;
            s.photoAEmpty = false;
            if (auto stored = m_records.storePhoto(serial); !stored) {
                out.problem = QStringLiteral("photo not taken: ") + stored.error();
                break;   // the incoming file stays for another try
            }
            out.incomingPhoto = incoming;
            if (s.photoSlots[0].visible)
                s.printStatus = static_cast<int>(PrintStatus::NewPhoto);
            break;
        }
    }

    grid.setCell(row, InterfaceGrid::StatusColumn, StatusText(s.printStatus));
    if (auto saved = m_records.save(); !saved) {
        if (!saved.shown())
            env.reporter.show(Message{platform::ProgramCaption(), saved.error(), Message::Icon::Stop});
        out.stop = true;   // the line stays for the next poll
        // Clearing the photo path keeps the incoming file, since its record was not saved.
        out.incomingPhoto.clear();
        return out;
    }
    out.record = TakenRecord{serial, s.printStatus, line.key};
    return out;
}

void UniversalInterface::reportProblems(const QStringList& problems)
{
    if (problems.isEmpty())
        return;
    constexpr int Shown = 20;
    // Worked: 23 problems show the first 20 lines, then "... and 3 more".
    QString text = QStringLiteral("import.pid:\n") + problems.mid(0, Shown).join(QLatin1Char('\n'));
    if (problems.size() > Shown)
        text += QStringLiteral("\n... and %1 more").arg(problems.size() - Shown);
    m_records.env().reporter.show(Message{platform::InternalCaption(), text, Message::Icon::Exclamation});
}

} // namespace exchange
