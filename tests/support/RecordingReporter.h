#pragma once

#include "platform/core/Reporter.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace testsupport {

// Keeps every message shown and answers questions as told.
class RecordingReporter : public platform::Reporter {
public:
    platform::Message::Answer answer = platform::Message::Answer::No;
    // Answers to the next questions, in order, before answer.
    std::deque<platform::Message::Answer> answers;
    std::vector<platform::Message> messages;

    platform::Message::Answer show(const platform::Message& message) override
    {
        messages.push_back(message);
        if (message.buttons == platform::Message::Buttons::Ok)
            return platform::Message::Answer::Ok;
        if (answers.empty())
            return answer;
        const platform::Message::Answer next = answers.front();
        answers.pop_front();
        return next;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }
};

} // namespace testsupport
