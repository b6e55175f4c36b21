/*
 * Builds the History page on its first showing and refills it at every showing from the view and
 * store callbacks. Refresh takes a snapshot of the view and of the account's records, then
 * rebuilds the month list and the past-months table. ShowMonth then redraws the chart, the
 * forecast and the plan text for the chosen month. ShowMonth reads only m_shown and m_records, so
 * it must follow a Refresh.
 */
#include "HistoryPage.h"

#include "Forecast.h"
#include "UtilProcs.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMap>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// The day of the month with its time of day, so that checks of one day stand apart.
double DayOfMonth(const QDateTime& local)
{
    // Day 1 at 00:00 gives 0 and the 15th at 12:00 gives 14.5, so x runs from 0 to the month's day
    // count.
    return local.date().day() - 1 + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QString MonthOf(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

THistoryPage::THistoryPage(std::function<THistoryStore&()> store, std::function<THistoryView()> view,
                           QWidget* parent)
    : QWidget(parent), m_store(std::move(store)), m_view(std::move(view))
{}

void THistoryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Widgets are made once; each later showing only rereads the history.
    if (!m_built)
        Build();
    Refresh();
}

void THistoryPage::Build()
{
    m_built = true;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Month:"), this));
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("cmboHistoryMonth"));
    top->addWidget(m_month);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lblHistoryProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    top->addWidget(m_problem, 1);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    m_chartView = new QChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("chvHistory"));
    m_chartView->setRenderHint(QPainter::Antialiasing);

    m_forecast = new QLabel(this);
    m_forecast->setObjectName(QStringLiteral("lblForecast"));
    m_forecast->setWordWrap(true);
    m_plans = new QLabel(this);
    m_plans->setObjectName(QStringLiteral("lblCheapestPlans"));
    m_plans->setWordWrap(true);
    m_plans->setTextFormat(Qt::PlainText);
    m_months = new QTableWidget(0, 5, this);
    m_months->setObjectName(QStringLiteral("tblHistoryMonths"));
    m_months->setHorizontalHeaderLabels({QStringLiteral("Month"), QStringLiteral("Total GB"),
                                         QStringLiteral("Charged GB"), QStringLiteral("Plan"),
                                         QStringLiteral("Bill with tax")});
    m_months->verticalHeader()->hide();
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_months->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* side = new QVBoxLayout;
    side->addWidget(m_forecast);
    side->addWidget(m_plans);
    side->addWidget(m_months, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_chartView, 3);
    body->addLayout(side, 2);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addLayout(top);
    page->addLayout(body, 1);

    // Only a user's choice of month redraws here; Refresh fills the box with its signals blocked
    // and calls ShowMonth itself.
    connect(m_month, &QComboBox::currentIndexChanged, this, [this] { ShowMonth(); });
}

void THistoryPage::Refresh()
{
    // Before Build the widget pointers are still null, so there is nothing to fill.
    if (!m_built)
        return;
    m_shown = m_view();
    THistoryStore& store = m_store();
    m_records = store.Records(m_shown.userId);
    // The store's error text shows beside the month box.
    m_problem->setText(store.Error());

    // Months newest first; the current one even before its first check.
    QStringList months{MonthOf(m_shown.now.date())};
    // Records are walked backwards, so with the list oldest first the months come newest first.
    // The current month leads even when it has no record.
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (!months.contains(it->month))
            months.append(it->month);
    }
    const QString kept = m_month->currentText();
    const QSignalBlocker quiet(m_month);
    m_month->clear();
    m_month->addItems(months);
    // The month chosen before stays chosen when it is still listed; otherwise indexOf gives -1 and
    // the newest month is taken.
    m_month->setCurrentIndex(std::max(0, int(months.indexOf(kept))));

    // The past months, each with its last check's figures.
    QMap<QString, THistoryRecord> finals;
    // Later records overwrite earlier ones, so each month keeps its last check. The first listed
    // month, the current one, is left out of the table.
    for (const THistoryRecord& record : m_records)
        finals[record.month] = record;
    finals.remove(months.first());
    const QList<THistoryRecord> past = finals.values(); // oldest first
    m_months->setRowCount(int(past.size()));
    for (int row = 0; row < past.size(); ++row) {
        // QMap keeps months in key order, so rows are filled from the end to put the newest month
        // on top.
        const THistoryRecord& r = past[past.size() - 1 - row]; // newest on top
        const QStringList cells{
            r.month, FloatToStrFixed(r.totalGB, 2, m_shown.regional),
            FloatToStrFixed(r.chargedGB, 2, m_shown.regional), UtilProcs::PlanNames().value(r.plan),
            Forecast::Money(UtilProcs::BillAmount(r.plan, r.totalGB) * Forecast::TaxFactor,
                            m_shown.regional)};
        for (int column = 0; column < cells.size(); ++column)
            m_months->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    ShowMonth();
}

void THistoryPage::ShowMonth()
{
    const QString month = m_month->currentText();
    const QDate today = m_shown.now.date();
    const bool current = month == MonthOf(today);
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    // A month text that does not parse falls back to a 30-day axis.
    const int days = first.isValid() ? first.daysInMonth() : 30;

    QList<THistoryRecord> checks;
    for (const THistoryRecord& record : m_records) {
        if (record.month == month)
            checks.append(record);
    }
    // The current month, or a month with no checks, uses the window's plan; a past month uses the
    // plan of its last check.
    const int plan = checks.isEmpty() || current ? m_shown.planIndex : checks.last().plan;
    const int quotaMB = UtilProcs::PlanQuotaMB(plan);
    // A plan with no quota gives 0 GB, which leaves out the quota and even-pace lines.
    const double quotaGB = quotaMB > 0 ? quotaMB / 1024.0 : 0;

    QChart* chart = m_chartView->chart();
    // The chart is rebuilt from scratch at every call, so the old series and axes are removed
    // first.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* used = new QLineSeries;
    used->setName(QStringLiteral("Used"));
    used->append(0, 0);
    // The top starts at 1 GB, so an empty month still gets a 1.1 GB scale.
    double top = 1;
    for (const THistoryRecord& check : checks) {
        // A check of an earlier month shows at the month's end: its figures are final.
        const double x = current ? DayOfMonth(check.checkedAt.toLocalTime()) : days;
        used->append(x, check.totalGB);
        top = std::max(top, check.totalGB);
    }
    chart->addSeries(used);
    if (quotaGB > 0) {
        auto* quota = new QLineSeries;
        quota->setName(QStringLiteral("Quota"));
        quota->append(0, quotaGB);
        quota->append(days, quotaGB);
        auto* pace = new QLineSeries;
        pace->setName(QStringLiteral("Even pace"));
        pace->append(0, 0);
        pace->append(days, quotaGB);
        chart->addSeries(quota);
        chart->addSeries(pace);
        top = std::max(top, quotaGB);
    }

    m_forecast->clear();
    m_plans->clear();
    if (!checks.isEmpty()) {
        const THistoryRecord& last = checks.last();
        const std::optional<Forecast::TForecast> forecast =
            current ? Forecast::MonthEnd(last.totalGB, today, 0, plan) : std::nullopt;
        if (forecast) {
            auto* ahead = new QLineSeries;
            ahead->setName(QStringLiteral("Forecast"));
            ahead->append(DayOfMonth(last.checkedAt.toLocalTime()), last.totalGB);
            ahead->append(days, forecast->totalGB);
            chart->addSeries(ahead);
            top = std::max(top, forecast->totalGB);
            m_forecast->setText(Forecast::Sentence(*forecast, today, m_shown.regional));
        }
        const Forecast::TPlanComparison plans =
            Forecast::ComparePlans(forecast ? forecast->totalGB : last.totalGB, plan);
        if (!plans.items.isEmpty()) {
            QStringList lines{QStringLiteral("Cheapest for %1 GB:")
                                  .arg(FloatToStrFixed(plans.volumeGB, 2, m_shown.regional))};
            // At most three cheapest plans are listed, followed by the saving against the chosen
            // plan when that saving is positive.
            for (qsizetype i = 0; i < std::min<qsizetype>(3, plans.items.size()); ++i) {
                lines << QStringLiteral("%1: Rs %2")
                             .arg(plans.items[i].name,
                                  Forecast::Money(plans.items[i].billInclTax, m_shown.regional));
            }
            if (plans.saving > 0)
                lines << QStringLiteral("Saving against %1: Rs %2")
                             .arg(UtilProcs::PlanNames().value(plan),
                                  Forecast::Money(plans.saving, m_shown.regional));
            m_plans->setText(lines.join(QLatin1Char('\n')));
        }
    }

    auto* dayAxis = new QValueAxis;
    dayAxis->setRange(0, days);
    dayAxis->setLabelFormat(QStringLiteral("%d"));
    dayAxis->setTitleText(QStringLiteral("Day"));
    auto* volumeAxis = new QValueAxis;
    // Ten percent of headroom above the highest point: a 40 GB quota gives a 44 GB axis.
    volumeAxis->setRange(0, top * 1.1);
    volumeAxis->setTitleText(QStringLiteral("GB"));
    chart->addAxis(dayAxis, Qt::AlignBottom);
    chart->addAxis(volumeAxis, Qt::AlignLeft);
    // Every series, the forecast included, is attached to both new axes, which are added after the
    // series.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(dayAxis);
        series->attachAxis(volumeAxis);
    }
}
