#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace workstation {

// Handles the window's events for duration, or until sender emits signal.
template <class Sender, class Signal>
void WaitHandlingEvents(std::chrono::milliseconds duration, const Sender* sender, Signal signal)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    timer.start(duration);
    loop.exec();
}

} // namespace workstation
