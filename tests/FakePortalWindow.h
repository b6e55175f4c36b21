/*
 * Each override returns or records a plain field, with defaults of a demo account, English
 * settings and the same fixed moment as the window fixture's clock, so a walk runs with no real
 * window or real time; a test sets the inputs, runs the walk and then counts summaries, summary
 * pages and error texts.
 */
#pragma once

// The window as a portal walk sees it, as plain fields: what a walk reads is set by the test, what it
// does is recorded.
#include "PortalWindow.h"
#include "UtilProcs.h"

#include <stdexcept>

struct TFakePortalWindow : IPortalWindow
{
    QString userId = "demo";
    QString password = "demo";
    QString portalAddress;
    int monthIndex = 0;
    bool autoDetectPlan = false;
    int selectedPlan = 1;
    QDateTime now = QDateTime(QDate(2007, 3, 10), QTime(11, 0));
    TRegionalSettings regional = TRegionalSettings::English();
    UtilProcs::TUsage usage;
    bool summaryFails = false;

    int summaries = 0;
    int summaryPages = 0;
    QStringList errors;     // error notifications
    QStringList errorBoxes; // errors that reached the window's guard

    QString UserId() const override { return userId; }
    QString Password() const override { return password; }
    QString PortalAddress() const override { return portalAddress; }
    int MonthIndex() const override { return monthIndex; }
    // Index 0 is March 2007 and each step goes one month back: index 2 gives January 2007.
    QDate MonthDate(int index) const override { return QDate(2007, 3, 1).addMonths(-index); }
    bool AutoDetectPlan() const override { return autoDetectPlan; }
    QStringList PlanItems() const override { return UtilProcs::PlanNames(); }
    void SelectPlan(int planIndex) override { selectedPlan = planIndex; }
    QDateTime Now() const override { return now; }
    const TRegionalSettings& Regional() const override { return regional; }
    UtilProcs::TUsage& UsageRecord() override { return usage; }
    void ShowSummary(bool) override
    {
        // Set summaryFails to make showing the summary throw, so a test can see where the error
        // ends up.
        if (summaryFails)
            throw std::runtime_error("'x' is not a valid floating point value");
        ++summaries;
    }
    void ShowSummaryPage() override { ++summaryPages; }
    void ShowErrorNotification(const QString& text) override { errors.append(text); }
    void ShowErrorBox(const QString& text) override { errorBoxes.append(text); }
    void RunGuarded(const std::function<void()>& handler) override
    {
        // Only std::exception is caught and its text recorded in errorBoxes; anything else thrown
        // goes on to the test.
        try {
            handler();
        } catch (const std::exception& e) {
            errorBoxes.append(QString::fromUtf8(e.what()));
        }
    }
};
