/*
 * Keeps one running copy per program directory. A lock file in the temporary directory decides
 * which copy is first, and a local socket under the same key lets later copies reach it. The first
 * copy listens only after claim succeeds.
 */
#include "workstation/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace workstation {

namespace {

constexpr int ConnectTimeoutMs = 1000;

QString LockPath(const QString& key) { return QDir::temp().filePath(key + QStringLiteral(".lock")); }

} // namespace

QString SingleInstance::KeyFor(const QString& programDirectory)
{
    const QString canonical = QFileInfo(programDirectory).canonicalFilePath();
    // canonicalFilePath is empty when the directory does not exist, and then the given text is
    // hashed. Otherwise two spellings of one directory give the same key.
    const QByteArray id = (canonical.isEmpty() ? programDirectory : canonical).toUtf8();
    return QStringLiteral("velkarion-%1").arg(
        QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16)));
}

SingleInstance::SingleInstance(const QString& programDirectory, QObject* parent)
    : QObject(parent)
    , m_key(KeyFor(programDirectory))
    , m_lock(LockPath(m_key))
{
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    // tryLock(0) does not wait. A held lock means another copy runs.
    if (!m_lock.tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(m_key);
        if (socket.waitForConnected(ConnectTimeoutMs)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(ConnectTimeoutMs);
            socket.disconnectFromServer();
        }
        // Returns false whether or not the message got through; each wait is capped at one second.
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(m_key);   // a socket left by a copy that crashed
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_key);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The message text is never read. Each new connection emits one activation.
            emit activationRequested();
        }
    });
    return true;
}

} // namespace workstation
