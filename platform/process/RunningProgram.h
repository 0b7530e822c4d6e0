#pragma once

#include "platform/core/Result.h"
#include "platform/process/ProgramCommand.h"

#include <QObject>

#include <memory>

class QProcess;

namespace platform {

// A started program that the caller is told about when it ends. finished is
// emitted once, from the event loop of the thread that started it; wait()
// blocks without an event loop instead.
class RunningProgram : public QObject {
    Q_OBJECT
public:
    // Starts the program; fails when it cannot be started.
    static Result<std::unique_ptr<RunningProgram>> Start(const ProgramCommand& command);

    // Destroying the object while the program runs stops listening to it; the
    // program itself is left to finish.
    ~RunningProgram() override;

    bool running() const;

    // Blocks until the program ends; returns at once when it has ended.
    ProgramExit wait();

signals:
    void finished(const platform::ProgramExit& exit);

private:
    RunningProgram();
    void onFinished();

    std::unique_ptr<QProcess> m_process;
    ProgramExit m_exit;
    bool m_ended = false;
};

} // namespace platform
