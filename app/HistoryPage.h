#pragma once

#include "HistoryStore.h"
#include "RegionalSettings.h"

#include <functional>
#include <QWidget>

class QChartView;
class QComboBox;
class QLabel;
class QTableWidget;
class QVBoxLayout;

// What the History page shows it for, read from the window each time the page is shown.
struct THistoryView
{
    QString userId;
    int planIndex = -1;
    QDateTime now;
    TRegionalSettings regional;
};

// The History page: the month's used volume by day against the quota and an even pace, the forecast
// to the month's end, the cheapest plans for that volume, and the past months. Its contents (the
// chart above all) are made when the page is first shown, so that a program that stays in the tray
// never pays for them.
class THistoryPage : public QWidget
{
    Q_OBJECT
public:
    THistoryPage(std::function<THistoryStore&()> store, std::function<THistoryView()> view,
                 QWidget* parent = nullptr);

    // Reads the history again; does nothing before the page was first shown.
    void Refresh();
    bool Built() const { return m_built; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void ShowMonth();

    std::function<THistoryStore&()> m_store;
    std::function<THistoryView()> m_view;
    bool m_built = false;
    THistoryView m_shown;
    QList<THistoryRecord> m_records;

    QComboBox* m_month = nullptr;
    QLabel* m_problem = nullptr;
    QChartView* m_chartView = nullptr;
    QLabel* m_forecast = nullptr;
    QLabel* m_plans = nullptr;
    QTableWidget* m_months = nullptr;
};
