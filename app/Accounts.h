#pragma once

#include <optional>
#include <QString>

class TPasswordKeeper;
class TSettingsStorage;

// Saved logins: each user ID has a section "Login\<ID>" with its password, portal address and plan.
class TAccounts
{
public:
    TAccounts(TSettingsStorage& storage, TPasswordKeeper& passwords);

    // The section of a user ID. IDs are taken as typed; only what would change the section path —
    // "%", a backslash, control characters, blanks at either end (the file trims them) and an ID made
    // of points only — is written as %XX, so such an ID can never reach another account's section.
    static QString SectionOf(const QString& userId);
    // The keyring entry of an account; IDs are compared without regard to letter case.
    static QString VaultKeyOf(const QString& userId);

    void Save(const QString& userId, const QString& password, const QString& portalAddress, int planIndex);

    struct TLoaded
    {
        QString password;
        QString portalAddress;
        // nullopt when the stored plan is not a whole number: loading stops before the plan.
        std::optional<int> planIndex;
    };
    // Reads an account; a missing value reads as empty (plan 0).
    TLoaded Load(const QString& userId);

    // Deletes the account's section and those below it, and its keyring entry. An empty ID names no
    // account and deletes nothing.
    void Delete(const QString& userId);

private:
    TSettingsStorage& m_storage;
    TPasswordKeeper& m_passwords;
};
