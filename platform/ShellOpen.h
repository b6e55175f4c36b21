#pragma once

#include <QString>
#include <QStringList>

// The desktop's "open" for a web or mail address: the default browser or mail program takes it.
class IShell
{
public:
    virtual ~IShell() = default;
    // False when the desktop could not hand the target to any program.
    virtual bool Open(const QString& target) = 0;
};

// Hands the target to the desktop.
class TDesktopShell : public IShell
{
public:
    bool Open(const QString& target) override;
};

// Keeps the targets, in order, instead of opening them; answers as told.
class TRecordingShell : public IShell
{
public:
    bool Open(const QString& target) override
    {
        m_targets.append(target);
        return m_opens;
    }

    const QStringList& Targets() const { return m_targets; }
    void Clear() { m_targets.clear(); }
    // Whether the desktop is to take the targets.
    void SetOpens(bool opens) { m_opens = opens; }

private:
    QStringList m_targets;
    bool m_opens = true;
};
