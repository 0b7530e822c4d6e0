#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <map>
#include <memory>

namespace testsupport {

// This test executable started again to run one child test (a test that
// skips itself unless its role is set), for tests that need a second process.
class ChildProcess {
public:
    // test: the child's full gtest name, "Suite.Name"; env: extra variables.
    ChildProcess(const QString& test, const std::map<QString, QString>& env);

    QProcess& process() { return *m_process; }
    // Waits for the end; true when the child test ran and passed.
    bool passed(int waitMs = 120000);
    QByteArray output() const { return m_output; }

private:
    std::unique_ptr<QProcess> m_process;
    QString m_test;
    QByteArray m_output;
};

// True in the child started for this test; the test skips itself otherwise.
bool IsChildRole(const char* test);

// The value of a variable the parent gave the child.
QString ChildArgument(const char* name);

} // namespace testsupport
