// The other process of the crash test: saves a settings file in an endless loop of cycles, each writing
// every data key with the cycle number and then the marker, until it is killed.
// Usage: tst_SettingsStorage_saver <file>. Prints "ready" once a whole cycle is on disk.
// With a writer name and a count, it is one of several writers at once instead: it writes that many
// keys of its own, adds its name to a shared list, and ends.

#include "SettingsStorage.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace {

constexpr int DataKeys = 40;

QString DataPath(int key)
{
    return QStringLiteral("Data\\Key%1").arg(key, 2, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TSettingsStorage storage(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        const int count = QString::fromLocal8Bit(argv[3]).toInt();
        for (int key = 0; key < count; ++key)
            storage.WriteInteger(QStringLiteral("Writer\\%1\\Key%2").arg(name).arg(key), key);
        storage.Batch([&] {
            QStringList names = storage.ReadStringList(QStringLiteral("Writers")).value_or(QStringList());
            names.append(name);
            storage.WriteStringList(QStringLiteral("Writers"), names);
        });
        return 0;
    }
    // A restarted saver carries on from the last whole cycle, as a restarted program would.
    for (int cycle = storage.ReadInteger(QStringLiteral("Data\\Marker"), -1) + 1;; ++cycle) {
        for (int key = 0; key < DataKeys; ++key) {
            // About 100 bytes a line, so that the file is some 4 KB.
            const QString value = QStringLiteral("%1:%2").arg(cycle).arg(QString(80, QChar(u'a' + key % 26)));
            storage.WriteString(DataPath(key), value);
        }
        storage.WriteInteger(QStringLiteral("Data\\Marker"), cycle);
        static bool told = false;
        if (!told) {
            told = true;
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
