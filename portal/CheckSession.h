#pragma once

#include <functional>

// One usage check, from the Update that starts it to the outcome that ends it. A check submits the
// login form once: a portal that keeps sending the browser back to its login page (a session that
// expires at once, say) would otherwise be logged into for ever, and a real one locks the account.
class TCheckSession
{
public:
    void Begin()
    {
        m_active = true;
        m_loginSubmitted = false;
    }
    void End()
    {
        const bool wasActive = m_active;
        m_active = false;
        if (wasActive && m_onEnd)
            m_onEnd();
    }
    // Called each time a check under way ends, however it ended.
    void SetOnEnd(std::function<void()> onEnd) { m_onEnd = std::move(onEnd); }
    bool Active() const { return m_active; }

    // Whether the login form may be submitted now. A second login within one check may not (and ends
    // it); a login page reached by hand after a check has ended starts a check of its own.
    bool TakeLogin()
    {
        if (m_active && m_loginSubmitted) {
            End();
            return false;
        }
        m_active = true;
        m_loginSubmitted = true;
        return true;
    }

private:
    bool m_active = false;
    bool m_loginSubmitted = false;
    std::function<void()> m_onEnd;
};
