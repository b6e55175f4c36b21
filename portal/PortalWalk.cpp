#include "PortalWalk.h"

#include <stdexcept>

void TPortalWalk::RunStepProgram(const QString& program, std::function<void(const QVariant&)> handler)
{
    std::weak_ptr<int> alive = m_alive;
    m_browser.RunDomProgram(program, [this, alive, handler = std::move(handler)](const QVariant& result) {
        if (alive.expired())
            return;
        m_window.RunGuarded([&] { handler(result); });
    });
}

void TPortalWalk::RequireHtml(bool ran, bool html)
{
    if (!ran)
        throw std::runtime_error("The page could not be read.");
    if (!html)
        throw std::runtime_error("The page is not an HTML document.");
}
