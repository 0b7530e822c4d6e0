/*
 * Resolves the installation home from an argument, the environment or the executable's directory,
 * and builds every path below it through JoinPath and FindPathIgnoringCase, so stored names match
 * files whatever their case.
 */
#include "platform/core/ProgramHome.h"

#include "platform/core/FilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

ProgramHome::ProgramHome(const QString& dir)
{
    // The path is converted to native separators and back to "/" before QFileInfo makes it
    // absolute against the current directory; cleanPath then drops "." and ".." parts and any
    // trailing separator, and the result is stored with native separators.
    QString abs = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(ToNativePath(dir))).absoluteFilePath());
    m_dir = QDir::toNativeSeparators(abs);
}

ProgramHome ProgramHome::Locate(const std::optional<QString>& homeArgument)
{
    // An empty --home value counts as absent and falls through to VELKARION_HOME.
    if (homeArgument && !homeArgument->isEmpty())
        return ProgramHome(*homeArgument);
    const QString env = qEnvironmentVariable("VELKARION_HOME");
    if (!env.isEmpty())
        return ProgramHome(env);
    return ProgramHome(QCoreApplication::applicationDirPath());
}

QString ProgramHome::iniDirectory() const { return path(QStringLiteral("Ini")); }

QString ProgramHome::programIni() const { return path(QStringLiteral("Ini/Velkarion.ini")); }

QString ProgramHome::cardInfoIni() const { return path(QStringLiteral("Ini/cardinfo.ini")); }

QString ProgramHome::designerIni() const { return path(QStringLiteral("Ini/velcat32.ini")); }

QString ProgramHome::path(const QString& storedRelative) const
{
    return FindPathIgnoringCase(JoinPath(m_dir, storedRelative));
}

} // namespace platform
