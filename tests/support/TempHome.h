#pragma once

#include "platform/core/ProgramHome.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh program directory for one test, removed afterwards.
class TempHome {
public:
    TempHome();
    const QString& dir() const { return m_path; }
    platform::ProgramHome home() const { return platform::ProgramHome(m_path); }
    // A path below the home ("Ini/cardinfo.ini"); parent directories are made.
    QString file(const QString& relative) const;
    // Writes bytes to a file below the home, making its directories.
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_tmp;
    QString m_path;
};

} // namespace testsupport
