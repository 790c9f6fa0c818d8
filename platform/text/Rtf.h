// Rich Text Format bytes to a QTextDocument and back: the documents of a
// collection are RTF files written on Windows (Czech text in code page 1250,
// protected link statements), and they must be shown and saved again
// without losing a character. No widgets here; the rich edit builds on it.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;

namespace Rtf {

// Character property (bool) of protected text.
constexpr int ProtectedProperty = QTextFormat::UserProperty + 1;
// Image properties: the picture's bytes as read and their kind ("png", "jpeg"),
// so that a saved document keeps the picture exactly.
constexpr int PictureDataProperty = QTextFormat::UserProperty + 2;
constexpr int PictureKindProperty = QTextFormat::UserProperty + 3;

// True when the bytes begin as an RTF document ("{\rtf").
bool IsRtf(const QByteArray& bytes);

struct ReadResult {
    bool ok = false;        // false only when the bytes are not RTF at all
    QStringList warnings;   // a cut or damaged document: what was read stands
};

// Replaces the document's content with the RTF document in bytes.
ReadResult Read(const QByteArray& bytes, QTextDocument* document);

// The document as RTF: code page 1250 characters as \'hh, all others as
// \uN with one '?' for older readers; protected runs keep \protect.
QByteArray Write(const QTextDocument* document);

// Writes Write(document) to a file atomically; false with the file
// system's message when it cannot be written (the old file then stays).
bool WriteFile(const QString& path, const QTextDocument* document, QString* error = nullptr);

}  // namespace Rtf
