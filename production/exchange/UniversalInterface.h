#pragma once

#include "exchange/ExchangeRecords.h"
#include "exchange/InterfaceConfig.h"
#include "exchange/InterfaceGrid.h"

#include <QString>
#include <QStringList>

#include <vector>

// The universal interface: takes the lines of the import file into card
// records of the loaded card, one record per line found or created by its key.
//
// A poll holds the import file's lock from reading to rewriting. Records are
// committed in groups together with the number of the file's bytes they
// consumed (ExchangeRecords' import progress); the file is rewritten once, at
// the end of the poll. A poll cut short anywhere therefore leaves every line
// either committed (and skipped by the next poll, which then drops it from the
// file) or still to be taken.
namespace exchange {

// One record a poll took.
struct TakenRecord {
    long long serial = 0;
    int status = 0;
    QString key;
};

struct PollResult {
    enum class Outcome {
        Done,        // the lines were taken (there may have been none)
        NoKeySlot,   // KeyID names no entry slot with a record column: file untouched
        Cancelled,   // the import file stayed locked and the operator gave up
        Failed,      // the records or the file could not be written; message shown
    };
    Outcome outcome = Outcome::Done;
    std::vector<TakenRecord> taken;
    QStringList problems;   // lines refused or photos not taken, with the reason
};

class UniversalInterface {
public:
    UniversalInterface(cardstore::CardState& state, const cardstore::CardEnv& env);

    const InterfaceConfig& config() const { return m_config; }

    // true when the interface is active and the import file exists and is not
    // empty; an empty file is deleted.
    bool ImportFilePending();

    // Takes every line the import file holds, writing one grid row per record
    // from the grid's last row on, then "%d Found" into the row after them.
    // Refused lines are reported in one message.
    PollResult PollImportFile(InterfaceGrid& grid);

    // Lines committed per transaction.
    void setGroupSize(int lines) { m_groupSize = std::max(lines, 1); }

private:
    struct LineOutcome;
    LineOutcome takeLine(QByteArrayView bytes, InterfaceGrid& grid, int row, int keySlot, int keyColumn);
    std::optional<int> keySlot() const;
    void reportProblems(const QStringList& problems);

    ExchangeRecords m_records;
    InterfaceConfig m_config;
    int m_groupSize = 200;
};

} // namespace exchange
