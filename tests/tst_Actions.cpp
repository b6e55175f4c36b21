/*
 * Checks TActionList and TAction without a window: Execute runs the update handler before the
 * execute handler and lets the update's enabled state decide, a throwing handler is reported
 * through the list's reporter whether triggered or run through RunGuarded, a bound button follows
 * the action, and UpdateAll and Find reach every added action.
 */
#include "Actions.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

class TestActions : public QObject
{
    Q_OBJECT
private slots:
    void updateRunsBeforeExecute_data()
    {
        QTest::addColumn<bool>("enableInUpdate");
        QTest::addColumn<bool>("executes");
        QTest::newRow("left enabled") << true << true;
        QTest::newRow("disabled by update") << false << false;
    }
    void updateRunsBeforeExecute()
    {
        QFETCH(bool, enableInUpdate);
        QFETCH(bool, executes);
        QStringList calls;
        TActionList list(nullptr, nullptr);
        TAction* action = list.Add("acnConnect", "Connect");
        action->SetOnUpdate([&](TAction& a) {
            calls << "update";
            a.setEnabled(enableInUpdate);
        });
        action->SetOnExecute([&] { calls << "execute"; });

        // Execute returns whether the execute handler ran; the recorded calls show the update
        // comes first in both rows.
        QCOMPARE(action->Execute(), executes);
        QCOMPARE(calls, executes ? QStringList({"update", "execute"}) : QStringList({"update"}));
    }

    void disabledActionIsReEnabledByItsUpdate()
    {
        // A timer runs the action like a click: the update decides, not the state left from before.
        int executed = 0;
        TActionList list(nullptr, nullptr);
        TAction* action = list.Add("acnDisconnect", "Disconnect");
        // Left disabled beforehand, so only the update can let the execute through.
        action->setEnabled(false);
        action->SetOnUpdate([](TAction& a) { a.setEnabled(true); });
        action->SetOnExecute([&] { ++executed; });
        QVERIFY(action->Execute());
        QCOMPARE(executed, 1);
    }

    void errorInHandlerIsReportedWithItsText()
    {
        QStringList reported;
        TActionList list([&](const QString& text) { reported << text; }, nullptr);
        TAction* action = list.Add("acnUpdate", "Update", QKeySequence(Qt::Key_F5));
        action->SetOnExecute([] { throw std::runtime_error("'x' is not a valid floating point value"); });

        // The reporter given to the constructor receives the exception's what() text unchanged.
        action->trigger(); // as a button, menu item or shortcut would
        QCOMPARE(reported, QStringList{"'x' is not a valid floating point value"});

        // RunGuarded reports to the same reporter for code outside any action.
        list.RunGuarded([] { throw std::runtime_error("second"); });
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported.last(), QString("second"));
    }

    void boundButtonFollowsAndStartsTheAction()
    {
        int executed = 0;
        TActionList list(nullptr, nullptr);
        TAction* action = list.Add("acnHide", "&Hide");
        action->SetOnExecute([&] { ++executed; });
        QPushButton button("&Hide");
        list.Bind(&button, action);

        button.click();
        QCOMPARE(executed, 1);
        // Disabling the action disables the bound button, and a click on it then does nothing.
        action->setEnabled(false);
        QVERIFY(!button.isEnabled());
        button.click();
        QCOMPARE(executed, 1);
        // The button keeps its text with the ampersand as given.
        QCOMPARE(button.text(), QString("&Hide"));
    }

    void updateAllRunsEveryUpdateHandler()
    {
        TActionList list(nullptr, nullptr);
        int updates = 0;
        for (const char* name : {"acnConnect", "acnDisconnect", "acnRasRefresh"})
            list.Add(name, name)->SetOnUpdate([&](TAction&) { ++updates; });
        list.UpdateAll();
        QCOMPARE(updates, 3);
        QCOMPARE(list.Find("acnDisconnect")->objectName(), QString("acnDisconnect"));
        // Find looks actions up by object name; an unknown name gives nullptr.
        QCOMPARE(list.Find("nothing"), nullptr);
    }
};

// QTEST_MAIN here gives a QApplication, which the QPushButton test needs.
QTEST_MAIN(TestActions)
#include "tst_Actions.moc"
