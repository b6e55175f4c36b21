/*
 * Maps a user ID to where its account lives, then reads, writes and deletes it there. SectionOf
 * gives the settings section that holds the portal address and plan. VaultKeyOf gives the password
 * keeper's key, and Save, Load and Delete use both for the same ID. The section keeps the ID's
 * letter case while the key is case-folded, so IDs that differ only in case get separate sections
 * but share one keeper entry.
 */
#include "Accounts.h"

#include "Passwords.h"
#include "SettingsStorage.h"
#include "ValueForms.h"

namespace {

// Gives a percent sign and the character's code in at least two upper-case hex digits; a space
// becomes "%20".
QString Escaped(QChar c)
{
    return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TAccounts::TAccounts(TSettingsStorage& storage, TPasswordKeeper& passwords)
    : m_storage(storage), m_passwords(passwords)
{}

QString TAccounts::SectionOf(const QString& userId)
{
    // This is set for IDs such as "." or "..", and then every character is escaped: ".." gives
    // "Login\%2E%2E".
    const bool onlyPoints = !userId.isEmpty() && userId.count(QLatin1Char('.')) == userId.size();
    QString part;
    for (qsizetype i = 0; i < userId.size(); ++i) {
        const QChar c = userId.at(i);
        const bool atEnd = i == 0 || i == userId.size() - 1;
        if (c == QLatin1Char('%') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f ||
            (atEnd && c.isSpace()) || onlyPoints)
            part += Escaped(c);
        else
            part += c;
    }
    return QStringLiteral("Login\\") + part;
}

QString TAccounts::VaultKeyOf(const QString& userId)
{
    return QStringLiteral("Login\\") + userId.toCaseFolded();
}

void TAccounts::Save(const QString& userId, const QString& password, const QString& portalAddress,
                     int planIndex)
{
    const QString section = SectionOf(userId);
    m_passwords.Save(section + QStringLiteral("\\Pass"), VaultKeyOf(userId), password);
    m_storage.WriteString(section + QStringLiteral("\\URL"), portalAddress);
    m_storage.WriteInteger(section + QStringLiteral("\\Plan"), planIndex);
}

TAccounts::TLoaded TAccounts::Load(const QString& userId)
{
    const QString section = SectionOf(userId);
    TLoaded loaded;
    loaded.password =
        m_passwords.Load(section + QStringLiteral("\\Pass"), VaultKeyOf(userId)).value_or(QString());
    loaded.portalAddress = m_storage.ReadString(section + QStringLiteral("\\URL"), QString());
    const std::optional<QString> plan = m_storage.ReadRaw(section + QStringLiteral("\\Plan"));
    // A missing plan reads as 0; a stored one goes through StringToInt, and its result is kept as
    // it is.
    loaded.planIndex = plan ? StringToInt(*plan) : std::optional<int>(0);
    return loaded;
}

void TAccounts::Delete(const QString& userId)
{
    // SectionOf("") is the bare "Login\" that begins every account's section, so without this
    // return the tree delete would be handed the prefix all accounts share.
    if (userId.isEmpty())
        return;
    m_storage.DeleteSectionTree(SectionOf(userId));
    m_passwords.Remove(VaultKeyOf(userId));
}
