// Starts like the program does: registers before any application object exists. As the running
// instance it prints "READY" and then each received command line as a JSON array, one per line; as a
// later start it hands its arguments over and exits 0 when they were acknowledged, 3 when not.
// TST_PEER_LISTEN_DELAY_MS makes the running instance hold the lock that long before it listens.

#include "AppInstances.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    TAppInstances instances;
    if (!instances.Register()) {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return instances.SendCmdLine(args) ? 0 : 3;
    }

    if (const char* delay = std::getenv("TST_PEER_LISTEN_DELAY_MS"))
        QThread::msleep(std::strtoul(delay, nullptr, 10));
    QCoreApplication app(argc, argv);
    QObject::connect(&instances, &TAppInstances::CmdLineReceived, [](const QStringList& args) {
        const QByteArray line =
            QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact);
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    });
    instances.StartListening();
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
