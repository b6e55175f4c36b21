/*
 * Runs one portal check without a visible window. A private window object answers the flows'
 * questions from the request and records what they show into a TWalkOutcome. Each completed
 * document is routed to the new- or old-portal flow, and both flows share one session. The first
 * ending a flow reaches (a summary, a notification or an error box) fixes the outcome. Finish then
 * hands that outcome to the done callback from the event loop.
 */
#include "DetachedWalk.h"

#include "NewPortalFlow.h"
#include "OldPortalFlow.h"
#include "PageDispatch.h"
#include "PortalAddresses.h"

#include <QTimer>

// The window as the request gives it; what the flows do to it becomes the outcome.
class TDetachedWalk::TWindow : public IPortalWindow
{
public:
    TWindow(TWalkRequest request, QString password, std::function<void()> ended)
        : m_request(std::move(request)), m_password(std::move(password)), m_ended(std::move(ended))
    {
        // Starts the record from the request's usage, so whatever the reading writes through
        // UsageRecord lands on top of it.
        m_outcome.usage = m_request.usage;
    }

    const TWalkOutcome& Outcome() const { return m_outcome; }
    bool Ended() const { return m_isEnded; }
    void SetPortal(TWalkOutcome::TPortal portal) { m_outcome.portal = portal; }

    QString UserId() const override { return m_request.userId; }
    QString Password() const override { return m_password; }
    QString PortalAddress() const override { return m_request.portalAddress; }
    int MonthIndex() const override { return m_request.monthIndex; }
    QDate MonthDate(int index) const override
    {
        // Counts back from the request's month: with monthIndex 2, item 0 is monthDate plus two
        // months and item 2 is monthDate itself.
        return m_request.monthDate.addMonths(m_request.monthIndex - index);
    }
    bool AutoDetectPlan() const override { return m_request.autoDetectPlan; }
    QStringList PlanItems() const override { return UtilProcs::PlanNames(); }
    void SelectPlan(int planIndex) override { m_outcome.detectedPlan = planIndex; }
    QDateTime Now() const override { return m_request.now; }
    const TRegionalSettings& Regional() const override { return m_request.regional; }
    UtilProcs::TUsage& UsageRecord() override { return m_outcome.usage; }
    void ShowSummary(bool) override { End(TWalkOutcome::TKind::Summary, QString()); }
    void ShowSummaryPage() override
    {
        // Only a summary outcome gets the page flag, so ShowSummary must come first; after an
        // error ending this call changes nothing.
        if (m_outcome.kind == TWalkOutcome::TKind::Summary)
            m_outcome.summaryPage = true;
    }
    void ShowErrorNotification(const QString& text) override
    {
        End(TWalkOutcome::TKind::ErrorNotification, text);
    }
    void ShowErrorBox(const QString& text) override { End(TWalkOutcome::TKind::ErrorBox, text); }
    void RunGuarded(const std::function<void()>& handler) override
    {
        // A std::exception thrown by a step ends the check with its message in an error box; other
        // exceptions are not caught here.
        try {
            handler();
        } catch (const std::exception& e) {
            ShowErrorBox(QString::fromUtf8(e.what()));
        }
    }

private:
    // The first end counts: a check ends once.
    void End(TWalkOutcome::TKind kind, const QString& text)
    {
        if (m_isEnded)
            return;
        m_isEnded = true;
        m_outcome.kind = kind;
        m_outcome.text = text;
        // Calls Finish, which only schedules the report, so the caller keeps running after this
        // returns.
        m_ended();
    }

    TWalkRequest m_request;
    QString m_password;
    std::function<void()> m_ended;
    TWalkOutcome m_outcome;
    bool m_isEnded = false;
};

TDetachedWalk::TDetachedWalk(IBrowser& browser, TWalkRequest request, QString password, TDone done)
    : m_browser(browser), m_done(std::move(done))
{
    // Copied before the request is moved into the window below.
    const QString root = request.newPortalRoot;
    m_window = std::make_unique<TWindow>(std::move(request), std::move(password), [this] { Finish(); });
    m_newPortal = std::make_unique<TNewPortalFlow>(m_browser, *m_window, m_session, root);
    m_oldPortal = std::make_unique<TOldPortalFlow>(m_browser, *m_window, m_session);
    // The browser, not the walk, is the connection's context, so the weak pointer is what stops a
    // signal arriving after the walk is destroyed.
    QObject::connect(&m_browser, &IBrowser::DocumentComplete, &m_browser,
                     [this, alive = std::weak_ptr<int>(m_alive)](const QString& url) {
                         if (!alive.expired())
                             DocumentComplete(url);
                     });
    QObject::connect(&m_browser, &IBrowser::NavigateError, &m_browser,
                     [this, alive = std::weak_ptr<int>(m_alive)] {
                         if (!alive.expired())
                             m_window->ShowErrorNotification(ConnectionErrorText);
                     });
}

TDetachedWalk::~TDetachedWalk() = default;

void TDetachedWalk::Start()
{
    m_session.Begin();
    m_browser.Navigate(m_window->PortalAddress());
}

void TDetachedWalk::DocumentComplete(const QString& url)
{
    // Pages that complete after the outcome is fixed are ignored.
    if (m_window->Ended())
        return;
    m_window->RunGuarded([&] {
        switch (RoutePage(url, PortalAddresses::NewPortalLabel)) {
        case TPageRoute::ConnectionError:
            m_window->ShowErrorNotification(ConnectionErrorText);
            break;
        case TPageRoute::NewPortal:
            m_window->SetPortal(TWalkOutcome::TPortal::New);
            m_newPortal->Step(url);
            break;
        case TPageRoute::OldPortal:
            m_window->SetPortal(TWalkOutcome::TPortal::Old);
            m_oldPortal->Step(url);
            break;
        }
    });
}

void TDetachedWalk::Finish()
{
    // The step that ended the check may still have its say (the Summary page comes after the summary).
    QTimer::singleShot(0, &m_browser, [this, alive = std::weak_ptr<int>(m_alive)] {
        // End already runs once; m_reported also keeps the callback to a single call.
        if (alive.expired() || m_reported)
            return;
        m_reported = true;
        m_done(m_window->Outcome());
    });
}
