/*
 * Connects, disconnects and refreshes phonebook entries through an IDialer, picking entries by
 * case-insensitive name, and writes log lines stamped with the injected clock's time. Refresh
 * reloads the phonebook and keeps the caller's choice only while it still occurs in the new list's
 * comma text.
 */
#include "DialControl.h"

#include "Dialer.h"

namespace {

// The first case-insensitive match wins, so names that differ only in case resolve to the earliest
// one; -1 when nothing matches.
int EntryIndex(const QStringList& entries, const QString& choice)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].compare(choice, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// An item needs quoting when it holds a space, a control character, a comma or a double quote.
bool NeedsQuotes(const QString& item)
{
    for (const QChar c : item) {
        if (c == u' ' || c.category() == QChar::Other_Control || c == u',' || c == u'"')
            return true;
    }
    return false;
}

} // namespace

TDialControl::TDialControl(IDialer& dialer, TClock now, const TRegionalSettings& regional, TLog log)
    : m_dialer(dialer), m_now(std::move(now)), m_regional(regional), m_log(std::move(log))
{}

void TDialControl::Log(const QString& text)
{
    // Each line starts with the clock's current time formatted by the regional settings, followed
    // by ": ".
    m_log(DateTimeToStr(m_now(), m_regional) + QStringLiteral(": ") + text);
}

bool TDialControl::CanConnect(const QString& choice)
{
    return EntryIndex(m_dialer.PhonebookEntries(), choice) >= 0;
}

void TDialControl::Connect(const QString& choice)
{
    // The log lines come from the dialer's events, not from here.
    m_dialer.DialEntry(EntryIndex(m_dialer.PhonebookEntries(), choice));
}

bool TDialControl::CanDisconnect()
{
    return !m_dialer.ActiveEntryName().isEmpty();
}

void TDialControl::Disconnect()
{
    Log(QStringLiteral("Disconnecting ") + m_dialer.ActiveEntryName());
    m_dialer.HangUp();
}

TDialControl::TRefreshed TDialControl::Refresh(const QString& choice)
{
    m_dialer.RefreshPhonebook();
    const QStringList items = m_dialer.PhonebookEntries();
    return {items, ChoiceAfterRefresh(choice, items)};
}

void TDialControl::LogConnectDevice()
{
    Log(QStringLiteral("Connecting ") + m_dialer.ActiveEntryName());
}

void TDialControl::LogAuthenticated()
{
    Log(QStringLiteral("Authenticated"));
}

void TDialControl::LogConnected()
{
    Log(QStringLiteral("Connected"));
}

void TDialControl::LogDisconnected()
{
    Log(QStringLiteral("Disconnected"));
}

void TDialControl::LogDialRefused(const QString& entryName, const QString& reason)
{
    Log(QStringLiteral("Could not connect ") + entryName + QStringLiteral(": ") + reason);
}

QString CommaText(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items) {
        // Quoted items get their inner quotes doubled: {Home, Work line, 5" dish} gives Home,"Work
        // line","5"" dish".
        if (NeedsQuotes(item))
            quoted << QLatin1Char('"') + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                          QLatin1Char('"');
        else
            quoted << item;
    }
    return quoted.join(QLatin1Char(','));
}

QString ChoiceAfterRefresh(const QString& choice, const QStringList& items)
{
    // A plain substring search in the comma text: part of an entry's name keeps the choice too.
    const bool occurs = !choice.isEmpty() && CommaText(items).contains(choice, Qt::CaseSensitive);
    // An empty choice always falls back to the first entry; with no entries at all, the choice is
    // returned as it was, even when empty.
    if (!occurs && !items.isEmpty())
        return items.constFirst();
    return choice;
}
