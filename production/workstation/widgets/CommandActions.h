#pragma once

#include "workstation/Screens.h"

#include <QObject>

#include <map>

class QAction;

namespace workstation {

// One action per command of the frame, its toolbars and its menu: menu text
// with its mnemonic, button text, tooltip, status-bar prompt, picture and
// shortcut. A toolbar button and a menu entry of one command share it.
class CommandActions : public QObject {
    Q_OBJECT

public:
    explicit CommandActions(QObject* parent = nullptr);

    QAction* action(Command command) const;
    const std::map<Command, QAction*>& all() const { return m_actions; }

signals:
    void triggered(workstation::Command command);

private:
    std::map<Command, QAction*> m_actions;
};

} // namespace workstation
