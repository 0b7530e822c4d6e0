/*
 * Holds the import file open under an exclusive flock through a file descriptor and reads it
 * whole. It then either removes the file or rewrites it without its consumed prefix, and releases
 * the lock. open retries when the path was replaced between opening and locking, and close and the
 * destructor release the lock. A move hands the descriptor over and leaves -1 behind, so only one
 * object closes it.
 */
#include "exchange/ImportFile.h"

#include "platform/core/FilePaths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange {

QString FileIdentity(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return QString();
    // The text has the form device:inode, for example 2049:131075; it is empty when fd is closed
    // or fstat fails.
    return QStringLiteral("%1:%2").arg(static_cast<qulonglong>(st.st_dev)).arg(static_cast<qulonglong>(st.st_ino));
}

// Example: import.pid becomes import.piX, which stays in the same directory.
QString RewritePath(const QString& importPath) { return importPath.left(importPath.size() - 1) + QLatin1Char('X'); }

ImportFile::ImportFile(ImportFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
{
}

ImportFile& ImportFile::operator=(ImportFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held before is closed, releasing its lock, before the other object's
        // descriptor is taken.
        close();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ImportFile::~ImportFile() { close(); }

ImportFile::Opened ImportFile::open(const QString& path)
{
    close();
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    // The lock is taken on what the path names at this moment; when a
    // rewrite replaced the file meanwhile, the new one is locked instead.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        // Any open error other than a missing file is reported as Busy.
        if (fd < 0)
            return errno == ENOENT ? Opened::Missing : Opened::Busy;
        // LOCK_NB makes the call fail at once when the lock is held, instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return Opened::Busy;
        }
        struct stat held {};
        struct stat named {};
        // The lock counts only if the locked descriptor and the path still name the same device
        // and inode; otherwise a new file was renamed into place, and the loop tries that one.
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            return Opened::Locked;
        }
        ::close(fd);
        // A path that vanished in the meantime means the file was removed, not that it is busy.
        if (!QFile::exists(path))
            return Opened::Missing;
    }
    // After three replacements in a row the open gives up and reports Busy.
    return Opened::Busy;
}

platform::Result<QByteArray> ImportFile::readAll()
{
    QByteArray content;
    // Reading always starts from the beginning, whatever was read before.
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        return platform::Fail(QStringLiteral("Cannot read ") + m_path);
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(m_fd, block, sizeof block);
        if (n < 0) {
            // An interrupted read is retried.
            if (errno == EINTR)
                continue;
            return platform::Fail(QStringLiteral("Cannot read ") + m_path);
        }
        if (n == 0)
            return content;
        content.append(block, n);
    }
}

platform::Status ImportFile::dropConsumed(const QByteArray& content, qsizetype consumed)
{
    platform::Status done;
    // When everything is consumed the file is unlinked, and a file that is already gone counts as
    // done.
    if (consumed >= content.size()) {
        if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
            done = platform::Fail(QStringLiteral("Cannot remove ") + m_path);
    } else if (consumed > 0) {
        const QString temporary = RewritePath(m_path);
        QFile rest(temporary);
        if (!rest.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            done = platform::Fail(QStringLiteral("Cannot create ") + temporary);
        } else {
            const QByteArrayView left = QByteArrayView(content).sliced(consumed);
            // The remaining bytes are flushed and fsync-ed before the rename, so the renamed file
            // holds all of them.
            const bool written = rest.write(left.data(), left.size()) == left.size() && rest.flush()
                                 && ::fsync(rest.handle()) == 0;
            rest.close();
            if (!written) {
                QFile::remove(temporary);
                done = platform::Fail(QStringLiteral("Cannot write ") + temporary);
            } else if (auto replaced = platform::ReplaceFile(temporary, m_path); !replaced) {
                QFile::remove(temporary);
                done = platform::Fail(replaced.error());
            }
        }
    }
    // The lock is released on every path, whether the call succeeds or fails.
    close();
    return done;
}

void ImportFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);   // releases the lock
    m_fd = -1;
}

} // namespace exchange
