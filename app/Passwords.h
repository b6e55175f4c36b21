#pragma once

#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

class IPasswordVault;
class TSettingsStorage;

// Where passwords are kept: in the system keyring when one answers; the settings file's "Pass" key
// then stays empty, so the file keeps its layout. Without a keyring the password goes into the file
// scrambled with the cipher key, as the file format has always had it, and the user is told once.
class TPasswordKeeper
{
public:
    TPasswordKeeper(TSettingsStorage& storage, IPasswordVault* vault, QByteArray cipherKey,
                    std::function<void()> onStoredScrambled);

    void Save(const QString& passPath, const QString& vaultKey, const QString& password);
    // The password, or nullopt when the file has no "Pass" key at that path. A scrambled value in the
    // file wins: it was written last where no keyring answered, or brought along from another machine.
    std::optional<QString> Load(const QString& passPath, const QString& vaultKey);
    void Remove(const QString& vaultKey);

    const QByteArray& CipherKey() const { return m_cipherKey; }

private:
    TSettingsStorage& m_storage;
    IPasswordVault* m_vault;
    QByteArray m_cipherKey;
    std::function<void()> m_onStoredScrambled;
    bool m_told = false;
};
