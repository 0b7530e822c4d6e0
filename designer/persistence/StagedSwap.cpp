/*
 * Replaces a card directory's database files with a set built beside them. begin() empties and
 * creates the staging folder, the caller writes the whole new database into it, and commit()
 * writes a mark naming the staged files before finish() renames each one into the card directory
 * and deletes old table files the list lacks. recover() runs at open: a staging folder without a
 * mark is dropped, and one with a mark is finished. The mark is the dividing point, so the order
 * begin, write, commit must be kept.
 */
#include "persistence/StagedSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <filesystem>

namespace persistence {

namespace {
const QString StagingName = QStringLiteral(".saving");
const QString CommitMark = QStringLiteral("COMMITTED");
} // namespace

StagedSwap::StagedSwap(QString cardDirectory)
    : m_dir(std::move(cardDirectory)), m_staging(QDir(m_dir).filePath(StagingName))
{
}

// Names are compared in lower case. Example: "OBJECTS.CDX" has base "objects" and suffix "cdx", so
// it counts; "ctrl.x01" counts through the 'x' rule; "ctrl.tar.gz" does not, as its complete base
// name is "ctrl.tar".
bool StagedSwap::IsTableFile(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower == QLatin1String("card.mdb") || lower.startsWith(QLatin1String("card.mdb-"))
        || lower.endsWith(QLatin1String(".ldb")))
        return true;
    const QFileInfo info(lower);
    static const QSet<QString> tables{"ctrl", "objects", "cardsize", "contents", "sorted"};
    if (!tables.contains(info.completeBaseName()))
        return false;
    const QString ext = info.suffix();
    static const QSet<QString> exts{"dbf", "db", "dbt", "fpt", "px", "inf", "mb", "ndx", "mdx", "cdx", "idx"};
    return exts.contains(ext) || (ext.size() == 3 && ext.endsWith(QLatin1String("dx")))
        || (ext.size() == 3 && (ext[0] == QLatin1Char('x') || ext[0] == QLatin1Char('y')));
}

platform::Result<QString> StagedSwap::begin()
{
    // Files left from an earlier attempt must not be committed with this one.
    abandon();
    if (!QDir().mkpath(m_staging))
        return platform::Fail(QStringLiteral("Unable to create %1").arg(QDir::toNativeSeparators(m_staging)));
    return m_staging;
}

void StagedSwap::abandon()
{
    if (QDir(m_staging).exists())
        QDir(m_staging).removeRecursively();
}

platform::Status StagedSwap::commit()
{
    // The mark lists the new files, so that a swap completed after a crash
    // knows them once they have left the staging folder.
    const QByteArray names = QDir(m_staging).entryList(QDir::Files).join(QLatin1Char('\n')).toUtf8();
    // QSaveFile writes to a temporary name and renames it on commit, so the mark exists only once
    // it is complete; the list was taken before, so it never names the mark itself.
    QSaveFile mark(QDir(m_staging).filePath(CommitMark));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(names) != names.size() || !mark.commit())
        return platform::Fail(QStringLiteral("Unable to complete the save in %1").arg(QDir::toNativeSeparators(m_dir)));
    return finish();
}

platform::Status StagedSwap::recover()
{
    if (!QDir(m_staging).exists())
        return {};
    if (!QFile::exists(QDir(m_staging).filePath(CommitMark))) {
        abandon();
        return {};
    }
    return finish();
}

platform::Status StagedSwap::finish()
{
    const QDir staging(m_staging), dir(m_dir);
    QFile mark(staging.filePath(CommitMark));
    if (!mark.open(QIODevice::ReadOnly))
        return platform::Fail(QStringLiteral("Unable to complete the save in %1").arg(QDir::toNativeSeparators(m_dir)));
    const QStringList names = QString::fromUtf8(mark.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    mark.close();
    QSet<QString> incoming;
    for (const QString& name : names) {
        // Every listed name counts as incoming, even one already moved, so the clean-up below
        // keeps it.
        incoming.insert(name.toLower());
        if (!QFile::exists(staging.filePath(name)))
            continue;   // moved before the save was cut short
        std::error_code ec;
        std::filesystem::rename(staging.filePath(name).toStdString(), dir.filePath(name).toStdString(), ec);
        // A failed rename leaves the staging folder and the mark in place; recover() then repeats
        // finish(), which skips the files already moved.
        if (ec)
            return platform::Fail(QStringLiteral("Unable to complete the save in %1: %2")
                                      .arg(QDir::toNativeSeparators(m_dir), QString::fromStdString(ec.message())));
    }
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (IsTableFile(name) && !incoming.contains(name.toLower()))
            QFile::remove(dir.filePath(name));
    // Dropping the staging folder also drops the mark; a crash before this point leaves the mark,
    // and the next open redoes the swap, skipping the files already moved.
    abandon();
    return {};
}

} // namespace persistence
