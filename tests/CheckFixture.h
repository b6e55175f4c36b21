#pragma once

// A main window with the real browser and the demo portal over loopback, for checks from the Update
// action to what the user sees.
#include "WindowFixture.h"

#include "Browser.h"
#include "BrowserLoader.h"
#include "DemoPortal.h"
#include "RadioGroup.h"

#include <QCheckBox>
#include <QElapsedTimer>

struct TCheckFixture : TFixture
{
    TCheckFixture()
    {
        if (!demo.Start())
            qFatal("the demo portal did not start");
        demo.SetFigures({1048576, 524288, 1468006, "2007-03-05 14:03:09"});
    }

    // A window with the demo account, plan Home 250 and the month chosen, whose Update has just run.
    std::unique_ptr<TfrmMain> StartCheck(const QString& portalAddress, int monthIndex = 0,
                                         bool autoDetectPlan = false)
    {
        auto frm = StartWith([this](TfrmMainEnv& env) {
            env.newPortalRoot = demo.NewPortalRoot();
            env.walkHelper = walkHelper;
        });
        Find<QComboBox>(*frm, "eUserID")->setEditText(TDemoPortal::DemoUser());
        Find<QLineEdit>(*frm, "ePassword")->setText(TDemoPortal::DemoPassword());
        Find<QComboBox>(*frm, "cmboAdminURL")->setEditText(portalAddress);
        Find<QComboBox>(*frm, "cmboPlan")->setCurrentIndex(1); // Home 250
        Find<QCheckBox>(*frm, "cbAutoDetectPlan")->setChecked(autoDetectPlan);
        Find<TRadioGroup>(*frm, "rgMonth")->SetItemIndex(monthIndex);
        frm->tmrHide().stop();
        if (hiddenWindow)
            frm->hide();
        frm->acnUpdate()->Execute();
        return frm;
    }

    // Waits for the notification that ends a check (beyond "Retrieving Data"), or a message box.
    TTrayNotification WaitForOutcome()
    {
        const auto ended = [this] {
            for (const TTrayNotification& shown : notifications.Notifications())
                if (shown.title != "Retrieving Data")
                    return true;
            return boxes.Entries().size() > 0;
        };
        QElapsedTimer clock;
        clock.start();
        while (!ended() && clock.elapsed() < 20000)
            QTest::qWait(20);
        for (const TTrayNotification& shown : notifications.Notifications())
            if (shown.title != "Retrieving Data")
                return shown;
        return {};
    }

    TDemoPortal demo;
    // The executable that walks the portal for a check made while the window is hidden; none by default.
    QString walkHelper;
    // The Update runs with the window hidden.
    bool hiddenWindow = false;
};

// The main() of a test of checks: the engine runs without its sandbox (as root) and without a GPU.
#define ORVANE_CHECK_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                                         \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");                                              \
        PrepareApplicationForBrowser();                                                                      \
        QApplication app(argc, argv);                                                                        \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
