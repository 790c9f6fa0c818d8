// Upper and lower case of the ASCII letters only: tags, statement words,
// extensions and file names compare this way whatever the locale, and the
// letters outside ASCII (the Czech ones) stay as they are.
#pragma once

#include <QByteArray>
#include <QString>

inline void AsciiLowerInPlace(QString& s) {
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
}

inline QString AsciiLower(const QString& s) {
    QString out = s;
    AsciiLowerInPlace(out);
    return out;
}

inline QString AsciiUpper(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return out;
}

inline QByteArray AsciiUpper(const QByteArray& s) {
    QByteArray out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}
