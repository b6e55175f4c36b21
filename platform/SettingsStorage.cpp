#include "SettingsStorage.h"

#include "IniFile.h"
#include "ValueForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More list items than any list of the program could hold: such a "Count" is damage, and taking it
// at its word would fill memory with empty items.
constexpr int MaxListCount = 100000;

struct TSplitPath
{
    QString section;
    QString key;
};

std::optional<TSplitPath> SplitPath(const QString& path)
{
    const QString normal = TSettingsStorage::NormalizePath(path);
    if (normal.isEmpty())
        return std::nullopt;
    const qsizetype last = normal.lastIndexOf(u'\\');
    if (last < 0)
        return TSplitPath{QString(), normal};
    return TSplitPath{normal.left(last), normal.mid(last + 1)};
}

QByteArray Escape(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size() + value.size() / 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r' || c == '\n') {
            out += "\\n";
            if (c == '\r' && i + 1 < value.size() && value.at(i + 1) == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A value as the file gives it back: escaped, without the blanks at its ends that a read would drop.
// Values are written so in a batch, as if each write had read the file the ones before it wrote.
QByteArray FileValue(const QByteArray& value, bool trimmed)
{
    QByteArray out = Escape(value);
    if (!trimmed)
        return out;
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && uchar(out.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && uchar(out.at(end - 1)) <= 0x20)
        --end;
    return begin == 0 && end == out.size() ? out : out.mid(begin, end - begin);
}

QByteArray Unescape(const QByteArray& value)
{
    if (!value.contains('\\'))
        return value;
    QByteArray out;
    out.reserve(value.size() + value.size() / 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        const char next = i + 1 < value.size() ? value.at(i + 1) : '\0';
        if (c == '\\' && next == '\\') {
            out += '\\';
            ++i;
        } else if (c == '\\' && next == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// "Item" followed by decimal digits: the index, saturating at the int maximum; -1 for other keys.
int ItemIndex(const QString& key)
{
    if (key.size() < 5 || !key.startsWith(QLatin1String("Item"), Qt::CaseInsensitive))
        return -1;
    qint64 index = 0;
    for (qsizetype i = 4; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        index = std::min<qint64>(index * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return int(index);
}

QString ItemKey(int index)
{
    return QStringLiteral("Item") + QString::number(index);
}

// The Windows idea of a read-only file, on Linux: no write bit in its mode. The mode bits count and
// not only access(), which lets root write anything, and a rename would replace the file whatever
// its permissions say.
bool IsReadOnly(const QByteArray& path, const struct stat& info)
{
    return (info.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0;
}

bool WriteAll(int fd, const QByteArray& bytes, bool flush)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return !flush || ::fdatasync(fd) == 0;
}

// Beside the file: "<file>.tmp-<letters and digits>". A name of this form is never the user's own.
const QByteArray TempInfix = QByteArrayLiteral(".tmp-");

bool IsTempName(const QByteArray& name, const QByteArray& fileName)
{
    if (!name.startsWith(fileName + TempInfix))
        return false;
    const QByteArray suffix = name.mid(fileName.size() + TempInfix.size());
    return !suffix.isEmpty() && suffix.size() <= 16 &&
           std::all_of(suffix.begin(), suffix.end(), [](char c) { return std::isalnum(uchar(c)); });
}

// An exclusive lock on "<file>.lock" for as long as it lives. A holder that does not let go within
// seconds is stuck or stopped; going on without the lock then is better than hanging.
class TFileLock
{
public:
    explicit TFileLock(const QString& fileName)
    {
        const QByteArray path = QFile::encodeName(fileName) + ".lock";
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        for (int wait = 0; wait < 1000; ++wait) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            ::usleep(10000);
        }
    }
    ~TFileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets go of the lock
    }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Writes the new content to a file of its own in the target's folder and renames it over the target:
// readers, a kill or a full disk meet the old file or the new one, never a part of one. `mode` is the
// old file's; a new file is for the user alone.
bool ReplaceFile(const QByteArray& path, const QByteArray& bytes, std::optional<mode_t> mode, bool flush)
{
    const mode_t newMode = mode.value_or(0600);
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    // First choice an unnamed file, which a process killed while writing leaves nowhere. It gets a
    // name only once it is whole, right before the rename.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (::fchmod(fd, newMode) != 0 || !WriteAll(fd, bytes, flush)) {
            ::close(fd);
            return false;
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QByteArray temp =
                path + TempInfix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) == 0) {
                const bool renamed = ::rename(temp.constData(), path.constData()) == 0;
                if (!renamed)
                    ::unlink(temp.constData());
                ::close(fd);
                return renamed;
            }
            if (errno != EEXIST)
                break;
        }
        ::close(fd);
    }
    // File systems without unnamed files, or no /proc: a named temporary file.
    QByteArray temp = path + TempInfix + "XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = ::fchmod(fd, newMode) == 0 && WriteAll(fd, bytes, flush) &&
                      ::rename(temp.constData(), path.constData()) == 0;
    ::close(fd);
    if (!done)
        ::unlink(temp.constData());
    return done;
}

} // namespace

// The parsed file and what identifies the file it came from. The file stays open so that its inode
// cannot go to another file while it is compared against.
struct TSettingsStorage::TCache
{
    TCache() = default;
    TCache(const TCache&) = delete;
    TCache& operator=(const TCache&) = delete;
    ~TCache()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Whether `info`, the file's state now, is the file that was read; a file that is missing or no
    // plain file is the same as any other such.
    bool Matches(bool regular, const struct stat& info) const
    {
        if (!regular || fd < 0)
            return !regular && fd < 0;
        return info.st_dev == read.st_dev && info.st_ino == read.st_ino && info.st_size == read.st_size &&
               SameTime(info.st_mtim, read.st_mtim) && SameTime(info.st_ctim, read.st_ctim);
    }

    int fd = -1;
    struct stat read
    {};
    TIniFile ini;
};

struct TSettingsStorage::TBatch
{
    bool changed = false;
};

TSettingsStorage::TSettingsStorage(QString fileName) : m_fileName(std::move(fileName)) {}

TSettingsStorage::~TSettingsStorage() = default;

QString TSettingsStorage::NormalizePath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

bool TSettingsStorage::MakePrivateFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent == clean || !MakePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

TIniFile& TSettingsStorage::Load() const
{
    const QByteArray path = QFile::encodeName(m_fileName);
    struct stat info
    {};
    // A FIFO or device under the file's name would block or never end: only plain files are read.
    const bool regular = ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
    if (m_cache && m_cache->Matches(regular, info))
        return m_cache->ini;
    auto fresh = std::make_unique<TCache>();
    QByteArray content;
    if (regular) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        QFile file;
        if (fd >= 0 && ::fstat(fd, &fresh->read) == 0 && S_ISREG(fresh->read.st_mode) &&
            file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            content = file.readAll();
            fresh->fd = fd;
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    fresh->ini = TIniFile::Parse(content);
    m_cache = std::move(fresh);
    return m_cache->ini;
}

template <typename TChange> void TSettingsStorage::Change(TChange&& change)
{
    if (m_batch) {
        if (change(Load()))
            m_batch->changed = true;
        return;
    }
    // Without a folder there is no file and nothing to lock yet; it is made only for a real change.
    const bool folderThere = QFileInfo(QFileInfo(m_fileName).absolutePath()).isDir();
    std::optional<TFileLock> lock;
    if (folderThere)
        lock.emplace(m_fileName);
    if (!change(Load()))
        return;
    if (!folderThere) {
        m_cache.reset();
        if (!MakePrivateFolder(QFileInfo(m_fileName).absolutePath()))
            return;
        lock.emplace(m_fileName);
        change(Load());
    }
    Commit();
}

void TSettingsStorage::Batch(const std::function<void()>& work)
{
    if (m_batch) {
        work();
        return;
    }
    MakePrivateFolder(QFileInfo(m_fileName).absolutePath());
    const TFileLock lock(m_fileName);
    TBatch batch;
    m_batch = &batch;
    try {
        work();
    } catch (...) {
        m_batch = nullptr;
        m_cache.reset(); // the changes made so far are dropped
        throw;
    }
    m_batch = nullptr;
    if (batch.changed)
        Commit();
}

// Writes the changed copy; afterwards the copy is what the file holds, or is read again.
bool TSettingsStorage::Commit()
{
    const QByteArray bytes = m_cache->ini.Serialize();
    m_cache.reset();
    if (!Store(bytes))
        return false;
    // Parsed from the bytes written, so that reads give what a reader of the file gets. Still under
    // the lock: the file on disk is the one just written.
    auto fresh = std::make_unique<TCache>();
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;
    if (::fstat(fd, &fresh->read) != 0) {
        ::close(fd);
        return true;
    }
    fresh->fd = fd;
    fresh->ini = TIniFile::Parse(bytes);
    m_cache = std::move(fresh);
    return true;
}

QString TSettingsStorage::TargetPath() const
{
    // A settings file that is a link stays one: the file it points to is replaced, or made.
    const QFileInfo info(m_fileName);
    if (!info.isSymLink())
        return m_fileName;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

bool TSettingsStorage::Store(const QByteArray& bytes)
{
    const QString target = TargetPath();
    const QByteArray path = QFile::encodeName(target);
    std::optional<mode_t> mode;
    struct stat existing
    {};
    if (::stat(path.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || IsReadOnly(path, existing))
            return false;
        mode = existing.st_mode & 07777;
    } else if (!MakePrivateFolder(QFileInfo(target).absolutePath())) {
        return false;
    }
    return ReplaceFile(path, bytes, mode, m_flushToDisk);
}

void TSettingsStorage::TidyAtStart()
{
    const QString target = TargetPath();
    const QByteArray path = QFile::encodeName(target);
    struct stat info
    {};
    if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(path.constData(), info.st_mode & 07700);

    // Writers keep the lock from making their temporary file to its rename: under the lock every
    // temporary file there is is a left-over.
    if (!QFileInfo(QFileInfo(m_fileName).absolutePath()).isDir())
        return;
    const TFileLock lock(m_fileName);
    if (!lock.Held())
        return;
    const QFileInfo targetInfo(target);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    const QByteArray fileName = QFile::encodeName(targetInfo.fileName());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat found
        {};
        if (IsTempName(name, fileName) &&
            ::fstatat(::dirfd(dir), entry->d_name, &found, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(found.st_mode) && found.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::optional<QByteArray> TSettingsStorage::ReadValue(const QString& path) const
{
    const std::optional<TSplitPath> split = SplitPath(path);
    if (!split)
        return std::nullopt;
    const std::optional<QByteArray> value = Load().Value(split->section, split->key);
    if (!value)
        return std::nullopt;
    return Unescape(*value);
}

void TSettingsStorage::WriteValue(const QString& path, const QByteArray& value)
{
    const std::optional<TSplitPath> split = SplitPath(path);
    if (!split)
        return;
    Change(
        [&](TIniFile& ini) { return ini.SetValue(split->section, split->key, FileValue(value, m_batch)); });
}

QString TSettingsStorage::ReadString(const QString& path, const QString& defaultValue) const
{
    return ReadRaw(path).value_or(defaultValue);
}

void TSettingsStorage::WriteString(const QString& path, const QString& value)
{
    WriteValue(path, value.toUtf8());
}

std::optional<QString> TSettingsStorage::ReadRaw(const QString& path) const
{
    const std::optional<QByteArray> value = ReadValue(path);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

QByteArray TSettingsStorage::ReadBytes(const QString& path, const QByteArray& defaultValue) const
{
    return ReadValue(path).value_or(defaultValue);
}

void TSettingsStorage::WriteBytes(const QString& path, const QByteArray& value)
{
    WriteValue(path, value);
}

int TSettingsStorage::ReadInteger(const QString& path, int defaultValue) const
{
    const std::optional<QString> value = ReadRaw(path);
    if (!value)
        return defaultValue;
    return StringToInt(*value).value_or(defaultValue);
}

void TSettingsStorage::WriteInteger(const QString& path, int value)
{
    WriteValue(path, QByteArray::number(value));
}

void TSettingsStorage::WriteBool(const QString& path, bool value)
{
    WriteValue(path, value ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE"));
}

void TSettingsStorage::WriteColor(const QString& path, const QColor& value)
{
    WriteValue(path, ColorToString(value).toLatin1());
}

void TSettingsStorage::WriteTime(const QString& path, double days)
{
    WriteValue(path, EncodeExtended80(days).toLatin1());
}

std::optional<QStringList> TSettingsStorage::ReadStringList(const QString& path) const
{
    const QString section = NormalizePath(path);
    if (section.isEmpty())
        return std::nullopt;
    const TIniFile& ini = Load();
    const std::optional<QByteArray> countText = ini.Value(section, QStringLiteral("Count"));
    if (!countText)
        return std::nullopt;
    const std::optional<int> count = StringToInt(QString::fromUtf8(Unescape(*countText)));
    if (!count || *count > MaxListCount)
        return std::nullopt;
    QStringList list;
    for (int i = 0; i < *count; ++i)
        list.append(QString::fromUtf8(Unescape(ini.Value(section, ItemKey(i)).value_or(QByteArray()))));
    return list;
}

void TSettingsStorage::WriteStringList(const QString& path, const QStringList& list)
{
    const QString section = NormalizePath(path);
    if (section.isEmpty())
        return;
    Change([&](TIniFile& ini) {
        bool changed = ini.SetValue(section, QStringLiteral("Count"), QByteArray::number(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            changed |= ini.SetValue(section, ItemKey(int(i)), FileValue(list.at(i).toUtf8(), m_batch));
        // Every item key beyond the new end goes, whatever the old "Count" said.
        for (const QString& key : ini.Keys(section)) {
            if (ItemIndex(key) >= list.size())
                changed |= ini.DeleteKey(section, key);
        }
        return changed;
    });
}

bool TSettingsStorage::ValueExists(const QString& path) const
{
    return ReadValue(path).has_value();
}

bool TSettingsStorage::SectionExists(const QString& path) const
{
    const QString section = NormalizePath(path);
    return !section.isEmpty() && Load().HasSection(section);
}

void TSettingsStorage::DeleteSection(const QString& path)
{
    const QString section = NormalizePath(path);
    if (section.isEmpty())
        return;
    Change([&](TIniFile& ini) { return ini.EraseSection(section); });
}

void TSettingsStorage::DeleteSectionTree(const QString& path)
{
    const QString section = NormalizePath(path);
    if (section.isEmpty())
        return;
    const QString below = section.toCaseFolded() + u'\\';
    Change([&](TIniFile& ini) {
        bool changed = ini.EraseSection(section);
        for (const QString& name : ini.Sections()) {
            if (name.toCaseFolded().startsWith(below))
                changed |= ini.EraseSection(name);
        }
        return changed;
    });
}
