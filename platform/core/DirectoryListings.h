#pragma once

#include <QHash>
#include <QString>

namespace platform {

// The names in directories, each directory listed once and kept: for a run of
// many case-insensitive look-ups of files that may not exist (a missing
// signature or journal per record). A name another program creates meanwhile
// that differs in case from the one asked for is seen after forget(); an exact
// name is always seen, as the look-up tries it first.
class DirectoryListings {
public:
    // The entry of directory (hidden and system ones included) whose name
    // equals name without regard to case, the first listed when several do;
    // empty when none does or the directory cannot be read.
    QString find(const QString& directory, const QString& name);
    // Drops every listing: the run wrote files.
    void forget() { m_directories.clear(); }

private:
    QHash<QString, QHash<QString, QString>> m_directories;   // directory -> case-folded name -> name
};

// FindPathIgnoringCase (platform/core/FilePaths.h) listing each directory
// through listings.
QString FindPathIgnoringCase(const QString& path, DirectoryListings& listings);

} // namespace platform
