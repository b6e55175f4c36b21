/*
 * Shows modal boxes as plain text with a single OK button, writes a page dialog nobody saw to
 * standard error as one prefixed line, and flattens recorded entries into their texts alone.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

#include <cstdio>

namespace {

void ShowBox(QWidget* parent, const QString& title, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Plain text keeps a message that looks like markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void TMessageBoxes::ShowMessage(const QString& text)
{
    ShowBox(m_parent, m_title, QMessageBox::NoIcon, text);
}

void TMessageBoxes::ShowError(const QString& text)
{
    ShowBox(m_parent, m_title, QMessageBox::Critical, text);
}

QString PageDialogLine(const QString& text)
{
    return QStringLiteral("The page said: ") + text + QLatin1Char('\n');
}

void TMessageBoxes::NotePageDialog(const QString& text)
{
    std::fputs(qPrintable(PageDialogLine(text)), stderr);
    std::fflush(stderr);
}

QStringList TRecordingMessageBoxes::Texts() const
{
    QStringList texts;
    // The error and page flags are dropped here; only the texts remain, in recording order.
    for (const TEntry& entry : m_entries)
        texts.append(entry.text);
    return texts;
}
