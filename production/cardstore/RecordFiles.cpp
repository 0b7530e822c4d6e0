/*
 * Maps a record's serial to the paths of its photo, signature and thumbprint files, and reads,
 * writes, stages and deletes those files. Each path comes from RecordFilePath, which picks a
 * range, special or plain photo directory and splits the serial's hex digits into a directory
 * tree; PathOptions decide whether directories are made and names matched without regard to case.
 * Serial ranges and directory listings come from the record run's cache when one lasts, so a run
 * reads the ranges once. Writers never write a final name: they write a "~new-<host>-<pid>" staged
 * file and return a StagedFile for the record store to rename, and LeftoverStagedFiles tells which
 * staged files no live save owns.
 */
#include "cardstore/RecordFiles.h"

#include "platform/core/FilePaths.h"
#include "platform/core/ProfileFile.h"
#include "settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <signal.h>

namespace cardstore {

namespace {

// Each header this program writes is exactly this many bytes, the body following at once; the two
// headers of 28 bytes below are compared over 28 bytes only.
constexpr int kHeaderLength = 30;
const char kHeaderPlain[] = "Velkarion SIGNATURE v1.20.XXX ";
const char kHeader001[] = "Velkarion SIGNATURE v1.20.001 ";
const char kHeaderOld[] = "Velkarion SIGNATURE v1.10.XXX ";
const char kForeign120[] = "Orbisel SIGNATURE v1.20.XXX ";
const char kForeign110[] = "Orbisel SIGNATURE v1.10.XXX ";

QString PhotoExtension() { return QStringLiteral(".JPG"); }
QString SignatureExtension() { return QStringLiteral(".SIG"); }
QString ThumbprintExtension() { return QStringLiteral(".TPI"); }

// A null letter makes RecordFilePath leave the letter off, for a slot out of range as for one the
// design does not fill.
QChar SlotLetter(const LoadedDesign& design, int slot)
{
    if (slot >= 1 && slot <= 2 && design.photoSlots[slot - 1].filled)
        return design.photoSlots[slot - 1].sourceLetter;
    return QChar();
}

// Little-endian, read bytewise so no alignment is needed; the caller must make sure two bytes
// remain.
int16_t ReadInt16(const char* p) { return qFromLittleEndian<int16_t>(p); }

} // namespace

std::vector<SerialRange> SerialRanges(const CardRegistry& registry, const QString& cardName)
{
    // One read of the section's key names first spares the eighteen value
    // reads on a card without ranges (a missing SnStop is stop 0).
    const QStringList keys =
        platform::ProfileFile(registry.home().cardInfoIni()).keys(CardRegistry::CardSection(cardName));
    std::vector<SerialRange> ranges;
    // Ranges stay in number order, so RangeDirectory takes the lowest-numbered range that covers a
    // serial.
    for (int n = 1; n <= 6; ++n)
        if (keys.contains(QStringLiteral("SnStop%1").arg(n), Qt::CaseInsensitive))
            ranges.push_back(registry.ReadSerialRange(cardName, n));
    return ranges;
}

std::optional<QString> RangeDirectory(const std::vector<SerialRange>& ranges, long long serial)
{
    for (const SerialRange& range : ranges) {
        // Both bounds count and stop 0 means no range: start 100, stop 199 holds 199 but not 200.
        // A covering range without a path ends the search with nullopt; later ranges are not
        // tried.
        if (range.stop != 0 && range.stop >= serial && range.start <= serial) {
            if (range.path.isEmpty())
                return std::nullopt;
            return platform::ToNativePath(range.path);
        }
    }
    return std::nullopt;
}

std::optional<QString> RangeDirectory(const CardRegistry& registry, const QString& cardName, long long serial)
{
    return RangeDirectory(SerialRanges(registry, cardName), serial);
}

platform::Status MakeDirectories(const QString& filePath)
{
    const QString dir = QFileInfo(filePath).path();
    // The isDir test spares mkpath for the common case of an existing directory; success is an
    // empty Status.
    if (QFileInfo(dir).isDir() || QDir().mkpath(dir))
        return {};
    return platform::Fail(QStringLiteral("Cannot create the directory ") + dir);
}

namespace {

// True when the directory of filePath, links resolved, is base or lies below
// it: a directory of the tree replaced by a link cannot send a write
// elsewhere.
bool DirectoryInside(const QString& filePath, const QString& base)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing base or directory
    // counts as outside. The added '/' keeps "/photos2" from passing as inside "/photos".
    const QString root = QFileInfo(base).canonicalFilePath();
    const QString dir = QFileInfo(QFileInfo(filePath).absolutePath()).canonicalFilePath();
    return !root.isEmpty() && !dir.isEmpty() && (dir == root || dir.startsWith(root + QLatin1Char('/')));
}

} // namespace

RecordFileNaming FileNaming(const LoadedDesign& design, const RecordState& record, const CardRegistry& registry)
{
    RecordFileNaming naming{design.photoDirectory, design.specialPhotoDirectory,
                            {SlotLetter(design, 1), SlotLetter(design, 2)}, {}};
    // Every record file path asks for the ranges: a run reads them once.
    if (RecordRunCache* run = record.runCache.get()) {
        // The first call of a run fills the cache; later calls copy the cached vector.
        if (!run->ranges)
            run->ranges = SerialRanges(registry, design.cardName);
        naming.ranges = *run->ranges;
    } else {
        naming.ranges = SerialRanges(registry, design.cardName);
    }
    return naming;
}

RecordPath RecordFilePath(const RecordFileNaming& naming, platform::DirectoryListings* listings, int slot,
                          long long serial, const QString& extension, const PathOptions& options)
{
    // A covering range's directory comes first, then the special photo directory, then the photo
    // directory.
    QString dir;
    if (auto range = RangeDirectory(naming.ranges, serial))
        dir = *range;
    else if (!naming.specialPhotoDirectory.isEmpty())
        dir = naming.specialPhotoDirectory;
    else
        dir = naming.photoDirectory;

    // Without findExisting the path is taken as formed; otherwise an existing name of any case is
    // looked for, through the run's listings when there are any.
    const auto locate = [&options, listings](const QString& path) {
        if (!options.findExisting)
            return platform::ToNativePath(path);
        return listings ? platform::FindPathIgnoringCase(path, *listings) : platform::FindPathIgnoringCase(path);
    };
    // A flat file is looked for only for slot 1 and only in the photo directory, whatever the
    // range: serial 42 gives "00000042" plus the extension. No directory is made for it; its error
    // flag is set only when directories were asked for and its directory resolves outside the
    // photo directory.
    if (slot == 1) {
        const QString flat = locate(platform::JoinPath(naming.photoDirectory, QString::asprintf("%08lld", serial) + extension));
        if (QFileInfo(flat).isFile())
            return RecordPath{flat, options.createDirectories && !DirectoryInside(flat, naming.photoDirectory)};
    }

    // Serial 300 is "000012c"; with letter 'a' it becomes "000012ca" and the tree
    // "00/00/12/ca.JPG", without a letter "00/00/12/c.SIG", since the last pair may be one digit.
    QString text = QStringLiteral("%1").arg(static_cast<uint32_t>(serial), 7, 16, QLatin1Char('0'));
    if (options.withLetter && slot >= 1 && slot <= 2) {
        const QChar letter = naming.letters[static_cast<size_t>(slot - 1)];
        if (!letter.isNull())
            text += letter;
    }
    QStringList parts;
    for (int i = 0; i < 8 && i < text.size(); i += 2)
        parts << text.mid(i, 2);
    if (text.size() > 8)
        parts.last() += text.mid(8);   // only the scratch record's serial is that long

    RecordPath result;
    result.path = locate(platform::JoinPath(dir, parts.join(QLatin1Char('/')) + extension));
    // The path is returned even with the error flag set, which covers a tree that cannot be made
    // and one that resolves outside dir.
    if (options.createDirectories && (!MakeDirectories(result.path) || !DirectoryInside(result.path, dir)))
        result.error = true;
    return result;
}

RecordPath RecordFilePath(const LoadedDesign& design, const RecordState& record, const CardRegistry& registry, int slot,
                          long long serial, const QString& extension, const PathOptions& options)
{
    // The run cache's listings when a run lasts; null makes each look-up list its directory anew.
    platform::DirectoryListings* listings = record.runCache ? &record.runCache->listings : nullptr;
    return RecordFilePath(FileNaming(design, record, registry), listings, slot, serial, extension, options);
}

RecordPath PhotoFilePath(const RecordFileNaming& naming, platform::DirectoryListings* listings, int slot,
                         long long serial)
{
    // Letter and case-insensitive look-up stay on, as for any read.
    return RecordFilePath(naming, listings, slot, serial, PhotoExtension(), {.createDirectories = false});
}

int PhotoQuality(const CardRegistry& registry, const PhotoSlot& slot)
{
    // The program ini is read at every call; the quality is chosen by the slot's caption.
    return settings::ProgramSettings(registry.home().programIni()).photoQuality(slot.caption);
}

platform::Status ReadPhotoFile(CardState& state, const CardRegistry& registry, int slot, long long serial)
{
    PhotoSlot* photo = state.photo(slot);
    if (!photo)
        return platform::Fail(QStringLiteral("The card has no photo slot %1.").arg(slot));
    photo->error = false;
    // Cleared before loading so that a failed read leaves neither the last picture nor a
    // read-ahead one.
    photo->clearPicture();
    const RecordPath path =
        RecordFilePath(state, state, registry, slot, serial, PhotoExtension(), {.createDirectories = false});
    // The path was looked up through the run's listings: a file not there
    // is missing, without listing its directory again.
    auto loaded = state.runCache && !QFileInfo::exists(path.path)
                      ? platform::Status(platform::Fail(QStringLiteral("%1 does not exist").arg(path.path)))
                      : photo->image.load(path.path, platform::FormatCode::Jpeg);
    if (!loaded) {
        photo->clearPicture();
        photo->error = true;
        return loaded;
    }
    return {};
}

namespace {

struct NameParts {
    QString directory;
    QString base;
    QString suffix;   // with its dot, or empty
};

// "/p/00/00/12/ca.JPG" gives directory "/p/00/00/12", base "ca" and suffix ".JPG"; a name without
// a dot keeps its whole name as base and an empty suffix.
NameParts PartsOf(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    const QString suffix = info.suffix();
    return {info.path(), suffix.isEmpty() ? info.fileName() : info.completeBaseName(),
            suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix};
}

// The host name as it may stand in a file name.
QString HostTag()
{
    // Every character but letters and digits becomes '_', so the tag holds no '-' and
    // "<host>-<pid>" splits at the host's end without doubt.
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return host.isEmpty() ? QStringLiteral("host") : host;
}

bool ProcessRunning(qint64 pid)
{
    // Signal 0 only tests that the process exists; EPERM means it exists under another user. A pid
    // of 0 or less is refused because kill would then address process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

platform::Status ClearStagedPath(const QString& path)
{
    const QFileInfo info(path);
    // isSymLink is asked as well because exists() follows a link and is false for one that
    // dangles.
    if (info.isSymLink() || info.exists())
        QFile::remove(path);
    // Asked again after the removal: anything still there fails the call rather than be written
    // through.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
        return platform::Fail(QStringLiteral("Cannot write ") + path);
    return {};
}

QString StagedName(const QString& finalPath)
{
    const NameParts p = PartsOf(finalPath);
    // "/p/00/00/12/ca.JPG" on host "ws1" in process 4711 becomes
    // "/p/00/00/12/ca~new-ws1-4711.JPG"; the first arg fills %1 and %2, the next two %3 and %4.
    return QDir(p.directory)
        .filePath(QStringLiteral("%1~new-%2-%3%4").arg(p.base, HostTag()).arg(QCoreApplication::applicationPid()).arg(p.suffix));
}

bool IsStagedNameOf(const QString& staged, const QString& finalPath)
{
    const NameParts p = PartsOf(finalPath);
    const QFileInfo info(staged);
    const QString name = info.fileName();
    const QString head = p.base + QStringLiteral("~new-");
    // Directories are compared through QFileInfo; something must stand between "~new-" and the
    // suffix, and that part may hold no '/'.
    return QFileInfo(info.path()) == QFileInfo(p.directory) && name.startsWith(head) && name.endsWith(p.suffix)
        && name.size() > head.size() + p.suffix.size() && !name.mid(head.size()).contains(QLatin1Char('/'));
}

QStringList LeftoverStagedFiles(const QString& finalPath)
{
    const NameParts p = PartsOf(finalPath);
    const QString head = p.base + QStringLiteral("~new-");
    const QString ownHost = HostTag() + QLatin1Char('-');
    QStringList leftovers;
    const QDir dir(p.directory);
    // QDir::System lists entries such as dangling links too, so that they are seen and skipped
    // below.
    for (const QFileInfo& info : dir.entryInfoList({head + QLatin1Char('*') + p.suffix}, QDir::Files | QDir::System)) {
        if (info.isSymLink() || !IsStagedNameOf(info.filePath(), finalPath))
            continue;
        // For "ca~new-ws1-4711.JPG" the owner is "ws1-4711".
        const QString owner = info.fileName().mid(head.size()).chopped(p.suffix.size());   // "<host>-<pid>"
        // A file of this host is skipped only while its pid parses, is not this process's and
        // still runs; this process's own files and unparsable ones count as left over at once.
        // Another host's file counts after ForeignLeftoverSeconds: 1800 seconds old it stays, 4000
        // seconds old it is listed.
        if (owner.startsWith(ownHost)) {
            bool ok = false;
            const qint64 pid = owner.mid(ownHost.size()).toLongLong(&ok);
            if (ok && pid != QCoreApplication::applicationPid() && ProcessRunning(pid))
                continue;
        } else if (info.lastModified().secsTo(QDateTime::currentDateTime()) < ForeignLeftoverSeconds) {
            continue;
        }
        leftovers << info.filePath();
    }
    return leftovers;
}

platform::Result<StagedFile> WritePhotoFile(CardState& state, const CardRegistry& registry, int slot, long long serial)
{
    PhotoSlot* photo = state.photo(slot);
    if (!photo)
        return platform::Fail(QStringLiteral("The card has no photo slot %1.").arg(slot));
    photo->error = false;
    // Default options: letter, directories made and an existing name of any case looked for.
    const RecordPath path = RecordFilePath(state, state, registry, slot, serial, PhotoExtension(), {});
    if (path.error) {
        photo->error = true;
        return platform::Fail(QStringLiteral("Cannot create the directory of ") + path.path);
    }
    // A slot without a picture is saved as a blank 384 × 256 24-bit picture, which the record
    // store's load takes for no photo.
    if (photo->image.isNull()) {
        if (auto blank = photo->image.allocate(384, 256, 24); !blank) {
            photo->error = true;
            return platform::Fail(blank.error());
        }
    }
    const QString staged = StagedName(path.path);
    // The staged name is cleared first because the save below writes only a new file.
    if (auto cleared = ClearStagedPath(staged); !cleared) {
        photo->error = true;
        return platform::Fail(cleared.error());
    }
    // The record store shows the one message of a failed photo write.
    auto saved = photo->image.save(staged, platform::FormatCode::Jpeg,
                                   {.jpegQuality = PhotoQuality(registry, *photo), .callerReports = true, .newFileOnly = true});
    if (!saved) {
        photo->error = true;
        return platform::Fail(saved.error());
    }
    return StagedFile{staged, path.path};
}

QByteArray EncodeSignature(const SignatureBuffer& sig)
{
    const int n = std::clamp<int>(sig.count, 0, SignatureBuffer::MaxPoints);
    // The bounds are worked out from the points, not taken from the buffer's fields, and each
    // maximum is at least 1: one point at (0,0), or none, gives bounds 0, 0, 1, 1.
    int16_t minX = n > 0 ? sig.points[0].x : 0, minY = n > 0 ? sig.points[0].y : 0;
    int16_t maxX = std::max<int16_t>(minX, 1), maxY = std::max<int16_t>(minY, 1);
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, sig.points[i].x);
        minY = std::min(minY, sig.points[i].y);
        maxX = std::max(maxX, sig.points[i].x);
        maxY = std::max(maxY, sig.points[i].y);
    }
    // Layout: 30-byte header, 32-bit count, four 16-bit bounds, n x/y pairs, then n values, all
    // little-endian; that is 42 + 6n bytes, 12042 for 2000 points.
    QByteArray out(sig.headerFlag == 1 ? kHeader001 : kHeaderPlain, kHeaderLength);
    const auto put16 = [&out](int16_t v) {
        char b[2];
        qToLittleEndian<int16_t>(v, b);
        out.append(b, 2);
    };
    char count[4];
    qToLittleEndian<int32_t>(n, count);
    out.append(count, 4);
    put16(minX);
    put16(minY);
    put16(maxX);
    put16(maxY);
    for (int i = 0; i < n; ++i) {
        put16(sig.points[i].x);
        put16(sig.points[i].y);
    }
    for (int i = 0; i < n; ++i)
        put16(sig.values[i]);
    return out;
}

int DecodeSignature(const QByteArray& bytes, SignatureBuffer& sig)
{
    // Cleared first so each return of 0 leaves an empty buffer with headerFlag 0.
    sig.clear();
    if (bytes.size() < 28)
        return 0;
    int at = 0;
    const QByteArray first = bytes.left(28);
    // The 28-byte headers match whatever their case, and their body begins at byte 28.
    if (first.compare(kForeign120, Qt::CaseInsensitive) == 0 || first.compare(kForeign110, Qt::CaseInsensitive) == 0) {
        at = 28;
    } else {
        const QByteArray header = bytes.left(kHeaderLength);
        // This program's headers must match exactly; only the "001" one sets headerFlag, so a
        // later write keeps that header.
        if (header == kHeader001)
            sig.headerFlag = 1;
        else if (header != kHeaderPlain && header != kHeaderOld)
            return 0;
        at = kHeaderLength;
    }
    // The 12 bytes are the count (4) and the four bounds (8).
    if (bytes.size() < at + 12)
        return 0;
    const char* p = bytes.constData() + at;
    // The low 16 bits of the count, signed; a negative count is no signature.
    // At most 1999 points are taken, but the per-point values follow every
    // point the file holds (up to 2000), so they are read from there.
    const int written = std::clamp(static_cast<int>(ReadInt16(p)), 0, SignatureBuffer::MaxPoints);
    int n = std::min(written, SignatureBuffer::MaxPoints - 1);
    // The bounds are taken as the file stores them, not worked out from the points.
    sig.minX = ReadInt16(p + 4);
    sig.minY = ReadInt16(p + 6);
    sig.maxX = ReadInt16(p + 8);
    sig.maxY = ReadInt16(p + 10);
    // A short file gives only the points it holds whole.
    const qsizetype body = bytes.size() - at - 12;
    n = static_cast<int>(std::min<qsizetype>(n, body / 4));
    const char* pts = p + 12;
    for (int i = 0; i < n; ++i) {
        sig.points[i].x = ReadInt16(pts + 4 * i);
        sig.points[i].y = ReadInt16(pts + 4 * i + 2);
    }
    // Values start after every point the file says it holds: count 10 after a 30-byte header puts
    // them at 30 + 12 + 40 = 82.
    const qsizetype valuesAt = at + 12 + 4 * qsizetype(written);
    const qsizetype valuesAvailable = std::max<qsizetype>(0, (bytes.size() - valuesAt) / 2);
    // Held at the end of the data when the file stops before the values, where valuesAvailable is
    // 0 and nothing is read.
    const char* vals = bytes.constData() + std::min(valuesAt, bytes.size());
    for (int i = 0; i < n && i < valuesAvailable; ++i)
        sig.values[i] = ReadInt16(vals + 2 * i);
    sig.count = n;
    return n;
}

int ReadSignatureFile(CardState& state, const CardRegistry& registry, long long serial)
{
    // 0 without a signature object or buffer; the buffer is then left as it was.
    if (!state.signature || !state.signatureBuffer)
        return 0;
    state.signatureBuffer->clear();
    // The slot makes no letter here, but slot 1 lets a flat "%08lld.SIG" file in the photo
    // directory be used.
    const RecordPath path = RecordFilePath(state, state, registry, state.currentPhotoSlot, serial, SignatureExtension(),
                                           {.withLetter = false, .createDirectories = false});
    QFile file(path.path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // 64 + 6 × 2000 = 12064 bytes, more than the 12042 of the largest file EncodeSignature writes.
    return DecodeSignature(file.read(64 + 6 * SignatureBuffer::MaxPoints), *state.signatureBuffer);
}

platform::Result<StagedFile> WriteSignatureFile(const CardState& state, const CardRegistry& registry, long long serial)
{
    if (!state.signature || !state.signatureBuffer)
        return platform::Fail(QStringLiteral("The card has no signature."));
    const RecordPath path = RecordFilePath(state, state, registry, state.currentPhotoSlot, serial, SignatureExtension(),
                                           {.withLetter = false});
    const QString staged = StagedName(path.path);
    // Each failure, the directory's included, reports the staged name.
    if (path.error || !ClearStagedPath(staged) || !platform::WriteNewFile(staged, EncodeSignature(*state.signatureBuffer)))
        return platform::Fail(QStringLiteral("Cannot write ") + staged);
    return StagedFile{staged, path.path};
}

void DeleteRecordFiles(const CardState& state, const CardRegistry& registry, long long serial)
{
    // Both the final file and whatever staged files of it no running save owns are removed.
    const auto remove = [](const QString& path) {
        QFile::remove(path);
        for (const QString& staged : LeftoverStagedFiles(path))
            QFile::remove(staged);
    };
    for (int slot = 1; slot <= state.photoObjects(); ++slot)
        remove(RecordFilePath(state, state, registry, slot, serial, PhotoExtension(), {.createDirectories = false}).path);
    const PathOptions noLetter{.withLetter = false, .createDirectories = false};
    // Signature and thumbprint paths come through the current slot without letter, as they are
    // written.
    remove(RecordFilePath(state, state, registry, state.currentPhotoSlot, serial, SignatureExtension(), noLetter).path);
    remove(RecordFilePath(state, state, registry, state.currentPhotoSlot, serial, ThumbprintExtension(), noLetter).path);
}

} // namespace cardstore
