#include "SettingsStorage.h"

#include "IniFile.h"
#include "ValueForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

#include <cerrno>
#include <fcntl.h>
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

// Writes the new content to a file of its own in the target's folder and renames it over the target:
// readers, a kill or a full disk meet the old file or the new one, never a part of one. `mode` is the
// old file's; a new file gets the usual 0666 less the umask.
bool ReplaceFile(const QByteArray& path, const QByteArray& bytes, std::optional<mode_t> mode, bool flush)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    // First choice an unnamed file, which a process killed while writing leaves nowhere. It gets a
    // name only once it is whole, right before the rename.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if ((mode && ::fchmod(fd, *mode) != 0) || !WriteAll(fd, bytes, flush)) {
            ::close(fd);
            return false;
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QByteArray temp =
                path + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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
    QByteArray temp = path + ".XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = (!mode || ::fchmod(fd, *mode) == 0) && WriteAll(fd, bytes, flush) &&
                      ::rename(temp.constData(), path.constData()) == 0;
    ::close(fd);
    if (!done)
        ::unlink(temp.constData());
    return done;
}

} // namespace

TSettingsStorage::TSettingsStorage(QString fileName) : m_fileName(std::move(fileName)) {}

QString TSettingsStorage::NormalizePath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

TIniFile TSettingsStorage::Load(QByteArray* bytes) const
{
    QByteArray content;
    QFile file(m_fileName);
    // A FIFO or device under the file's name would block or never end: only plain files are read.
    if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly))
        content = file.readAll();
    TIniFile ini = TIniFile::Parse(content);
    if (bytes)
        *bytes = std::move(content);
    return ini;
}

template <typename TChange> void TSettingsStorage::Change(TChange&& change)
{
    QByteArray before;
    TIniFile ini = Load(&before);
    change(ini);
    const QByteArray after = ini.Serialize();
    // A value written again unchanged is already on disk: no rewrite, and the file stays as it was.
    if (after != before)
        Store(after);
}

void TSettingsStorage::Store(const QByteArray& bytes)
{
    // A settings file that is a link stays one: the file it points to is replaced, or made.
    QString target = m_fileName;
    const QFileInfo info(m_fileName);
    if (info.isSymLink()) {
        target = info.canonicalFilePath();
        if (target.isEmpty())
            target = info.symLinkTarget();
    }
    const QByteArray path = QFile::encodeName(target);
    std::optional<mode_t> mode;
    struct stat existing
    {};
    if (::stat(path.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || IsReadOnly(path, existing))
            return;
        mode = existing.st_mode & 07777;
    } else if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        return;
    }
    ReplaceFile(path, bytes, mode, m_flushToDisk);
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
    Change([&](TIniFile& ini) { ini.SetValue(split->section, split->key, Escape(value)); });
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
    const TIniFile ini = Load();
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
        ini.SetValue(section, QStringLiteral("Count"), QByteArray::number(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            ini.SetValue(section, ItemKey(int(i)), Escape(list.at(i).toUtf8()));
        // Every item key beyond the new end goes, whatever the old "Count" said.
        for (const QString& key : ini.Keys(section)) {
            if (ItemIndex(key) >= list.size())
                ini.DeleteKey(section, key);
        }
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
    Change([&](TIniFile& ini) { ini.EraseSection(section); });
}

void TSettingsStorage::DeleteSectionTree(const QString& path)
{
    const QString section = NormalizePath(path);
    if (section.isEmpty())
        return;
    const QString below = section.toCaseFolded() + u'\\';
    Change([&](TIniFile& ini) {
        ini.EraseSection(section);
        for (const QString& name : ini.Sections()) {
            if (name.toCaseFolded().startsWith(below))
                ini.EraseSection(name);
        }
    });
}
