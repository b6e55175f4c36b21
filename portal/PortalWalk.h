#pragma once

#include "Browser.h"
#include "CheckSession.h"
#include "PortalWindow.h"
#include "StepOutcome.h"

#include <memory>

// What the two portal walks share: the browser they drive, the window they report to, and a way to
// run a step's DOM program whose answer comes back only while the walk still exists.
class TPortalWalk
{
public:
    TPortalWalk(IBrowser& browser, IPortalWindow& window, TCheckSession& session)
        : m_browser(browser), m_window(window), m_session(session)
    {}
    virtual ~TPortalWalk() = default;
    TPortalWalk(const TPortalWalk&) = delete;
    TPortalWalk& operator=(const TPortalWalk&) = delete;

    // One completed page, by its own address (a frame's, for a page inside a frame).
    virtual void Step(const QString& address) = 0;

protected:
    // Runs `program` on the current top-level document; `outcome` turns its value into what the
    // step comes to, which is then applied under the window's error guard.
    void RunStep(const QString& program, std::function<TStepOutcome(const QVariant&)> outcome);
    // The walk's own reading of a page's tables (ReadPage and ReadFailed).
    virtual void ReadPage(const TStepOutcome& outcome) = 0;

    IBrowser& m_browser;
    IPortalWindow& m_window;
    TCheckSession& m_session;

private:
    void Apply(const TStepOutcome& outcome);

    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
