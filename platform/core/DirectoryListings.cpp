/*
 * Lists each directory once, on its first look-up, and keeps a case-folded index of its entries;
 * later look-ups in that directory are hash hits until forget().
 */
#include "platform/core/DirectoryListings.h"

#include <QDir>

namespace platform {

QString DirectoryListings::find(const QString& directory, const QString& name)
{
    auto found = m_directories.find(directory);
    if (found == m_directories.end()) {
        QHash<QString, QString> names;
        const QStringList entries =
            QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            const QString key = entry.toCaseFolded();
            if (!names.contains(key))
                names.insert(key, entry);
        }
        // A directory that cannot be read is kept as an empty listing too.
        found = m_directories.insert(directory, names);
    }
    return found->value(name.toCaseFolded());
}

} // namespace platform
