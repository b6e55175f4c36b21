/*
 * Keeps an INI file as slices of its own bytes. Parse walks the source line by line and builds
 * sections and entries whose names and values point into m_source; each section and key is indexed
 * by a case-blind TName hash. Lookups and edits trim the caller's names to UTF-8 and go through
 * those indexes. Deletes only mark an entry or section dead and drop it from its index, so stored
 * positions stay valid. Serialize writes the live parts back with CR LF line ends. TName equality
 * and hashing share one folding rule: ASCII letters are lowered byte by byte, and anything else is
 * case-folded through QString.
 */
#include "IniFile.h"

namespace {

bool IsBlankByte(char c)
{
    // Every byte up to and including space counts as blank, which takes in tab, CR, LF and every
    // other control byte.
    return static_cast<unsigned char>(c) <= 0x20;
}

// A piece of the file without a copy of its bytes; the TIniFile keeps the file alive.
QByteArray TrimmedSlice(const char* begin, const char* end)
{
    while (begin < end && IsBlankByte(*begin))
        ++begin;
    while (end > begin && IsBlankByte(end[-1]))
        --end;
    return QByteArray::fromRawData(begin, end - begin);
}

QByteArray TrimmedName(const QString& name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    // This trims the same range of UTF-16 units that IsBlankByte trims as bytes, so a lookup name
    // matches the name the parser stored.
    while (begin < end && name.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && name.at(end - 1).unicode() <= 0x20)
        --end;
    return QStringView(name).mid(begin, end - begin).toUtf8();
}

bool IsAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

char16_t AsciiLower(char c)
{
    // Only A-Z are lowered. Every other byte is widened as unsigned, so high bytes compare by
    // their byte value.
    return char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : static_cast<unsigned char>(c));
}

QString Folded(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toCaseFolded();
}

} // namespace

bool operator==(const TIniFile::TName& a, const TIniFile::TName& b)
{
    if (IsAscii(a.bytes) && IsAscii(b.bytes)) {
        // On this path lengths must match, because lowering ASCII letters never changes a name's
        // length.
        if (a.bytes.size() != b.bytes.size())
            return false;
        for (qsizetype i = 0; i < a.bytes.size(); ++i) {
            if (AsciiLower(a.bytes.at(i)) != AsciiLower(b.bytes.at(i)))
                return false;
        }
        return true;
    }
    // This is reached when either side holds a byte of 0x80 or more. Both sides are then decoded
    // as UTF-8 and fully case-folded, so an ASCII name can still equal a non-ASCII one.
    return Folded(a.bytes) == Folded(b.bytes);
}

size_t qHash(const TIniFile::TName& name, size_t seed)
{
    // Over the UTF-16 units of the folded name, so that an ASCII name and a non-ASCII one that folds
    // to it (the Kelvin sign to "k") hash alike.
    size_t hash = 1469598103934665603ull ^ seed;
    // Each unit is xored into the hash, and the hash is then multiplied by a fixed constant.
    const auto add = [&hash](char16_t unit) { hash = (hash ^ unit) * 1099511628211ull; };
    if (IsAscii(name.bytes)) {
        for (const char c : name.bytes)
            add(AsciiLower(c));
    } else {
        for (const QChar c : Folded(name.bytes))
            add(c.unicode());
    }
    return hash;
}

TIniFile TIniFile::Parse(const QByteArray& bytes)
{
    TIniFile ini;
    // Every slice made below points into m_source, and the returned object keeps m_source.
    ini.m_source = bytes;
    TSection* current = nullptr;
    const char* p = ini.m_source.constData();
    const char* const end = p + ini.m_source.size();
    // Editors that save "UTF-8 with BOM" put one before the first section.
    if (ini.m_source.startsWith("\xEF\xBB\xBF"))
        p += 3;
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        const QByteArray line = TrimmedSlice(p, lineEnd);
        // The line end is stepped over one byte at a time. For CR LF, the LF then forms an empty
        // line that is skipped: "a\r\nb" yields "a", an empty line, then "b".
        p = lineEnd < end ? lineEnd + 1 : end;

        if (line.isEmpty() || line.front() == ';')
            continue;
        const char* const first = line.constData();
        const char* const last = first + line.size();
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            // The name inside the brackets is trimmed too, so "[ Main ]" opens section "Main".
            const QByteArray name = TrimmedSlice(first + 1, last - 1);
            const auto found = ini.m_sectionIndex.constFind(TName{name});
            // current is reassigned on every header. AddSection is the only thing that grows
            // m_sections during parsing, so a pointer left stale by that growth is never used.
            current = found != ini.m_sectionIndex.cend() ? &ini.m_sections[*found] : &ini.AddSection(name);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // An equals sign at position 0 is accepted: "=x" gives an entry with an empty key.
        if (!current || equals < 0)
            continue;
        // AddEntry refuses a key the section already has, which is how the first of several
        // duplicates wins.
        AddEntry(*current, TrimmedSlice(first, first + equals), TrimmedSlice(first + equals + 1, last));
    }
    return ini;
}

QByteArray TIniFile::Serialize() const
{
    qsizetype size = 0;
    for (const TSection& section : m_sections) {
        if (!section.alive)
            continue;
        // Six bytes per section cover "[", "]" and two CR LF pairs; three bytes per entry cover
        // "=" and CR LF. With this total the buffer is reserved only once.
        size += section.name.size() + 6;
        for (const TEntry& entry : section.entries)
            size += entry.alive ? entry.name.size() + entry.value.size() + 3 : 0;
    }
    QByteArray out;
    out.reserve(size);
    for (const TSection& section : m_sections) {
        if (!section.alive)
            continue;
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const TEntry& entry : section.entries) {
            if (!entry.alive)
                continue;
            out += entry.name;
            out += '=';
            out += entry.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const
{
    // A dead section cannot be found, because EraseSection takes it out of the index.
    const auto found = m_sectionIndex.constFind(TName{TrimmedName(section)});
    return found != m_sectionIndex.cend() ? &m_sections[*found] : nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section)
{
    const auto found = m_sectionIndex.constFind(TName{TrimmedName(section)});
    return found != m_sectionIndex.cend() ? &m_sections[*found] : nullptr;
}

TIniFile::TSection& TIniFile::AddSection(const QByteArray& name)
{
    // The index records the position the section is about to take in m_sections.
    m_sectionIndex.insert(TName{name}, qsizetype(m_sections.size()));
    m_sections.push_back(TSection{name, {}, {}, true});
    return m_sections.back();
}

bool TIniFile::AddEntry(TSection& section, const QByteArray& name, const QByteArray& value)
{
    const qsizetype before = section.index.size();
    // operator[] inserts a default position when the key is new. If the size is unchanged, the key
    // was already present, and its stored position is left untouched.
    qsizetype& position = section.index[TName{name}];
    if (section.index.size() == before)
        return false;
    position = qsizetype(section.entries.size());
    section.entries.push_back(TEntry{name, value, true});
    return true;
}

std::optional<QByteArray> TIniFile::Value(const QString& section, const QString& key) const
{
    const TSection* found = FindSection(section);
    if (!found)
        return std::nullopt;
    const auto entry = found->index.constFind(TName{TrimmedName(key)});
    if (entry == found->index.cend())
        return std::nullopt;
    // A copy of its own: the value must not depend on this object's lifetime.
    const QByteArray& value = found->entries[*entry].value;
    return QByteArray(value.constData(), value.size());
}

bool TIniFile::SetValue(const QString& section, const QString& key, const QByteArray& value)
{
    TSection* target = FindSection(section);
    // A missing section is created on first write, spelled as the trimmed name the caller gave.
    if (!target)
        target = &AddSection(TrimmedName(section));
    const QByteArray name = TrimmedName(key);
    const auto entry = target->index.constFind(TName{name});
    if (entry == target->index.cend())
        return AddEntry(*target, name, value);
    QByteArray& old = target->entries[*entry].value;
    // Writing bytes equal to the stored ones counts as no change and returns false.
    if (old == value)
        return false;
    old = value;
    return true;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* found = FindSection(section);
    if (!found)
        return false;
    const auto entry = found->index.find(TName{TrimmedName(key)});
    if (entry == found->index.end())
        return false;
    // A key that is set again after this delete is appended at the end of its section, not put
    // back in its old line.
    found->entries[*entry].alive = false;
    found->index.erase(entry);
    return true;
}

bool TIniFile::EraseSection(const QString& section)
{
    const auto found = m_sectionIndex.find(TName{TrimmedName(section)});
    if (found == m_sectionIndex.end())
        return false;
    TSection& erased = m_sections[*found];
    erased.alive = false;
    // Erasing the section does not remove its slot. If the section is written to again later, a
    // new section is created at the end of m_sections, and this dead slot stays in place.
    erased.entries.clear();
    erased.index.clear();
    m_sectionIndex.erase(found);
    return true;
}

bool TIniFile::HasSection(const QString& section) const
{
    return FindSection(section) != nullptr;
}

QStringList TIniFile::Sections() const
{
    QStringList names;
    // The index holds only live sections, so its size equals the number of names appended below.
    names.reserve(m_sectionIndex.size());
    for (const TSection& section : m_sections) {
        if (section.alive)
            names.append(QString::fromUtf8(section.name));
    }
    return names;
}

QStringList TIniFile::Keys(const QString& section) const
{
    QStringList names;
    if (const TSection* found = FindSection(section)) {
        for (const TEntry& entry : found->entries) {
            if (entry.alive)
                names.append(QString::fromUtf8(entry.name));
        }
    }
    return names;
}
