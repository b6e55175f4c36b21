/*
 * Answers questions about a process and its descendants from a fresh read of /proc on every call.
 * The children are found by reading every process's stat file into a map from parent pid to
 * children, then walking that map outward from the given pid. ResidentKb adds up each member's
 * resident pages from statm, and Running reads the state letter. Kill signals a list taken
 * earlier, so a process started after Members ran is not in it.
 */
#include "ProcessTree.h"

#include <csignal>
#include <QDir>
#include <QFile>
#include <QHash>
#include <unistd.h>

namespace ProcessTree {

namespace {

// The fields after the command's name, which may hold blanks and parentheses of its own.
QList<QByteArray> StatFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The last ')' closes the command name even when the name holds one; skipping it and the blank
    // after it makes field 0 the state and field 1 the parent pid.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return {};
    return stat.mid(end + 2).split(' ');
}

QMultiHash<qint64, qint64> ChildrenByParent()
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = StatFields(pid);
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid); // state, then the parent
    }
    return children;
}

} // namespace

QList<qint64> Members(qint64 pid)
{
    if (!Running(pid))
        return {};
    const QMultiHash<qint64, qint64> children = ChildrenByParent();
    QList<qint64> members{pid};
    // The list grows while it is walked, so an index loop (not range-for) also visits the children
    // it appends, one level after another.
    for (qsizetype i = 0; i < members.size(); ++i)
        members += children.values(members[i]);
    return members;
}

qint64 ResidentKb(qint64 pid)
{
    // Page size in bytes over 1024, e.g. 4096 gives 4 kB per resident page; a member that ended
    // after Members ran fails to open and is skipped.
    static const qint64 pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
    qint64 total = 0;
    for (const qint64 member : Members(pid)) {
        QFile file(QStringLiteral("/proc/%1/statm").arg(member));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> pages = file.readAll().split(' ');
        if (pages.size() > 1)
            total += pages[1].toLongLong() * pageKb;
    }
    return total;
}

bool Running(qint64 pid)
{
    const QList<QByteArray> fields = StatFields(pid);
    return !fields.isEmpty() && fields[0] != "Z" && fields[0] != "X";
}

void Kill(const QList<qint64>& pids)
{
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace ProcessTree
