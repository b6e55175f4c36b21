#pragma once

#include "Browser.h"
#include "CheckSession.h"
#include "WalkOutcome.h"
#include "WalkRequest.h"

#include <functional>
#include <memory>

class TNewPortalFlow;
class TOldPortalFlow;

// A portal walk with no window behind it, as the helper process runs it: the very flows the window
// runs, over a browser of its own, with the window's inputs taken from the request. What the flows do
// to the window is kept, and the first outcome is reported once the step that reached it has finished.
class TDetachedWalk
{
public:
    using TDone = std::function<void(const TWalkOutcome&)>;

    TDetachedWalk(IBrowser& browser, TWalkRequest request, QString password, TDone done);
    ~TDetachedWalk();
    TDetachedWalk(const TDetachedWalk&) = delete;
    TDetachedWalk& operator=(const TDetachedWalk&) = delete;

    // Loads the portal address: the first step of every check.
    void Start();

private:
    class TWindow;

    void DocumentComplete(const QString& url);
    // Reports the outcome once, after the step under way has returned.
    void Finish();

    IBrowser& m_browser;
    std::unique_ptr<TWindow> m_window;
    TCheckSession m_session;
    std::unique_ptr<TNewPortalFlow> m_newPortal;
    std::unique_ptr<TOldPortalFlow> m_oldPortal;
    TDone m_done;
    bool m_reported = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
