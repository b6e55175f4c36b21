#pragma once

#include <QStringList>

// The program as the helper that walks a portal for a check made while the window is hidden: the
// request in its arguments, the password on standard input, the outcome on standard output. It writes
// no settings and shows nothing.
int RunWalkHelper(int argc, char** argv, const QStringList& arguments);
