#pragma once

#include "platform/core/Reporter.h"

#include <QStringList>

#include <vector>

namespace testsupport {

// Keeps every message shown and answers questions as told.
class RecordingReporter : public platform::Reporter {
public:
    platform::Message::Answer answer = platform::Message::Answer::No;
    std::vector<platform::Message> messages;

    platform::Message::Answer show(const platform::Message& message) override
    {
        messages.push_back(message);
        return message.buttons == platform::Message::Buttons::Ok ? platform::Message::Answer::Ok : answer;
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
