#pragma once

#include <QList>

// A process and everything it started, as Linux's /proc shows them now.
namespace ProcessTree {

// The process and its descendants, the process first; empty when it has ended.
QList<qint64> Members(qint64 pid);
// The resident memory of the process and its descendants together, in kB.
qint64 ResidentKb(qint64 pid);
// Whether the process still runs (a zombie does not).
bool Running(qint64 pid);
// Kills every process of the list at once (SIGKILL).
void Kill(const QList<qint64>& pids);

} // namespace ProcessTree
