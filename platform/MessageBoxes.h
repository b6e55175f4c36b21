#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Modal message boxes of the program, behind one seam so that tests and the headless check can
// record them instead of waiting for a click.
class IMessageBoxes
{
public:
    virtual ~IMessageBoxes() = default;
    // A plain message with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The standard error box for an error that a handler did not catch itself.
    virtual void ShowError(const QString& text) = 0;
    // What a page's own dialog said when nobody could see it and it was answered at once.
    virtual void NotePageDialog(const QString& text) = 0;
};

// How a page's unseen dialog is told on standard error, a line of its own.
QString PageDialogLine(const QString& text);

// The real boxes. Texts are always shown as plain text.
class TMessageBoxes : public IMessageBoxes
{
public:
    TMessageBoxes(QWidget* parent, const QString& title) : m_parent(parent), m_title(title) {}
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    // On standard error: there is no window to show it in.
    void NotePageDialog(const QString& text) override;

private:
    QWidget* m_parent;
    QString m_title;
};

// Keeps the texts of the boxes that would have been shown, in order.
class TRecordingMessageBoxes : public IMessageBoxes
{
public:
    struct TEntry
    {
        bool error;
        QString text;
        bool page = false; // a page's dialog, answered unseen
    };
    void ShowMessage(const QString& text) override { m_entries.append({false, text}); }
    void ShowError(const QString& text) override { m_entries.append({true, text}); }
    void NotePageDialog(const QString& text) override { m_entries.append({false, text, true}); }

    const QList<TEntry>& Entries() const { return m_entries; }
    QStringList Texts() const;
    void Clear() { m_entries.clear(); }

private:
    QList<TEntry> m_entries;
};
