#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace testsupport {

// Points SANE at a private configuration directory that offers only the test
// backend ("test:0" and "test:1", noname frontend-tester virtual devices).
// SANE reads the directory once per process: call this before anything
// initialises SANE. The system's configuration is never touched.
inline QString UseSaneTestBackend()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        QFile dll(dir.filePath(QStringLiteral("dll.conf")));
        QFile test(dir.filePath(QStringLiteral("test.conf")));
        if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly))
            return false;
        dll.write("test\n");
        test.write("number_of_devices 2\n"
                   "mode Gray\n"
                   "depth 8\n"
                   "resolution 50.0\n"
                   "test-picture \"Color pattern\"\n"
                   "tl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 30.0\n");
        qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
        return true;
    }();
    return written ? dir.path() : QString();
}

// Runs the event loop until done() holds; false after a minute without it
// (a hang guard, not a timing check).
inline bool RunEventsUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testsupport
