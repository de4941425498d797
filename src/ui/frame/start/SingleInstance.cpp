/*
 * Keeps one running process per user and base directory. Claim tries a lock file in the temporary
 * directory named by KeyFor. The process that gets it listens on a local socket of the same name.
 * A later process that cannot get the lock connects to that socket, writes an activation line and
 * returns false. The listening side emits ActivationRequested for each read containing "activate".
 */
#include "ui/frame/start/SingleInstance.hpp"

#include <system_error>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace velmar::ui {

namespace {

constexpr int kWaitMs = 1000;
const QByteArray kActivate = "activate\n";

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& baseDir, QObject* parent)
    : QObject(parent), key_(KeyFor(baseDir)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::KeyFor(const std::filesystem::path& baseDir) {
    std::error_code ec;
    // weakly_canonical resolves the existing part of the path, so different spellings of one
    // directory give one key; on error only lexical normalising is left.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(baseDir, ec);
    if (ec) {
        canonical = baseDir.lexically_normal();
    }
    // The user name is part of the identity so that two users of one directory do not block each
    // other; the NUL keeps "ab"+"c" apart from "a"+"bc".
    const QByteArray identity = qgetenv("USER") + '\0' + QByteArray::fromStdString(canonical.string());
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("velmar-") + QString::fromLatin1(hash);
}

bool SingleInstance::Claim() {
    lock_ = std::make_unique<QLockFile>(QDir(QDir::tempPath()).filePath(key_ + QStringLiteral(".lock")));
    // With a stale time of 0 the lock is never taken over for its age, only when its holder has
    // died; tryLock waits up to 100 ms.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(100)) {
        QLocalSocket socket;
        socket.connectToServer(key_);
        // When the first process does not answer within a second nothing is sent, yet this start
        // still gives up.
        if (socket.waitForConnected(kWaitMs)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(kWaitMs);
            socket.disconnectFromServer();
        }
        lock_.reset();
        return false;
    }
    // The lock is ours: a socket left behind by a crashed run is stale.
    QLocalServer::removeServer(key_);
    server_ = new QLocalServer(this);
    // Only the same user may connect to the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(key_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // Takes every pending connection, as one signal can stand for several.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("activate")) {
                    emit ActivationRequested();
                }
            });
            // Each client socket is freed once its peer disconnects.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

}  // namespace velmar::ui
