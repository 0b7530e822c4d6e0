#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

class ProfileEdit;

// An ini file with the Windows private-profile semantics that every ini file
// of the system relies on:
//  - section and key names are matched without regard to case; the first
//    section of a name wins when a file repeats it;
//  - values are text, trimmed of surrounding blanks, and one pair of
//    surrounding double quotes is removed;
//  - a missing file, section or key reads as the default;
//  - lines that are not "[section]" or "key=value" (comments, junk) are kept
//    as they are and never break a read.
// Every read opens the file afresh (settings are read at the point of use).
// Every write takes an advisory lock on a sidecar lock file, re-reads the
// file, changes only the lines it must (other lines, comments and order stay
// byte for byte) and replaces the file atomically (temp file + rename), so
// two programs writing different keys of one file at once lose nothing.
class ProfileFile {
public:
    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // maxChars > 0 cuts the value to at most that many characters, as a read
    // buffer of that size would.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString(), int maxChars = 0) const;

    // The leading decimal digits of the value, with an optional leading minus
    // sign ("-1" reads as -1, "12ab" as 12, "ab" as 0); the default only when
    // the key is absent.
    int readInt(const QString& section, const QString& key, int defaultValue) const;

    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList sections() const;                     // in file order
    QStringList keys(const QString& section) const;   // in file order

    // Adds the section at the end of the file and the key at the end of its
    // section when they are new; replaces the value in place otherwise.
    Status writeString(const QString& section, const QString& key, const QString& value);
    Status writeInt(const QString& section, const QString& key, long long value);
    Status deleteKey(const QString& section, const QString& key);
    Status deleteSection(const QString& section);

    // Several changes under one lock and one replacement of the file.
    Status edit(const std::function<void(ProfileEdit&)>& changes);

private:
    QString m_path;
};

// The changes one ProfileFile::edit makes; valid only inside the callback.
class ProfileEdit {
public:
    virtual ~ProfileEdit() = default;
    virtual QString readString(const QString& section, const QString& key,
                               const QString& defaultValue = QString()) const = 0;
    virtual void writeString(const QString& section, const QString& key, const QString& value) = 0;
    virtual void deleteKey(const QString& section, const QString& key) = 0;
    virtual void deleteSection(const QString& section) = 0;
};

} // namespace platform
