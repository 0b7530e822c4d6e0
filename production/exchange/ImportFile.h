#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

// The universal interface's import file, held under an exclusive advisory
// lock (flock) from opening to closing. The other system appends its lines
// under the same lock; since the file is replaced by a rename when it is
// rewritten, an appender checks after locking that the path still names the
// file it locked (see the README).
namespace exchange {

// Identifies one file of the file system (device and inode), so that a
// rewritten import file (a new inode) is told from the one read before.
QString FileIdentity(int fd);

class ImportFile {
public:
    enum class Opened { Locked, Missing, Busy };

    ImportFile() = default;
    ImportFile(ImportFile&& other) noexcept;
    ImportFile& operator=(ImportFile&& other) noexcept;
    ~ImportFile();

    // Opens path for reading and writing and locks it without waiting. Busy:
    // another process holds the lock, or the file cannot be opened.
    Opened open(const QString& path);

    bool isOpen() const { return m_fd >= 0; }
    QString identity() const { return FileIdentity(m_fd); }
    // The whole file.
    platform::Result<QByteArray> readAll();
    // Replaces the file by its bytes from consumed on (content is what
    // readAll gave), in one rename; removes it when nothing is left. The
    // lock is released.
    platform::Status dropConsumed(const QByteArray& content, qsizetype consumed);
    // Releases the lock and closes the file.
    void close();

private:
    QString m_path;
    int m_fd = -1;
};

// The file name the import file's text is kept in: the import file's path
// with its last character replaced by "X".
QString RewritePath(const QString& importPath);

} // namespace exchange
