#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The settings file in memory: sections of "key=value" lines kept in the order of first writing, names
// compared without regard to letter case, values kept as the bytes they are (the file may come from
// another code page, and scrambled passwords are bytes).
class TIniFile
{
public:
    // Reads a file's bytes, past a UTF-8 byte-order mark at the start. Each line is trimmed of blanks and
    // control characters; empty lines and ";" lines are skipped; "[name]" opens a section; "key=value" splits
    // at the first "="; lines before the first section and lines without "=" are ignored. CR, LF and CR LF
    // all end a line. A section that appears twice is merged into its first appearance; of a key that appears
    // twice in a section the first counts and the others are dropped.
    static TIniFile Parse(const QByteArray& bytes);
    // "[section]" CR LF, then "key=value" CR LF for each key, then an empty line, for each section.
    QByteArray Serialize() const;

    // Names are trimmed of blanks and control characters at both ends, as the file would trim them.
    // Section names, keys and values must hold no line break; the caller escapes them.
    std::optional<QByteArray> Value(const QString& section, const QString& key) const;
    // A new key goes to the end of its section and a new section to the end of the file; a rewritten
    // value keeps its line and its key's original spelling. Returns whether anything changed.
    bool SetValue(const QString& section, const QString& key, const QByteArray& value);
    // Each returns whether there was something to delete.
    bool DeleteKey(const QString& section, const QString& key);
    bool EraseSection(const QString& section);

    bool HasSection(const QString& section) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    // A name as the file spells it, compared and hashed without regard to letter case. ASCII names,
    // nearly all of them, are compared byte by byte without building a folded copy.
    struct TName
    {
        QByteArray bytes;
        friend bool operator==(const TName& a, const TName& b);
        friend size_t qHash(const TName& name, size_t seed);
    };

private:
    // Names and values read from the file point into m_source rather than copying it. Deleted keys and
    // sections stay in place, marked dead, so that a delete never shifts the others.
    struct TEntry
    {
        QByteArray name;
        QByteArray value;
        bool alive = true;
    };
    struct TSection
    {
        QByteArray name;
        std::vector<TEntry> entries;
        QHash<TName, qsizetype> index; // key -> position in entries
        bool alive = true;
    };

    const TSection* FindSection(const QString& section) const;
    TSection* FindSection(const QString& section);
    TSection& AddSection(const QByteArray& name);
    static bool AddEntry(TSection& section, const QByteArray& name, const QByteArray& value);

    QByteArray m_source;
    std::vector<TSection> m_sections;
    QHash<TName, qsizetype> m_sectionIndex; // section name -> position in m_sections
};
