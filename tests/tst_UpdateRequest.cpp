// The Update action and the dispatch of completed pages, with a browser that only records where it
// is sent (no page is loaded, no address is contacted).
#include "WindowFixture.h"

#include "Browser.h"
#include "PortalAddresses.h"

#include <QPointer>
#include <QTabWidget>

namespace {

class TRecordingBrowser : public IBrowser
{
public:
    using IBrowser::IBrowser;
    // The QPointer becomes null once the window has deleted the view, so this delete then does
    // nothing.
    ~TRecordingBrowser() override { delete m_view; }
    QWidget* View() override { return m_view; }
    void Navigate(const QString& address) override { navigated.append(address); }
    // value(-1) gives an empty string when nothing has been navigated yet.
    QString Address() const override { return navigated.value(navigated.size() - 1); }
    // The DOM program is never run; its callback gets an empty QVariant at once.
    void RunDomProgram(const QString&, TDomCallback done) override { done(QVariant()); }

    QStringList navigated;

private:
    // The window takes the view into its layout, and with it the ownership.
    QPointer<QWidget> m_view = new QWidget;
};

struct TUpdateFixture : TFixture
{
    // Starts the main window with a factory that builds the recording browser and keeps a pointer
    // to it in browser.
    std::unique_ptr<TfrmMain> StartWithBrowser()
    {
        return StartWith([this](TfrmMainEnv& env) {
            env.createBrowser = [this](QObject* parent, QString*) {
                browser = new TRecordingBrowser(parent);
                return browser;
            };
        });
    }
    // Null until the window asks its factory for a browser.
    TRecordingBrowser* browser = nullptr;
};

// Text of every connection-error notification and of the hint it leaves behind.
const QString ConnectionError = "Could not access orvane site. \r\nPlease ensure that you are connected.";

} // namespace

class TestUpdateRequest : public QObject
{
    Q_OBJECT
private slots:
    void missingInputShowsTheBoxOnTheBrowserPage_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("password");
        QTest::newRow("no user ID") << ""
                                    << "pw";
        QTest::newRow("no password") << "abc"
                                     << "";
    }
    void missingInputShowsTheBoxOnTheBrowserPage()
    {
        QFETCH(QString, userId);
        QFETCH(QString, password);
        // An empty user ID or password stops Update before anything is announced, saved or loaded.
        TUpdateFixture f;
        auto frm = f.StartWithBrowser();
        Find<QComboBox>(*frm, "eUserID")->setEditText(userId);
        Find<QLineEdit>(*frm, "ePassword")->setText(password);
        Find<QTabWidget>(*frm, "pgControl")->setCurrentIndex(0);
        frm->acnUpdate()->Execute();
        QCOMPARE(f.boxes.Texts(), QStringList{"Please enter a valid username and password."});
        QCOMPARE(Find<QTabWidget>(*frm, "pgControl")->currentWidget()->objectName(), QString("tsbrowser"));
        QVERIFY(f.notifications.Notifications().isEmpty());
        QVERIFY(!frm->BrowserLoaded()); // nothing to load a page for
        QVERIFY(!QFile::exists(f.SettingsFile()));
    }

    void updateAnnouncesSavesAndNavigatesUntrimmed()
    {
        TUpdateFixture f;
        auto frm = f.StartWithBrowser();
        // A user ID of two spaces counts as given, and the address reaches the browser with its
        // spaces intact.
        Find<QComboBox>(*frm, "eUserID")->setEditText("  ");
        Find<QLineEdit>(*frm, "ePassword")->setText("pw");
        Find<QComboBox>(*frm, "cmboAdminURL")->setEditText(" http://127.0.0.1:9/x ");
        frm->acnUpdate()->Execute();
        QVERIFY(f.boxes.Entries().isEmpty());
        // The announcement sets the hint and shows one notification lasting 10000 ms.
        QCOMPARE(frm->TrayIcon1().Hint(), QString("Retrieving Data.Please Wait.."));
        QCOMPARE(f.notifications.Notifications().size(), 1);
        const TTrayNotification shown = f.notifications.Notifications().first();
        QCOMPARE(shown.title, QString("Retrieving Data"));
        QCOMPARE(shown.text, QString("Please Wait.."));
        QCOMPARE(shown.timeoutMs, 10000);
        QCOMPARE(f.browser->navigated, QStringList{" http://127.0.0.1:9/x "});
        // The account of the blank user ID was stored.
        // Stored as typed; the file itself trims values when it is read back for the next write.
        QVERIFY(f.FileBytes().contains("\r\nURL=http://127.0.0.1:9/x\r\nPlan=-1\r\n"));
    }

    void emptyAddressTakesTheDefaults()
    {
        TUpdateFixture f;
        auto frm = f.StartWithBrowser();
        Find<QComboBox>(*frm, "eUserID")->setEditText("abc");
        Find<QLineEdit>(*frm, "ePassword")->setText("pw");
        Find<QComboBox>(*frm, "cmboAdminURL")->setEditText("");
        frm->acnUpdate()->Execute();
        // An empty address box falls back to the first of the old portal addresses.
        const QString first = PortalAddresses::OldPortalAddresses.first();
        QCOMPARE(f.browser->navigated, QStringList{first});
        QCOMPARE(Find<QComboBox>(*frm, "cmboAdminURL")->count(), 7);
        // The password is written empty in the account section, although "pw" was typed.
        QVERIFY(f.FileBytes().contains("[Login\\abc]\r\nPass=\r\nURL=" + first.toUtf8() + "\r\n"));
    }

    void browserFailuresGiveTheConnectionError()
    {
        TUpdateFixture f;
        auto frm = f.StartWithBrowser();
        IBrowser* browser = frm->WB();
        // A navigation error, a browser error page and a NewPortalRoot page under res: each give
        // one error notification.
        emit browser->NavigateError("http://127.0.0.1:9/", -3);
        emit browser->DocumentComplete("chrome-error://chromewebdata/");
        emit browser->DocumentComplete(PortalAddresses::NewPortalRoot + "res:x");
        QCOMPARE(f.notifications.Notifications().size(), 3);
        for (const TTrayNotification& shown : f.notifications.Notifications()) {
            QCOMPARE(shown.title, QString("Error"));
            QCOMPARE(shown.text, ConnectionError);
            QCOMPARE(shown.icon, TNotifyIcon::Error);
            QCOMPARE(shown.timeoutMs, 10000);
        }
        // The last failure also leaves the error text as the tray hint.
        QCOMPARE(frm->TrayIcon1().Hint(), ConnectionError);
        // Pages of no check pass without a word.
        emit browser->DocumentComplete("about:blank");
        // Other pages under NewPortalRoot do not count as a failure.
        emit browser->DocumentComplete(PortalAddresses::NewPortalRoot + "elsewhere.jsp");
        QCOMPARE(f.notifications.Notifications().size(), 3);
    }
};

QTEST_MAIN(TestUpdateRequest)
#include "tst_UpdateRequest.moc"
