/*
 * Writes each message's text to err, counts it, and picks an answer by the message's buttons.
 */
#include "cli/CliReporter.h"

namespace cli {

platform::Message::Answer CliReporter::show(const platform::Message& message)
{
    using platform::Message;
    ++m_shown;
    m_err << message.text << Qt::endl;
    switch (message.buttons) {
    case Message::Buttons::YesNo:
    case Message::Buttons::YesNoCancel:
        // With answerYes set, Yes/No questions get Yes and OK/Cancel ones get Ok; otherwise the
        // message's default answer is returned.
        return m_answerYes ? Message::Answer::Yes : message.defaultAnswer;
    case Message::Buttons::OkCancel:
        return m_answerYes ? Message::Answer::Ok : message.defaultAnswer;
    case Message::Buttons::RetryCancel:
        return message.defaultAnswer;   // no one to wait for
    case Message::Buttons::Ok:
        break;
    }
    return Message::Answer::Ok;
}

} // namespace cli
