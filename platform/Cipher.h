#pragma once

#include <QByteArray>
#include <QString>

// The password scrambling of the settings file, and the form in which a password is stored there so
// that any password, not only a printable one, comes back intact.

// Byte i of the result is byte i of `text` plus byte (i mod key length) of `key`, modulo 256. An empty
// key leaves the text as it is.
QByteArray Scramble(const QByteArray& text, const QByteArray& key);
// The reverse of Scramble: the same with subtraction.
QByteArray Unscramble(const QByteArray& text, const QByteArray& key);

// The UTF-8 bytes of the password, scrambled. When every scrambled byte is one the file keeps as it is
// (0x21..0xFF) and the first is not "$", those bytes themselves: the form of every printable password
// under a printable key without blanks (a blank under "_" gives 0x7F, which the file keeps too).
// Otherwise "$" and the scrambled bytes in upper-case hex, since blanks and control characters at the
// ends of a value do not survive the file.
QByteArray PasswordToFile(const QString& password, const QByteArray& key);
// The reverse; a value in neither form, or bytes that are not UTF-8 after unscrambling, still give a
// text (invalid sequences as U+FFFD).
QString PasswordFromFile(const QByteArray& stored, const QByteArray& key);
