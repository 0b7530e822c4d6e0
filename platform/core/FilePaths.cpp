/*
 * Turns stored paths with either separator into native ones and resolves them against the file
 * system one component at a time without regard to case. It also writes files in one step:
 * ReplaceFile renames over an existing file, and WriteNewFile creates a fresh file exclusively and
 * syncs it. FindPathIgnoringCase lists a directory only for a component whose exact spelling is
 * missing.
 */
#include "platform/core/FilePaths.h"

#include "platform/core/DirectoryListings.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

QString ToNativePath(const QString& stored)
{
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(p);
}

QString JoinPath(const QString& dir, const QString& rest)
{
    QString d = QString(dir).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString r = QString(rest).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "C:\cards\" and "\logo.JPG" become "C:/cards" and "logo.JPG", joined as
    // "C:/cards/logo.JPG"; a lone "/" is not chopped, so the root stays.
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    if (d.isEmpty())
        return QDir::toNativeSeparators(r);
    if (r.isEmpty())
        return QDir::toNativeSeparators(d);
    if (d.endsWith(QLatin1Char('/')))
        return QDir::toNativeSeparators(d + r);
    return QDir::toNativeSeparators(d + QLatin1Char('/') + r);
}

QString FindPathIgnoringCase(const QString& path, DirectoryListings& listings)
{
    const QString native = ToNativePath(path);
    const QString generic = QDir::fromNativeSeparators(native);
    // An empty or existing path costs no listing.
    if (generic.isEmpty() || QFileInfo::exists(generic))
        return native;

    const auto append = [](const QString& base, const QString& part) {
        if (base.isEmpty())
            return part;
        return base.endsWith(QLatin1Char('/')) ? base + part : base + QLatin1Char('/') + part;
    };

    const bool absolute = generic.startsWith(QLatin1Char('/'));
    const QStringList parts = generic.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool recased = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString next = append(current, part);
        // Trace: "Ini/new.ini" with only "INI" present: "Ini" is missing and the listing of "."
        // gives "INI"; then "INI/new.ini" is missing and unmatched, so the rest is appended to
        // "INI".
        if (!QFileInfo::exists(next)) {
            const QString match = listings.find(current.isEmpty() ? QStringLiteral(".") : current, part);
            if (match.isEmpty()) {
                // The rest does not exist yet: keep it as spelled, below the
                // directories found so far, so that it is created next to
                // them and not in a second directory differing only in case.
                if (!recased)
                    return native;
                QString rest = current;
                for (qsizetype j = i; j < parts.size(); ++j)
                    rest = append(rest, parts[j]);
                return QDir::toNativeSeparators(rest);
            }
            next = append(current, match);
            recased = true;
        }
        current = next;
    }
    return QDir::toNativeSeparators(current);
}

QString FindPathIgnoringCase(const QString& path)
{
    // A fresh cache per call: no listing outlives it.
    DirectoryListings once;   // each directory listed anew
    return FindPathIgnoringCase(path, once);
}

Result<void> ReplaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    // wchar_t is 16 bits on Windows, matching the UTF-16 of QString.
    if (::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
#endif
    return Fail(QStringLiteral("Cannot replace %1 with %2").arg(to, from));
}

Result<void> WriteNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly is an exclusive create: the system refuses any name that exists,
    // links included, and never follows one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // fsync on systems other than Windows makes the bytes reach the disk before success is
    // reported.
    bool written = file.write(bytes) == bytes.size() && file.flush();
#ifndef Q_OS_WIN
    written = written && ::fsync(file.handle()) == 0;
#endif
    // The message is taken while the file is still open; error() is read after close(), so a
    // failed close also fails the write.
    const QString error = file.errorString();
    file.close();
    if (written && file.error() == QFileDevice::NoError)
        return {};
    // NewOnly made the file ours, so removing it on failure removes nothing that was there before.
    QFile::remove(path);
    return Fail(QStringLiteral("Cannot write %1: %2").arg(path, error));
}

} // namespace platform
