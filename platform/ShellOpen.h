#pragma once

#include <QString>
#include <QStringList>

// The desktop's "open" for a web or mail address: the default browser or mail program takes it.
class IShell
{
public:
    virtual ~IShell() = default;
    virtual void Open(const QString& target) = 0;
};

// Hands the target to the desktop. Nobody hears whether anything opened: a target that no program
// takes is simply not opened.
class TDesktopShell : public IShell
{
public:
    void Open(const QString& target) override;
};

// Keeps the targets, in order, instead of opening them.
class TRecordingShell : public IShell
{
public:
    void Open(const QString& target) override { m_targets.append(target); }

    const QStringList& Targets() const { return m_targets; }
    void Clear() { m_targets.clear(); }

private:
    QStringList m_targets;
};
