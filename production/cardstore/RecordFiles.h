#pragma once

#include "cardstore/CardRegistry.h"
#include "cardstore/CardState.h"
#include "platform/core/DirectoryListings.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The files a card record owns besides its CONTENTS row: one JPEG per photo
// slot (".JPG", named with the slot's source letter), the signature (".SIG")
// and the thumbprint data (".TPI"), below the card's photo directory in a tree
// derived from the serial, or in the directory of the serial's range.
namespace cardstore {

struct RecordPath {
    QString path;
    bool error = false;   // a directory of the tree could not be created
};

struct PathOptions {
    bool withLetter = true;
    // Make the tree's directories (for writing). Reads and deletes leave the
    // disk alone.
    bool createDirectories = true;
    // Look for an existing file whatever the case of its name (files copied
    // from elsewhere); off for the files only this program writes.
    bool findExisting = true;
};

// What the record file paths of the loaded card are made of, taken from the
// card once: for look-ups away from the card state (on another thread).
struct RecordFileNaming {
    QString photoDirectory;
    QString specialPhotoDirectory;
    std::array<QChar, 2> letters;   // photo slots 1 and 2; null: the slot is not filled
    std::vector<SerialRange> ranges;   // see SerialRanges
};
// The card's naming, with the serial ranges of the run when one lasts.
RecordFileNaming FileNaming(const LoadedDesign& design, const RecordState& record, const CardRegistry& registry);

// RecordFilePath by naming, looking names up without regard to case through
// listings (null: each directory listed anew).
RecordPath RecordFilePath(const RecordFileNaming& naming, platform::DirectoryListings* listings, int slot,
                          long long serial, const QString& extension, const PathOptions& options);
// The serial's photo file of slot 1 or 2, for reading.
RecordPath PhotoFilePath(const RecordFileNaming& naming, platform::DirectoryListings* listings, int slot,
                         long long serial);

// The file of a serial for photo slot 1 or 2 (the slot's letter; signature
// and thumbprint paths are formed through the current slot without letter),
// below the design's photo directories; a record run's cache of the record
// state is used and filled.
// A flat "<photo directory>/%08ld<ext>" file is used when it exists and the
// slot is photo slot 1. Serials of more than seven hexadecimal digits (the
// scratch record) keep the letter, so slots A and B never share a file.
RecordPath RecordFilePath(const LoadedDesign& design, const RecordState& record, const CardRegistry& registry, int slot,
                          long long serial, const QString& extension, const PathOptions& options);

// The SnPath of the first serial range (1 to 6) covering serial.
std::optional<QString> RangeDirectory(const CardRegistry& registry, const QString& cardName, long long serial);
// The card's serial ranges that have a stop, and the directory of the one
// that holds serial (nullopt: none, or it names no directory).
std::vector<SerialRange> SerialRanges(const CardRegistry& registry, const QString& cardName);
std::optional<QString> RangeDirectory(const std::vector<SerialRange>& ranges, long long serial);

// Creates the directories of a file path (never the file's own name).
platform::Status MakeDirectories(const QString& filePath);

// JPEG quality (0 to 100) of a photo object's picture, read when it is saved.
int PhotoQuality(const CardRegistry& registry, const PhotoSlot& slot);

// Reads the serial's photo into the slot's picture. Failure releases the
// picture and sets the slot's error flag. In a run, a missing file is known
// from the run's directory listings.
platform::Status ReadPhotoFile(CardState& state, const CardRegistry& registry, int slot, long long serial);

// A file written under a temporary name beside its final one; the record
// store renames it once the record's row is committed, so that a crash
// never leaves half a file or a row without its files.
struct StagedFile {
    QString staged;
    QString final;
};

// Makes way for a staged or journal file of this process: removes whatever
// stands at path (a file, or a link, left by a killed save whose process had
// the same id), so the write that follows creates the file itself and never
// follows a link. Fails when something remains.
platform::Status ClearStagedPath(const QString& path);

// This process's staged name of finalPath: "<name>~new-<host>-<pid>.<ext>"
// beside it, so that two saves never write the same staged file.
QString StagedName(const QString& finalPath);
// true when staged is a staged name of finalPath, of any process.
bool IsStagedNameOf(const QString& staged, const QString& finalPath);
// Seconds after which a file of a save this process cannot check (another
// host's, or an older version's) counts as left over.
constexpr int ForeignLeftoverSeconds = 3600;

// The staged files of finalPath that no running save owns: this process's
// own, and those of processes of this host that are gone. Another host's
// are counted as left over after ForeignLeftoverSeconds. Links are never
// listed.
QStringList LeftoverStagedFiles(const QString& finalPath);

// Writes the slot's working area as the serial's photo (a slot without a
// picture gets a blank 384 × 256 one) to its staged name.
platform::Result<StagedFile> WritePhotoFile(CardState& state, const CardRegistry& registry, int slot, long long serial);

// The signature file format.
QByteArray EncodeSignature(const SignatureBuffer& signature);
// The number of points read, 0 for anything that is not a signature file.
int DecodeSignature(const QByteArray& bytes, SignatureBuffer& signature);

// Reads the serial's signature into the card's buffer; the point count (0
// without a signature object or file).
int ReadSignatureFile(CardState& state, const CardRegistry& registry, long long serial);
// Writes the card's signature for the serial to its staged name; fails when
// the card has no signature object or the file cannot be written.
platform::Result<StagedFile> WriteSignatureFile(const CardState& state, const CardRegistry& registry, long long serial);

// Deletes the serial's photo files (each photo slot the card has), signature
// and thumbprint files and anything a crashed save left of them; failures
// are ignored.
void DeleteRecordFiles(const CardState& state, const CardRegistry& registry, long long serial);

} // namespace cardstore
