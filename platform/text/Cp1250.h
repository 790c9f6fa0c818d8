// The Windows code page 1250 (Central European) as a fixed table: the 8-bit
// form of the Czech texts, of exported files and of the settings files.
#pragma once
#include <QByteArray>
#include <QString>

namespace Cp1250 {

// Bytes in code page 1250 to text. Every byte has a character.
QString decode(const QByteArray& bytes);

// Text to code page 1250; a character the code page lacks becomes '?'.
QByteArray encode(const QString& text);

// True when the code page holds every character of text.
bool canEncode(const QString& text);

// One character; 0 when the code page lacks it.
char encodeChar(QChar c);
// Text for a markup file (XML, HTML) in code page 1250: a character the code
// page lacks becomes a character reference ("&#x3B1;").
QByteArray encodeWithReferences(const QString& text);
QChar decodeChar(unsigned char b);

}  // namespace Cp1250
