/*
 * Runs a single gtest test in a second copy of this executable, for tests that need another
 * process. The constructor starts the child at once, with the test name in a role variable, any
 * extra variables, and a gtest filter naming that test. passed waits for the child, kills it on
 * timeout, collects its merged output, and looks for gtest's OK line. Inside the child,
 * IsChildRole compares the role variable with a test name, and ChildArgument reads the variables
 * the parent passed.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

constexpr char kRoleVariable[] = "VELK_TEST_CHILD";

} // namespace

ChildProcess::ChildProcess(const QString& test, const std::map<QString, QString>& env)
    : m_process(std::make_unique<QProcess>()), m_test(test)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoleVariable), test);
    // Extra variables are inserted after the role, so an entry with the same name replaces the
    // earlier value.
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    m_process->setProcessEnvironment(environment);
    // Merged channels put stderr into the same readAll as stdout, so the OK line is found wherever
    // gtest wrote it.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=") + test});
}

bool ChildProcess::passed(int waitMs)
{
    // Waits only if the child still runs; on timeout it is killed and waited for again with Qt's
    // default timeout.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(waitMs)) {
        m_process->kill();
        m_process->waitForFinished();
    }
    // Output is appended, so a later call keeps what earlier calls read.
    m_output += m_process->readAll();
    // Exit code 0 alone is not enough, because a filter that matches no test also exits 0; the "[
    // OK ] Suite.Name" line proves this test ran and passed.
    const QByteArray ok = "[       OK ] " + m_test.toUtf8();
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0
           && m_output.contains(ok);
}

bool IsChildRole(const char* test)
{
    return qEnvironmentVariable(kRoleVariable) == QLatin1String(test);
}

QString ChildArgument(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace testsupport
