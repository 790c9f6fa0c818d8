/*
 * Converts between code page 1250 bytes and text with one fixed table for the upper 128 bytes and
 * a reverse hash built from it. Bytes below 0x80 map to the same code. A character the page lacks
 * becomes 0 from encodeChar, '?' from encode, or a hexadecimal character reference from
 * encodeWithReferences. canEncode uses the same lookup to say whether encode would lose anything.
 */
#include "Cp1250.h"

#include <QHash>

namespace {

// Characters of the bytes 0x80..0xFF. The five bytes the code page leaves
// undefined keep the C1 control of the same value, as Windows does.
const char16_t kHigh[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,};

// Built once, on first use, by inverting kHigh, so each character in the table maps back to the
// byte that decodes to it.
const QHash<char16_t, unsigned char>& reverseTable() {
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int i = 0; i < 128; ++i) t.insert(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

}  // namespace

namespace Cp1250 {

QChar decodeChar(unsigned char b) {
    // Each byte gives exactly one character, so decode keeps the text the same length as the
    // bytes.
    return b < 0x80 ? QChar(char16_t(b)) : QChar(kHigh[b - 0x80]);
}

char encodeChar(QChar c) {
    const char16_t u = c.unicode();
    // Below 0x80 the byte is the code itself; the reverse table is asked only for higher
    // characters.
    if (u < 0x80) return static_cast<char>(u);
    auto it = reverseTable().constFind(u);
    return it == reverseTable().constEnd() ? 0 : static_cast<char>(it.value());
}

bool canEncode(const QString& text) {
    // Only characters from 0x80 up are checked, because encodeChar also gives 0 for U+0000, which
    // the page does hold.
    for (QChar c : text)
        if (c.unicode() >= 0x80 && !encodeChar(c)) return false;
    return true;
}

QString decode(const QByteArray& bytes) {
    QString out;
    // Sized once and filled in place, one character per byte.
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = decodeChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(static_cast<char>(c.unicode()));
            continue;
        }
        const char b = encodeChar(c);
        // A character missing from the table becomes '?', so the output has one byte per UTF-16
        // unit of the input.
        out.append(b ? b : '?');
    }
    return out;
}

}  // namespace Cp1250

// Characters the page holds stay single bytes; any other becomes "&#x…;" in uppercase hex, for
// example U+03B1 gives "&#x3B1;".
QByteArray Cp1250::encodeWithReferences(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            out += static_cast<char>(c.unicode());
            continue;
        }
        if (const char b = encodeChar(c)) {
            out += b;
            continue;
        }
        char32_t code = c.unicode();
        // A surrogate pair becomes one reference for the whole code point: U+1F600 gives
        // "&#x1F600;", not two references. A lone surrogate gets a reference of its own.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        out += "&#x" + QByteArray::number(static_cast<uint>(code), 16).toUpper() + ';';
    }
    return out;
}
