#pragma once

#include "platform/core/Reporter.h"

class QWidget;

namespace workstation {

// Shows the system's messages and questions as message boxes over a window.
class MessageBoxReporter : public platform::Reporter {
public:
    explicit MessageBoxReporter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    platform::Message::Answer show(const platform::Message& message) override;

private:
    QWidget* m_parent;
};

} // namespace workstation
