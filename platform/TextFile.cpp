/*
 * Reads a file's bytes, decodes them as UTF-8 after a byte-order mark or as code page 1250
 * otherwise, and splits them into lines. Writing joins lines with CR LF, encodes them and hands
 * the bytes to QSaveFile, whose commit replaces the file only when every byte was written.
 */
#include "TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "Cp1250.h"
#include "Log.h"
#include "PathUnit.h"

namespace TextFile {

// Each CR, LF or CR LF ends a line: a CR LF b LF LF c CR gives a, b, an empty line and c, and
// empty text gives no lines.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

ReadResult read(const QString& path) {
    ReadResult r;
    QFile f(PathUnit::toNative(path));
    // On failure ok stays false, lines stay empty and the message is logged at debug level only.
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        // Many callers take a missing file as an empty one.
        qCDebug(lcFiles).noquote() << "read" << path << r.error;
        return r;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        r.encoding = Encoding::Utf8;
        r.lines = splitLines(QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3));
    } else {
        r.lines = splitLines(Cp1250::decode(bytes));
    }
    r.ok = true;
    return r;
}

QStringList readLines(const QString& path) { return read(path).lines; }

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(PathUnit::toNative(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        qCWarning(lcFiles).noquote() << "write" << path << f.errorString();
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool writeLines(const QString& path, const QStringList& lines, QString* error, Encoding encoding,
                bool withBom) {
    // Every line, the last included, gets CR LF, so an empty list writes an empty file.
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (encoding == Encoding::Utf8) {
        if (withBom) bytes = "\xEF\xBB\xBF";
        bytes += text.toUtf8();
    } else {
        // withBom has no effect on a code page 1250 file.
        bytes = Cp1250::encode(text);
    }
    return writeBytes(path, bytes, error);
}

bool writeLinesLossless(const QString& path, const QStringList& lines, QString* error) {
    // An empty list fits, so it is written as code page 1250.
    const bool fits = std::all_of(lines.begin(), lines.end(), [](const QString& l) { return Cp1250::canEncode(l); });
    return fits ? writeLines(path, lines, error) : writeLines(path, lines, error, Encoding::Utf8, true);
}

}  // namespace TextFile
