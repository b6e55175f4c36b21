/*
 * Scrambles a password byte by byte with a repeating key and picks its settings-file form: the
 * scrambled bytes as they are when the file keeps them, else "$" with upper-case hex.
 * PasswordFromFile reverses both steps.
 */
#include "Cipher.h"

#include <algorithm>

namespace {

QByteArray Shift(const QByteArray& text, const QByteArray& key, int direction)
{
    if (key.isEmpty())
        return text;
    QByteArray out(text.size(), Qt::Uninitialized);
    const qsizetype keyLength = key.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text.at(i));
        const auto shift = static_cast<unsigned char>(key.at(i % keyLength));
        // The sum can leave 0..255 in either direction and the mask wraps it: 0x10 minus 0x20
        // gives -16, which masks to 0xF0.
        out[i] = static_cast<char>((byte + direction * shift) & 0xFF);
    }
    return out;
}

bool KeptAsIs(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x21;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

QByteArray Scramble(const QByteArray& text, const QByteArray& key)
{
    return Shift(text, key, 1);
}

QByteArray Unscramble(const QByteArray& text, const QByteArray& key)
{
    return Shift(text, key, -1);
}

QByteArray PasswordToFile(const QString& password, const QByteArray& key)
{
    const QByteArray scrambled = Scramble(password.toUtf8(), key);
    // A raw value starting with "$" would read back as hex, so it is written as hex too.
    const bool plain = std::all_of(scrambled.begin(), scrambled.end(), KeptAsIs) &&
                       (scrambled.isEmpty() || scrambled.front() != '$');
    if (plain)
        return scrambled;
    return '$' + scrambled.toHex().toUpper();
}

QString PasswordFromFile(const QByteArray& stored, const QByteArray& key)
{
    QByteArray scrambled = stored;
    const QByteArray digits = stored.mid(1);
    // Anything that is not an even count of hex digits after "$" is taken as raw scrambled bytes.
    if (stored.startsWith('$') && digits.size() % 2 == 0 &&
        std::all_of(digits.begin(), digits.end(), IsHexDigit))
        scrambled = QByteArray::fromHex(digits);
    return QString::fromUtf8(Unscramble(scrambled, key));
}
