#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The system's dial-up connections as the program sees them: a kept list of entry names, one
// connection of its own at most, and the progress of its dials as events on the GUI thread.
class IDialer : public QObject
{
    Q_OBJECT
public:
    // The most entries the kept list holds.
    static constexpr int MaxEntries = 50;

    using QObject::QObject;

    // The kept list of entry names, in the system's order; fetched first when it is empty.
    virtual QStringList PhonebookEntries() = 0;
    // Fetches the entry names again into the kept list.
    virtual void RefreshPhonebook() = 0;
    // The name of the first active dial-up connection when it equals a kept entry exactly (that
    // connection then becomes the dialer's own), else empty.
    virtual QString ActiveEntryName() = 0;
    // Starts dialling an entry of the kept list and returns at once; refused (false) while the
    // dialer holds a connection or the index names no entry.
    virtual bool DialEntry(int index) = 0;
    // Ends the dialer's own connection and forgets it; waits a little for it to go when the system
    // reports an error.
    virtual void HangUp() = 0;

signals:
    void ConnectDevice();
    void Authenticated();
    void Connected();
    void Disconnected();
    // The system refused a dial or it could not start; the dialer holds no connection afterwards.
    void DialRefused(const QString& entryName, const QString& reason);
};

// No dial-up service: no entries, nothing active, nothing dialled.
class TNoDialer : public IDialer
{
    Q_OBJECT
public:
    using IDialer::IDialer;

    QStringList PhonebookEntries() override { return {}; }
    void RefreshPhonebook() override {}
    QString ActiveEntryName() override { return {}; }
    bool DialEntry(int) override { return false; }
    void HangUp() override {}
};
