#include "AppInstances.h"

#include "DesktopFolders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A hand-over is a line with the number of arguments, then one line per argument, percent-encoded so
// that blanks and line breaks survive. The running instance answers "OK\n" and closes.
namespace {

// The running instance may still be starting: its lock is taken but it does not listen yet.
constexpr int kConnectRetryMs = 2000;
constexpr int kConnectRetryStepMs = 50;
// A peer that connects and then says nothing is dropped after this.
constexpr int kPeerTimeoutMs = 5000;
constexpr int kMaxOpenConnections = 8;
const QByteArray kAck = QByteArrayLiteral("OK\n");

QString OwnExecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QByteArray Encode(const QStringList& args)
{
    QByteArray message = QByteArray::number(args.size()) + '\n';
    for (const QString& arg : args)
        message += arg.toUtf8().toPercentEncoding() + '\n';
    return message;
}

enum class TParse
{
    Incomplete,
    Complete,
    Bad
};

TParse Decode(const QByteArray& message, QStringList* args)
{
    if (message.size() > TAppInstances::kMaxMessageBytes)
        return TParse::Bad;
    const qsizetype headerEnd = message.indexOf('\n');
    if (headerEnd < 0)
        return message.size() > 8 ? TParse::Bad : TParse::Incomplete;
    bool ok = false;
    const int count = message.left(headerEnd).toInt(&ok);
    if (!ok || count < 0 || count > TAppInstances::kMaxArguments)
        return TParse::Bad;
    const QList<QByteArray> lines = message.mid(headerEnd + 1).split('\n');
    // split() leaves the text after the last line break as the final element.
    if (lines.size() - 1 < count)
        return TParse::Incomplete;
    if (lines.size() - 1 > count || !lines.last().isEmpty())
        return TParse::Bad;
    args->clear();
    for (int i = 0; i < count; ++i)
        args->append(QString::fromUtf8(QByteArray::fromPercentEncoding(lines.at(i))));
    return TParse::Complete;
}

// The socket lives in a private folder already; this also keeps out a peer of another user that
// reaches it some other way.
bool PeerIsSameUser(int fd)
{
    ucred cred{};
    socklen_t length = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == getuid();
}

int ConnectOnce(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return -1;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    close(fd);
    return -1;
}

bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int result = poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

class TFdCloser
{
public:
    explicit TFdCloser(int fd) : m_fd(fd) {}
    ~TFdCloser() { close(m_fd); }
    TFdCloser(const TFdCloser&) = delete;
    TFdCloser& operator=(const TFdCloser&) = delete;

private:
    int m_fd;
};

} // namespace

TAppInstances::TAppInstances(const QString& executablePath, QObject* parent) : QObject(parent)
{
    const QString path =
        QFileInfo(executablePath.isEmpty() ? OwnExecutable() : executablePath).absoluteFilePath();
    const QString folder = DesktopFolders::RuntimeFolder();
    if (folder.isEmpty()) {
        qWarning("TAppInstances: no runtime folder, so no guard against a second instance");
        return;
    }
    const QByteArray key =
        QCryptographicHash::hash(path.toCaseFolded().toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString base = QDir(folder).filePath(QStringLiteral("orvane-tallivue-") + QString::fromLatin1(key));
    m_lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    m_socketPath = base + QStringLiteral(".sock");
}

TAppInstances::~TAppInstances()
{
    // Stop listening before the lock goes, so a new first instance never meets our socket.
    delete m_server;
    m_server = nullptr;
}

bool TAppInstances::Register()
{
    if (m_registered)
        return true;
    if (m_lock && !m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // Better to run twice than not at all.
        qWarning("TAppInstances: cannot take the instance lock, so no guard against a second instance");
        m_lock.reset();
    }
    m_registered = true;
    if (QCoreApplication::instance())
        StartListening();
    return true;
}

void TAppInstances::StartListening()
{
    // Listening needs the application's event loop; without one the server would never hear a peer.
    if (!m_registered || !m_lock || m_server || !QCoreApplication::instance())
        return;
    // Whoever held the lock before us is gone, so a socket file left behind is stale.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TAppInstances::OnNewConnection);
    if (!m_server->listen(m_socketPath))
        qWarning("TAppInstances: cannot listen on %s: %s", qPrintable(m_socketPath),
                 qPrintable(m_server->errorString()));
}

void TAppInstances::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const int open = int(m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size());
        if (open > kMaxOpenConnections || !PeerIsSameUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void TAppInstances::OnReadyRead(QLocalSocket* socket)
{
    // Buffered on the socket itself so that it goes with the socket.
    QByteArray message = socket->property("message").toByteArray();
    message += socket->read(kMaxMessageBytes + 1 - message.size());
    QStringList args;
    switch (Decode(message, &args)) {
    case TParse::Incomplete:
        socket->setProperty("message", message);
        return;
    case TParse::Bad:
        socket->abort();
        socket->deleteLater();
        return;
    case TParse::Complete:
        socket->setProperty("message", QVariant());
        socket->write(kAck);
        socket->flush();
        socket->disconnectFromServer();
        emit CmdLineReceived(args);
        return;
    }
}

bool TAppInstances::SendCmdLine(const QStringList& args, int timeoutMs)
{
    const QByteArray message = Encode(args);
    if (m_socketPath.isEmpty() || message.size() > kMaxMessageBytes || args.size() > kMaxArguments)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const QDeadlineTimer connectDeadline(std::min(timeoutMs, kConnectRetryMs));
    const QByteArray path = QFile::encodeName(m_socketPath);
    int fd = ConnectOnce(path);
    while (fd < 0) {
        if (connectDeadline.hasExpired())
            return false;
        QThread::msleep(kConnectRetryStepMs);
        fd = ConnectOnce(path);
    }
    const TFdCloser closer(fd);
    if (!PeerIsSameUser(fd))
        return false;

    for (qsizetype sent = 0; sent < message.size();) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = send(fd, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            sent += n;
    }

    QByteArray reply;
    while (!reply.endsWith('\n') && reply.size() < kAck.size()) {
        if (!WaitFor(fd, POLLIN, deadline))
            return false;
        char buffer[16];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n == 0)
            break;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            reply.append(buffer, n);
    }
    return reply == kAck;
}
