#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells when the computer has woken from sleep, from logind's PrepareForSleep(false) on the system
// bus. Nothing is asked of logind; without it the watcher stays silent.
class TWakeWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TWakeWatcher(const QDBusConnection& bus = QDBusConnection::systemBus(),
                          QObject* parent = nullptr);

signals:
    void Woken();

private slots:
    void OnPrepareForSleep(bool sleeping);
};
