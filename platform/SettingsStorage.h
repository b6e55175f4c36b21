#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TIniFile;

// The settings file as the rest of the program sees it: values addressed by backslash paths
// ("frmMain\lblAvg_Caption": section "frmMain", key "lblAvg_Caption"). Every operation sees the file
// as it is on disk now, and every change writes the whole file back at once, replacing it atomically,
// so that programs sharing the file see each other's values and a crash never leaves half a file.
// Each change reads, changes and writes the file while holding a lock on "<file>.lock", so that
// programs writing at the same time never lose each other's values. Failures are silent: a missing or
// unreadable file reads as defaults, a read-only file is never written, and a write that fails loses
// its values. The file and the folders made for it are for the user alone (0600, 0700).
class TSettingsStorage
{
public:
    explicit TSettingsStorage(QString fileName);
    ~TSettingsStorage();
    TSettingsStorage(const TSettingsStorage&) = delete;
    TSettingsStorage& operator=(const TSettingsStorage&) = delete;

    QString FileName() const { return m_fileName; }

    // Off by default: each write then reaches the disk before its rename (fdatasync). The rename alone
    // already keeps the file whole through a crash of the program; the flush adds safety against a
    // power cut on file systems that may otherwise leave an empty file, at some 0.3 to 6 ms a write.
    void SetFlushToDisk(bool flush) { m_flushToDisk = flush; }

    // Texts: UTF-8 on disk (invalid bytes read as U+FFFD), backslashes doubled and line breaks
    // written as "\n". Blanks at both ends do not survive the file.
    QString ReadString(const QString& path, const QString& defaultValue) const;
    void WriteString(const QString& path, const QString& value);
    // The text as ReadString gives it, or nullopt when the key is missing.
    std::optional<QString> ReadRaw(const QString& path) const;
    // Bytes escaped like texts but not recoded, for values such as scrambled passwords.
    QByteArray ReadBytes(const QString& path, const QByteArray& defaultValue) const;
    void WriteBytes(const QString& path, const QByteArray& value);

    // A value that is not a whole number (StringToInt) reads as the default.
    int ReadInteger(const QString& path, int defaultValue) const;
    void WriteInteger(const QString& path, int value);
    void WriteBool(const QString& path, bool value);
    void WriteColor(const QString& path, const QColor& value);
    // A date-time number of days, as the 20-digit 80-bit form.
    void WriteTime(const QString& path, double days);

    // The list in the section named by the path: "Count", then "Item0", "Item1"... A missing item reads
    // as empty; without a whole-number "Count" (or with an absurdly large one) the result is nullopt.
    std::optional<QStringList> ReadStringList(const QString& path) const;
    // Writes "Count" and the items, and deletes the item keys of an earlier, longer list.
    void WriteStringList(const QString& path, const QStringList& list);

    bool ValueExists(const QString& path) const;
    bool SectionExists(const QString& path) const;
    void DeleteSection(const QString& path);
    // The section and every section below it ("Login\abc" and "Login\abc\x", not "Login\abcd").
    void DeleteSectionTree(const QString& path);

    // Empty parts dropped, no trailing backslash: "\\a\\\b\" becomes "a\b".
    static QString NormalizePath(const QString& path);

    // Runs `work` as one change of the file: under one lock, its reads and writes see one copy of the
    // file, written back once at the end when something changed. The file's folder is made if missing.
    // An exception from `work` leaves the file as it was.
    void Batch(const std::function<void()>& work);

    // At start-up: takes group and other permissions off a file of this user's, and removes the
    // temporary files that writers killed before their rename left beside it.
    void TidyAtStart();

    // Makes the folder and any missing parents, for the user alone; true when it is there.
    static bool MakePrivateFolder(const QString& folder);

private:
    struct TCache;
    struct TBatch;

    // The file as parsed, read again only when it is no longer the file that was read.
    TIniFile& Load() const;
    // Applies `change` (returning whether it changed anything) under the lock and writes the result.
    template <typename TChange> void Change(TChange&& change);
    bool Commit();
    bool Store(const QByteArray& bytes);
    QString TargetPath() const;
    void WriteValue(const QString& path, const QByteArray& value);
    std::optional<QByteArray> ReadValue(const QString& path) const;

    QString m_fileName;
    bool m_flushToDisk = false;
    mutable std::unique_ptr<TCache> m_cache;
    TBatch* m_batch = nullptr;
};
