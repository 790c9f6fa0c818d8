#include "UExport.h"

#include <QStringEncoder>

#include "Cp1250.h"
#include "TextFile.h"
#include "UAddress.h"
#include "UCommon.h"

namespace Export {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

QString JoinMemoLines(const QString& memo) {
    QString out;
    for (const QString& line : TextFile::splitLines(memo)) {
        if (line.isEmpty()) continue;
        const QChar first = line.at(0);
        const bool glued = out.isEmpty() || out.endsWith(u' ') || first == u' ' || first == u',' || first == u'-' ||
                           first == u'.' || first == u':' || first == u';';
        if (!glued) out += u' ';
        out += line;
    }
    return out;
}

QString FieldPart(const QString& prefix, const QString& value, const QString& suffix) {
    return value.isEmpty() ? QString() : prefix + value + suffix;
}

QString MemoPart(const QString& prefix, const QString& memo, const QString& suffix) {
    return FieldPart(prefix, JoinMemoLines(memo), suffix);
}

QString RisRecord(const TBiblioRecord& r, const QString& address) {
    QString s = CRLF + QStringLiteral("TY  - GEN");
    const QString authorTag = r.IsEditor ? QStringLiteral("A2  - ") : QStringLiteral("A1  - ");
    for (const QString& a : r.Authors) s += CRLF + authorTag + a;
    s += FieldPart(CRLF + QStringLiteral("Y1  - "), r.Year, {});
    s += MemoPart(CRLF + QStringLiteral("T1  - "), r.Title, {});
    s += FieldPart(CRLF + QStringLiteral("JF  - "), r.Periodical, {});
    s += FieldPart(CRLF + QStringLiteral("VL  - "), r.Volume, {});
    s += FieldPart(CRLF + QStringLiteral("IS  - "), r.Issue, {});
    s += FieldPart(CRLF + QStringLiteral("SP  - "), r.StartPage, {});
    s += FieldPart(CRLF + QStringLiteral("EP  - "), r.EndPage, {});
    // The DOI travels too, so that a RIS round trip keeps it.
    s += FieldPart(CRLF + QStringLiteral("DO  - "), r.DOI.trimmed(), {});
    s += FieldPart(CRLF + QStringLiteral("PB  - "), r.Publisher, {});
    s += MemoPart(CRLF + QStringLiteral("N1  - "), r.Comment, {});
    for (const QString& k : r.Keywords) s += CRLF + QStringLiteral("KW  - ") + k;
    for (const QString& p : r.Phrases) s += CRLF + QStringLiteral("KW  - ") + p;
    s += CRLF + QStringLiteral("AV  - ") + address + QStringLiteral(": ") + r.RastrType;
    s += CRLF + QStringLiteral("ER  -") + CRLF;
    return s;
}

QString CitationRecord(const TBiblioRecord& r, const QString& address, const QString& commentLabel) {
    QString s = FieldPart(CRLF, r.Name, {});
    s += FieldPart(QStringLiteral(" ("), r.Year, QStringLiteral(")"));
    s += MemoPart(QStringLiteral(": "), r.Title, QStringLiteral(" -"));
    s += FieldPart(QStringLiteral(" "), r.Periodical, QStringLiteral(","));
    s += FieldPart(QStringLiteral(" "), r.Volume, {});
    s += FieldPart(QStringLiteral("("), r.Issue, QStringLiteral(")"));
    s += FieldPart(QStringLiteral(": "), r.StartPage, {});
    s += FieldPart(QStringLiteral("-"), r.EndPage, QStringLiteral(","));
    s += FieldPart(QStringLiteral(" "), r.Publisher, {});
    s += MemoPart(CRLF + commentLabel, r.Comment, {});
    s += CRLF + QStringLiteral("[open \u00B7 '") + address + u'\'';
    if (!r.RastrType.isEmpty()) s += QStringLiteral(",'") + r.RastrType + u'\'';
    s += u']' + CRLF;
    return s;
}

bool IsRisFile(const QString& fileName) {
    const int dot = static_cast<int>(fileName.lastIndexOf(u'.'));
    const int slash = static_cast<int>(qMax(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/')));
    return dot > slash && fileName.mid(dot).toUpper() == QLatin1String(".RIS");
}

QString FileOfDocument(const QString& setting, const QString& directory) {
    if (!setting.startsWith(QLatin1String("#\\"))) return setting;
    const QString dir = ExpandAddress(directory);
    if (dir.isEmpty()) return QString();
    return AddBackslash(dir) + setting.mid(2);
}

QByteArray EncodeNew(const QString& text) { return TextFile::encodeReadable(text).bytes; }

// The earlier records keep their bytes wherever that keeps what they say:
// bytes that read either way ("PINů" in UTF-8 is "PINĹŻ" in code page
// 1250) are never re-encoded into the reading this program happens to give
// them. The records go on in the file's encoding; UTF-8 that the new
// records would make read as code page 1250 gets a byte-order mark in
// front, its bytes as they were. Only records in code page 1250 that would
// make the file read as UTF-8 ("ZDROJŮ…" after plain ASCII) leave no such
// way: then the whole file is written in UTF-8 with its mark, the old
// records as they read before.
QByteArray EncodeAppended(const QByteArray& old, const QString& text) {
    TextFile::Encoding encoding = TextFile::Encoding::Cp1250;
    bool bom = false;
    const QString before = TextFile::decode(old, &encoding, &bom);
    QString added = text;
    QByteArray bytes = old;
    switch (encoding) {
        case TextFile::Encoding::Cp1250:
            bytes += Cp1250::encode(text);
            added = Cp1250::decode(Cp1250::encode(text));
            break;
        case TextFile::Encoding::Utf8: bytes += text.toUtf8(); break;
        case TextFile::Encoding::Utf16LE:
        case TextFile::Encoding::Utf16BE:
            bytes += QStringEncoder(encoding == TextFile::Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                                              : QStringEncoder::Utf16BE)
                         .encode(text);
            break;
    }
    const QString whole = before + added;
    if (TextFile::decode(bytes) == whole) return bytes;
    if (encoding == TextFile::Encoding::Utf8 && !bom) return "\xEF\xBB\xBF" + bytes;
    return TextFile::encodeReadable(whole, TextFile::Encoding::Utf8, true).bytes;
}

}  // namespace Export
