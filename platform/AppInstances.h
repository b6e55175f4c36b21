#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per executable path (letter case ignored) and hands the command line of
// a later start over to it. The later start needs no application object: it only locks and sends.
class TAppInstances : public QObject
{
    Q_OBJECT
public:
    // Limits on one hand-over, so that a bad peer cannot grow our memory.
    static constexpr int kMaxMessageBytes = 64 * 1024;
    static constexpr int kMaxArguments = 256;

    // An empty path stands for this process's own executable.
    explicit TAppInstances(const QString& executablePath = QString(), QObject* parent = nullptr);
    ~TAppInstances() override;

    // True when this process is now the running instance. It listens at once when an application
    // object exists; otherwise call StartListening() after creating one.
    bool Register();
    void StartListening();

    // In a later start: hands the arguments to the running instance and waits for its acknowledgement.
    bool SendCmdLine(const QStringList& args, int timeoutMs = 3000);

signals:
    void CmdLineReceived(const QStringList& args);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_registered = false;
};
