/*
 * Actions carry two optional handlers: an update that may change the action's state and an execute
 * that does its work. The list creates them as its children and routes each trigger through
 * Execute inside RunGuarded. It also ties buttons to their action's enabled state.
 */
#include "Actions.h"

#include <exception>
#include <QAbstractButton>

TAction::TAction(const QString& name, const QString& caption, QObject* parent) : QAction(caption, parent)
{
    setObjectName(name);
}

void TAction::Update()
{
    if (m_onUpdate)
        m_onUpdate(*this);
}

bool TAction::Execute()
{
    // Update runs first so that its handler can disable the action before the enabled test below.
    Update();
    if (!isEnabled())
        return false;
    if (m_onExecute)
        m_onExecute();
    return true;
}

TActionList::TActionList(TErrorReporter reportError, QObject* parent)
    : QObject(parent), m_reportError(std::move(reportError))
{
    setObjectName(QStringLiteral("acnList"));
}

TAction* TActionList::Add(const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new TAction(name, caption, this);
    action->setShortcut(shortcut);
    // QAction only triggers while enabled; the update handler still gets its say first.
    connect(action, &QAction::triggered, this,
            [this, action] { RunGuarded([action] { action->Execute(); }); });
    m_actions.append(action);
    return action;
}

TAction* TActionList::Find(const QString& name) const
{
    for (TAction* action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void TActionList::UpdateAll()
{
    for (TAction* action : m_actions)
        RunGuarded([action] { action->Update(); });
}

void TActionList::RunGuarded(const std::function<void()>& handler) const
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (m_reportError)
            m_reportError(QString::fromUtf8(e.what()));
    }
}

void TActionList::Bind(QAbstractButton* button, TAction* action) const
{
    // The button copies the current state once and then follows enabledChanged; its clicks go to
    // trigger, and Execute still checks the enabled state.
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, button, &QAbstractButton::setEnabled);
    connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}
