#pragma once

#include "platform/core/Result.h"

#include <QString>

// Replaces a card's database files as one step. The new database is built in
// a staging folder inside the card directory; once complete, a commit mark is
// written there, the new files are renamed over the old ones (a rename
// replaces a file in one step, so an Access card.mdb is always whole) and the
// old table files the new database no longer has are removed. A save cut
// short before the mark leaves the old card (the staging folder is dropped
// at the next open); after the mark, the next open completes the swap.
namespace persistence {

class StagedSwap {
public:
    explicit StagedSwap(QString cardDirectory);

    // The folder to build the new database in; emptied first.
    platform::Result<QString> begin();
    // Marks the staging complete and swaps the files in.
    platform::Status commit();
    // Drops an unfinished staging folder or completes a committed one.
    platform::Status recover();
    // Drops the staging folder (a failed save).
    void abandon();

    // True for a card database's own files: the four tables' files of every
    // kind, card.mdb with its SQLite side files, Jet lock files.
    static bool IsTableFile(const QString& fileName);

private:
    platform::Status finish();

    QString m_dir;
    QString m_staging;
};

} // namespace persistence
