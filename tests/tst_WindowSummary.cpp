// The summary applied to the window: labels, colours, gauge, tray hint, notification, saved settings.
#include "WindowFixture.h"

#include "Gauge.h"
#include "RadioGroup.h"

#include <QCheckBox>
#include <QLabel>

namespace {

// Reads the colour the label's palette uses for window text, which is the role the summary
// recolours.
QColor TextColour(QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Fills the form's own usage record in place with over-allowance values, stored as strings.
// Writing the record updates no label, so callers must then trigger a summary.
void SetExcessRecord(TfrmMain& frm)
{
    UtilProcs::TUsage& usage = frm.UsageRecord();
    usage.Download = "1.2";
    usage.Upload = "0.3";
    usage.Total = "1.5";
    usage.Charged = "1.4";
    usage.Free = "0";
    usage.LastUpdate = "2007-03-05 14:03:09";
}

} // namespace

class TestWindowSummary : public QObject
{
    Q_OBJECT
private slots:
    void excessIsShownNotifiedAndSaved()
    {
        TFixture f;
        auto frm = f.Start();
        // Index 1 is the plan whose allowance every expected value below assumes, so it must be
        // chosen before the summary is computed.
        Find<QComboBox>(*frm, "cmboPlan")->setCurrentIndex(1); // Home 250
        Find<QComboBox>(*frm, "eUserID")->setEditText("abc123");
        SetExcessRecord(*frm);
        // The argument here is true, and the tray notification checks further down rely on this
        // call.
        frm->ShowSummary(true);

        const QList<std::pair<const char*, QString>> labels = {
            {"lblRx", "1.2 GB"},
            {"lblTx", "308 MB"},
            {"lblTotalUsed", "1.5 GB"},
            {"lblCharged", "1.4 GB"},
            {"lblAvg", "154 MB"},
            {"lblBal", "Excess Bandwidth :"},
            {"lblBalBW", "-512 MB"},
            {"lblBalAvgPerDay", "Nil"},
            {"lblDaysRem", "22"},
            {"lblPlanChargeVal", "250.00"},
            {"lblExcessChargeVal", "460.80"},
            {"lblTotalChargeVal", "710.80"},
            {"lblStaxAmt", "87.00"},
            {"lblTotalAmtInclTax", "797.80"},
            {"lblUsgSumm", "Summary for abc123\r\nLast upadate at KVTL site: Mar 05, 2007 14:03:09"},
        };
        // Compares each listed label by object name. The heading must stay last in the list
        // because the restart check reuses labels.last().
        for (const auto& [name, text] : labels)
            QCOMPARE(Find<QLabel>(*frm, name)->text(), text);
        QCOMPARE(TextColour(Find<QLabel>(*frm, "lblBal")), QColor(255, 0, 0));
        QCOMPARE(TextColour(Find<QLabel>(*frm, "lblBalBW")), QColor(255, 0, 0));
        TGauge* gauge = Find<TGauge>(*frm, "gUsed");
        // The charged amount is larger than the 1024 maximum, yet progress is expected to equal
        // the maximum, so the gauge fills without overrunning.
        QCOMPARE(gauge->MaxValue(), 1024);
        QCOMPARE(gauge->Progress(), 1024);
        QCOMPARE(gauge->ForeColor(), QColor(255, 0, 0));

        const QString hint =
            "Summary for abc123 as of Mar 05,2007 14:03:09\r\nUsed : 1.4 GB\r\nBalance : Nil\r\n"
            "\r\nBalance per Day: Nil\r\nRemaining Days: 22";
        // The hint writes its date with no space after the comma, unlike the heading, and the
        // notification text below must equal this hint exactly.
        QCOMPARE(frm->TrayIcon1().Hint(), hint);
        QCOMPARE(f.notifications.Notifications().size(), 1);
        const TTrayNotification shown = f.notifications.Notifications().first();
        QCOMPARE(shown.title, QString("Usage Summary for abc123"));
        QCOMPARE(shown.text, hint);
        QCOMPARE(shown.icon, TNotifyIcon::Information);
        // The notification must ask for a 20000 ms display time.
        QCOMPARE(shown.timeoutMs, 20000);

        // Settings are saved as key=value lines ending in CRLF, each key joining a widget name and
        // a property.
        const QByteArray file = f.FileBytes();
        QVERIFY(file.contains("lblAvg_Caption=154 MB\r\n"));
        QVERIFY(file.contains("gUsed_ForeColor=clRed\r\n"));
        QVERIFY(file.contains("lblTotalAmtInclTax_Caption=797.80\r\n"));
        // The multi-line heading is kept on one line of the file.
        QVERIFY(file.contains(
            "lblUsgSumm_Caption=Summary for abc123\\nLast upadate at KVTL site: Mar 05, 2007 14:03:09\r\n"));

        // The last summary returns at the next start.
        auto again = f.Start();
        // This form comes from a second Start on the same fixture, so these values are read back
        // from the saved file and not recomputed.
        QCOMPARE(Find<QLabel>(*again, "lblBalBW")->text(), QString("-512 MB"));
        QCOMPARE(Find<QLabel>(*again, "lblUsgSumm")->text(), labels.last().second);
        QCOMPARE(Find<TGauge>(*again, "gUsed")->ForeColor(), QColor(255, 0, 0));
    }

    void pickingAPlanRecomputesWithoutNotification()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* plan = Find<QComboBox>(*frm, "cmboPlan");
        Find<QComboBox>(*frm, "eUserID")->setEditText("abc123");
        SetExcessRecord(*frm);
        // Setting the index from code emits no activated signal, so the balance label keeps its
        // initial "0".
        plan->setCurrentIndex(11); // Home UL 750, set by the program: no recomputation
        QCOMPARE(Find<QLabel>(*frm, "lblBalBW")->text(), QString("0"));

        // The user picks a plan.
        plan->setCurrentIndex(1);
        // Emitting activated by hand stands in for a user's choice, and only this path recomputes
        // the summary.
        emit plan->activated(1);
        QCOMPARE(Find<QLabel>(*frm, "lblBalBW")->text(), QString("-512 MB"));
        // A recomputation triggered by a plan pick updates the labels without raising a
        // notification.
        QVERIFY(f.notifications.Notifications().isEmpty());

        // With detection on, a pick does nothing.
        Find<QCheckBox>(*frm, "cbAutoDetectPlan")->setChecked(true);
        plan->setCurrentIndex(11);
        // With auto-detect checked, the pick leaves the earlier balance in place.
        emit plan->activated(11);
        QCOMPARE(Find<QLabel>(*frm, "lblBalBW")->text(), QString("-512 MB"));
    }

    void emptyRecordShowsZerosAtTheCurrentTime()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* plan = Find<QComboBox>(*frm, "cmboPlan");
        plan->setCurrentIndex(0);
        emit plan->activated(0);
        QCOMPARE(Find<QLabel>(*frm, "lblRx")->text(), QString("0 B"));
        QCOMPARE(Find<QLabel>(*frm, "lblTotalUsed")->text(), QString("0 B"));
        // The empty record is stamped with the current time, and this test expects that time to
        // read as Mar 10, 2007 11:00:00.
        QVERIFY(Find<QLabel>(*frm, "lblUsgSumm")->text().endsWith("Mar 10, 2007 11:00:00"));
        // The record's own fields are filled with "0" as well, not only the labels.
        QCOMPARE(frm->UsageRecord().Total, QString("0"));
    }

    void conversionErrorShowsTheStandardBox()
    {
        TFixture f;
        auto frm = f.Start();
        QComboBox* plan = Find<QComboBox>(*frm, "cmboPlan");
        SetExcessRecord(*frm);
        // A non-numeric download value makes conversion fail, and the box text is expected to
        // quote the bad value.
        frm->UsageRecord().Download = "abc";
        plan->setCurrentIndex(1);
        emit plan->activated(1);
        QCOMPARE(f.boxes.Texts().size(), 1);
        QVERIFY2(f.boxes.Texts().first().contains("abc"), qPrintable(f.boxes.Texts().first()));
        // Only the plan line changed; nothing was saved.
        QCOMPARE(Find<QLabel>(*frm, "lblRx")->text(), QString("0"));
        QVERIFY(Find<QLabel>(*frm, "lblBWPlanInfo")->text().startsWith("Bandwidth Allowed:1024 MB ;"));
        // No settings file exists, so a failed conversion must not reach the save step.
        QVERIFY(!QFile::exists(f.SettingsFile()));
    }

    void portalTextsAreShownAsPlainText()
    {
        TFixture f;
        auto frm = f.Start();
        Find<QComboBox>(*frm, "eUserID")->setEditText("<b>x</b>");
        SetExcessRecord(*frm);
        frm->ShowSummary(false);
        QLabel* heading = Find<QLabel>(*frm, "lblUsgSumm");
        // Plain-text format keeps markup typed into the user ID from being rendered in the
        // heading.
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QVERIFY(heading->text().startsWith("Summary for <b>x</b>"));
    }
};

QTEST_MAIN(TestWindowSummary)
#include "tst_WindowSummary.moc"
