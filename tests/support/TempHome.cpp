/*
 * Gives each test a temporary program directory whose path is cached at construction; file builds
 * paths below it and creates their parent directories, write fails the test if it cannot open the
 * file, and read returns an empty array for a missing file.
 */
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testsupport {

TempHome::TempHome()
    : m_path(m_tmp.path())
{
}

QString TempHome::file(const QString& relative) const
{
    const QString p = QDir(m_path).filePath(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    return p;
}

void TempHome::write(const QString& relative, const QByteArray& bytes) const
{
    QFile f(file(relative));
    // The assertion returns only from write, so the calling test continues after the recorded
    // failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
    f.write(bytes);
}

QByteArray TempHome::read(const QString& relative) const
{
    // Unlike write, read does not go through file, so it creates no directories.
    QFile f(QDir(m_path).filePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport
