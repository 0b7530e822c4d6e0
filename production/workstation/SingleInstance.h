#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace workstation {

// One running copy of the program per program directory. The first copy
// holds a lock and listens; a later copy finds the lock, asks the first one
// to bring its window to the front and ends without a window.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& programDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: this is the first copy (it now listens for later ones). false:
    // another copy runs and has been asked to come to the front.
    bool claim();

    // The name the copies of one program directory meet under.
    static QString KeyFor(const QString& programDirectory);

signals:
    // A later copy was started.
    void activationRequested();

private:
    QString m_key;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace workstation
