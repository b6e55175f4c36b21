/*
 * Saves and loads passwords through an optional keyring, with the settings file's Pass key as the
 * marker and the fallback.
 */
#include "Passwords.h"

#include "Cipher.h"
#include "PasswordVault.h"
#include "SettingsStorage.h"

TPasswordKeeper::TPasswordKeeper(TSettingsStorage& storage, IPasswordVault* vault, QByteArray cipherKey,
                                 std::function<void()> onStoredScrambled)
    : m_storage(storage), m_vault(vault), m_cipherKey(std::move(cipherKey)),
      m_onStoredScrambled(std::move(onStoredScrambled))
{}

void TPasswordKeeper::Save(const QString& passPath, const QString& vaultKey, const QString& password)
{
    if (m_vault && m_vault->Write(vaultKey, password)) {
        // An empty Pass value marks that the keyring holds the password; Load then asks the
        // keyring.
        m_storage.WriteBytes(passPath, QByteArray());
        return;
    }
    m_storage.WriteBytes(passPath, PasswordToFile(password, m_cipherKey));
    // The callback fires at most once for each keeper, and never for an empty password.
    if (!m_told && !password.isEmpty()) {
        m_told = true;
        if (m_onStoredScrambled)
            m_onStoredScrambled();
    }
}

std::optional<QString> TPasswordKeeper::Load(const QString& passPath, const QString& vaultKey)
{
    if (!m_storage.ValueExists(passPath))
        return std::nullopt;
    const QByteArray stored = m_storage.ReadBytes(passPath, QByteArray());
    if (!stored.isEmpty())
        return PasswordFromFile(stored, m_cipherKey);
    if (m_vault) {
        const TVaultRead read = m_vault->Read(vaultKey);
        if (read.answered && read.found)
            return read.password;
    }
    // A Pass key that is present but empty, with no answer from the keyring, gives an empty
    // password rather than nullopt.
    return QString();
}

void TPasswordKeeper::Remove(const QString& vaultKey)
{
    if (m_vault)
        m_vault->Remove(vaultKey);
}
