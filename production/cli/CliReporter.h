#pragma once

#include "platform/core/Reporter.h"

#include <QTextStream>

namespace cli {

// Prints each message's text on standard error, as the system words it, and
// answers questions with their default unless told to answer Yes.
class CliReporter : public platform::Reporter {
public:
    explicit CliReporter(QTextStream& err) : m_err(err) {}

    void answerYes(bool yes) { m_answerYes = yes; }
    int shown() const { return m_shown; }

    platform::Message::Answer show(const platform::Message& message) override;

private:
    QTextStream& m_err;
    bool m_answerYes = false;
    int m_shown = 0;
};

} // namespace cli
