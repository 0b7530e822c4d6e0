#pragma once

#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"

// The card records of the loaded (started) card: moving one record at a time
// between CONTENTS and the entry values of the card state, with its photo
// and signature files. Record operations show their messages through
// env.reporter; a failure they return has been shown (Status::shown()).
namespace cardstore {

// The serial scratch records are parked under.
constexpr long long ScratchSerial = -1;

// The text of the overwrite question.
QString OverwriteQuestionText();   // "Badge exists do you wish to overwrite?"

// current serial := the next free serial; entry values reset (the date and
// the fields feeding date specials get today's date); print status 0. When
// no serial is free the message shows and the current serial becomes 0,
// which no save accepts.
platform::Status NewRecord(CardState& state, const CardEnv& env);
// NewRecord, and the photos, signature and entry flags reset.
platform::Status ClearCard(CardState& state, const CardEnv& env);
// current serial := the next free serial (0 and the message shown when none
// is free).
platform::Status ReserveSerial(CardState& state, const CardEnv& env);
// The same, only while the card in hand has no record yet.
platform::Status ReserveSerialIfNew(CardState& state, const CardEnv& env);

struct RecordPhotos;

// Copies row (nullopt: not found) into the entry values, with its photos and
// signature; see LoadRecordBySerial. photos: the record's photos read ahead
// (see PhotoReadAhead), taken instead of reading the files unless the load
// finds files of a cut-short save to put in place.
platform::Status LoadRecord(CardState& state, const CardEnv& env, const std::optional<RecordRow>& row,
                            long long serial, bool showErrors, const RecordPhotos* photos = nullptr);
// Finds the record of serial and loads it.
platform::Status LoadRecordBySerial(CardState& state, const CardEnv& env, long long serial,
                                    const RecordPhotos* photos = nullptr);
// Loads the record of serial that a list shows (the database screen's row).
platform::Status LoadCurrentRow(CardState& state, const CardEnv& env, long long serial, bool showErrors,
                                const RecordPhotos* photos = nullptr);

// The program settings a record write takes, read by the caller once for a
// save or for a run of saves.
struct RecordWriteSettings {
    bool dateSave = false;   // the card date (entry slot 0) becomes today's
};
RecordWriteSettings ReadRecordWriteSettings(const CardRegistry& registry);

// The row the entry values make for serial: modification time now, the date
// in stored form (today's with dateSave), the print status.
RecordRow FillRecordFields(CardState& state, const CardEnv& env, long long serial,
                           const RecordWriteSettings& settings);

struct SaveOptions {
    bool savePhotos = true;
    // Read by the caller for a run of saves; nullopt: read for this save.
    std::optional<RecordWriteSettings> settings = std::nullopt;
    // A new record whose serial another save has taken meanwhile moves on
    // to the next free serial instead of asking to overwrite (a serial the
    // program chose, not one the operator typed).
    bool nextFreeIfTaken = false;
};
// Writes the entry values as the record of the current serial with its
// photos and signature; the row is written only when every file is staged.
// When the serial belongs to another record than the one loaded, asks the
// overwrite question (unless the prompt is off); the check and the insert
// are one transaction. A record moved to a new serial leaves its old serial
// with its files.
// A current serial of 0 (none was free) shows NoFreeSerialText() and writes
// nothing.
platform::Status SaveRecord(CardState& state, const CardEnv& env, const SaveOptions& options = {});
// current serial := the next free serial, then SaveRecord.
platform::Status AddRecord(CardState& state, const CardEnv& env);

// true when a record was deleted (with its files), false when there was none.
platform::Result<bool> DeleteRecord(CardState& state, const CardEnv& env, long long serial);

// For its lifetime the record store reads the card's serial ranges and the
// DateSave setting once, and looks for the files of cut-short saves once per
// record directory instead of once per record, and lists a record directory
// once for the names that differ in case from the ones asked for: for a run of
// many saves or loads by this program (an import, a print run). Changes other
// programs make meanwhile are seen by the next run. Runs nest; the outermost
// one decides.
class RecordRun {
public:
    explicit RecordRun(RecordState& state);
    ~RecordRun();
    RecordRun(const RecordRun&) = delete;
    RecordRun& operator=(const RecordRun&) = delete;

private:
    RecordState& m_state;
    bool m_owner = false;
};

// Parking the card in hand in the scratch record while the screens use the
// records for something else, and taking it back.
struct ParkedCard {
    long long serial = 0;
};
ParkedCard ParkCard(CardState& state, const CardEnv& env);
void TakeBackCard(CardState& state, const CardEnv& env, const ParkedCard& parked);

// A save writes the record's files under staged names, then a journal (the
// serial's ".PND" file: the digest of the row, then one "staged<TAB>final"
// line per file), commits the row, renames the files into place and removes
// the journal. RecoverRecordFiles completes or undoes what a save of serial
// that was cut short (a crash, a kill) left behind: the staged files go into
// place when the committed row is the journal's, and are thrown away when not.
// Before a new save of the serial (Leftovers::Discard) they are always thrown
// away: that save writes the record's files itself. True when files were put
// in place.
enum class Leftovers { PutInPlace, Discard };
bool RecoverRecordFiles(CardState& state, const CardEnv& env, long long serial,
                        Leftovers leftovers = Leftovers::PutInPlace);
QByteArray RecordDigest(const RecordRow& row);

} // namespace cardstore
