#pragma once

#include "platform/core/Result.h"

#include <QString>

namespace platform {

// One message the system shows the operator: a message box in the programs,
// a line on standard error from the command line.
struct Message {
    enum class Icon { None, Information, Exclamation, Stop, Question };
    enum class Buttons { Ok, YesNo, OkCancel, YesNoCancel, RetryCancel };
    enum class Answer { Ok, Yes, No, Cancel, Retry };

    QString caption;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
};

// Where engine code sends its messages. Screens show message boxes; the
// command line prints them; tests record them and answer questions.
class Reporter {
public:
    virtual ~Reporter() = default;
    // Returns the operator's answer; Ok for a plain message.
    virtual Message::Answer show(const Message& message) = 0;
};

// Shows message and returns it as a failure already shown.
inline Error ShowFailure(Reporter& reporter, const Message& message)
{
    reporter.show(message);
    return Shown(message.text);
}

// The production program's two captions.
inline QString ProgramCaption() { return QStringLiteral("Velkarion Lite v2.0"); }
inline QString InternalCaption() { return QStringLiteral("Velkarion"); }

} // namespace platform
