#pragma once

#include <QObject>

class QSocketNotifier;

// Tells the program that the desktop session is ending: the session manager's request to save
// (XSMP commit data) or a termination signal (SIGTERM, SIGHUP). After a signal the application
// quits once the handlers have run; a session manager ends the program itself.
class TSessionEnd : public QObject
{
    Q_OBJECT
public:
    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;

signals:
    void QueryEndSession();

private:
    void OnSignal();

    QSocketNotifier* m_notifier = nullptr;
};
