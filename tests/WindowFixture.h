#pragma once

// A main window on real files: its settings live in a temporary config home, with an in-memory
// keyring, recorded notifications, message boxes and shell, a fixed clock and English settings.
#include "MessageBoxes.h"
#include "Notifications.h"
#include "PasswordVault.h"
#include "ShellOpen.h"
#include "TrayIcon.h"
#include "uOrvane.h"

#include <memory>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

inline const QByteArray Key = QByteArrayLiteral("Tq7#Vz!kR2m@Lp");

// A window whose settings live in a temporary config home, with an in-memory keyring.
struct TFixture
{
    TFixture() { QDir().mkpath(BinFolder()); }

    QString ConfigHome() const { return dir.path() + "/config"; }
    QString BinFolder() const { return dir.path() + "/bin"; }
    QString ExecutablePath() const { return BinFolder() + "/orvane-tallivue"; }
    QString SettingsFile() const { return ConfigHome() + "/OTLV/orvane-tallivue.ini"; }
    QString HistoryFile() const { return dir.path() + "/data/OTLV/history.sqlite"; }
    QByteArray FileBytes() const
    {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteFile(const QByteArray& bytes) const
    {
        QDir().mkpath(ConfigHome() + "/OTLV");
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A new run of the program: a new window on the same files and keyring.
    std::unique_ptr<TfrmMain> Start()
    {
        return StartWith([](TfrmMainEnv&) {});
    }

    // The same, with changes to what the window takes from outside.
    template <typename TChange> std::unique_ptr<TfrmMain> StartWith(TChange change)
    {
        TfrmMainEnv env = Env(QDateTime(QDate(2007, 3, 10), QTime(11, 0)));
        change(env);
        auto frm = std::make_unique<TfrmMain>(env);
        frm->show(); // the first showing restores the settings
        return frm;
    }

    // What a window of this fixture takes from outside, with the clock standing at `now`.
    TfrmMainEnv Env(const QDateTime& now)
    {
        TfrmMainEnv env;
        env.now = [now] { return now; };
        env.regional = TRegionalSettings::English();
        env.notifications = &notifications;
        env.messageBoxes = &boxes;
        env.passwordVault = &vault;
        env.shell = &shell;
        env.configHome = ConfigHome();
        env.executablePath = ExecutablePath();
        env.cipherKey = Key;
        env.historyFile = HistoryFile();
        // A desktop with a classic tray and a notification server, whatever this machine has.
        env.desktop = TDesktopOffer{[] { return true; }, [] { return false; }, [] { return true; }};
        return env;
    }

    QTemporaryDir dir;
    TRecordingNotifications notifications;
    TRecordingMessageBoxes boxes;
    TMemoryPasswordVault vault;
    TRecordingShell shell;
};

template <typename T> inline T* Find(TfrmMain& frm, const char* name)
{
    T* control = frm.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// What the user does in the user-ID box: the handler runs once the drop-down has completed the text.
inline void TypeUserId(TfrmMain& frm, const QString& text)
{
    QComboBox* box = Find<QComboBox>(frm, "eUserID");
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
    QCoreApplication::processEvents();
}
