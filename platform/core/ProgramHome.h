#pragma once

#include <QString>

#include <optional>

namespace platform {

// The installation home ("program directory") that both programs share:
// Ini/, card directories, photos, Spread/, the outbox.
class ProgramHome {
public:
    // dir is made absolute; no trailing separator is kept.
    explicit ProgramHome(const QString& dir);

    // --home DIR when given, else VELKARION_HOME when set, else the directory
    // of the running executable (QCoreApplication must exist for that case).
    static ProgramHome Locate(const std::optional<QString>& homeArgument);

    const QString& directory() const { return m_dir; }

    // The "Ini" directory, found without regard to case; created as "Ini"
    // when absent by whoever writes first.
    QString iniDirectory() const;
    QString programIni() const;  // Ini/Velkarion.ini
    QString cardInfoIni() const; // Ini/cardinfo.ini
    QString designerIni() const; // Ini/velcat32.ini

    // A file or directory below the home named by a stored relative value
    // ("\Spread\card.ss3", "Cards/Staff"), found without regard to case.
    QString path(const QString& storedRelative) const;

private:
    QString m_dir;
};

} // namespace platform
