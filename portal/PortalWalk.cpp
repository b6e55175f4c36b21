/*
 * Runs a step's DOM program and, once its answer arrives, applies the resulting TStepOutcome: a
 * window message, a navigation, or the walk's own reading of the page's tables.
 */
#include "PortalWalk.h"

void TPortalWalk::RunStep(const QString& program, std::function<TStepOutcome(const QVariant&)> outcome)
{
    // Only a weak copy goes into the callback, so an answer that arrives after the walk is
    // destroyed finds it expired and never touches `this`.
    std::weak_ptr<int> alive = m_alive;
    m_browser.RunDomProgram(program, [this, alive, outcome = std::move(outcome)](const QVariant& result) {
        if (alive.expired())
            return;
        m_window.RunGuarded([&] { Apply(outcome(result)); });
    });
}

void TPortalWalk::Apply(const TStepOutcome& outcome)
{
    switch (outcome.kind) {
    case TStepOutcome::TKind::Nothing:
        break;
    case TStepOutcome::TKind::ErrorNotification:
        m_window.ShowErrorNotification(outcome.text);
        break;
    case TStepOutcome::TKind::ErrorBox:
        m_window.ShowErrorBox(outcome.text);
        break;
    case TStepOutcome::TKind::Navigate:
        m_browser.Navigate(outcome.text);
        break;
    case TStepOutcome::TKind::ReadPage:
    case TStepOutcome::TKind::ReadFailed:
        ReadPage(outcome);
        break;
    }
}
