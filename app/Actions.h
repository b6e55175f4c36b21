#pragma once

#include <functional>
#include <QAction>
#include <QList>

class QAbstractButton;

// An action of the main window. Whoever starts it (button, menu item, shortcut, timer, code), it
// first runs its update handler and then executes only when that left it enabled.
class TAction : public QAction
{
    Q_OBJECT
public:
    TAction(const QString& name, const QString& caption, QObject* parent);

    void SetCategory(const QString& category) { m_category = category; }
    QString Category() const { return m_category; }

    void SetOnUpdate(std::function<void(TAction&)> handler) { m_onUpdate = std::move(handler); }
    void SetOnExecute(std::function<void()> handler) { m_onExecute = std::move(handler); }

    // Runs the update handler, if there is one.
    void Update();
    // Update, then the execute handler when enabled. Returns whether it executed.
    bool Execute();

private:
    QString m_category;
    std::function<void(TAction&)> m_onUpdate;
    std::function<void()> m_onExecute;
};

// The window's actions, and the guard that keeps an error escaping a handler from ending the program:
// it is reported with its own text instead.
class TActionList : public QObject
{
    Q_OBJECT
public:
    using TErrorReporter = std::function<void(const QString&)>;

    TActionList(TErrorReporter reportError, QObject* parent);

    TAction* Add(const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    const QList<TAction*>& Actions() const { return m_actions; }
    TAction* Find(const QString& name) const;

    // Runs every update handler, as the toolkit does when the window is idle.
    void UpdateAll();

    // Runs a handler; an error it does not catch itself ends it and is reported.
    void RunGuarded(const std::function<void()>& handler) const;

    // A click of the button starts the action; the button is enabled while the action is.
    void Bind(QAbstractButton* button, TAction* action) const;

private:
    TErrorReporter m_reportError;
    QList<TAction*> m_actions;
};
