// The RTF writer: the document as Windows' own editors write it, code page
// 1250 with \uN for everything the code page lacks.
#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <vector>

#include "Cp1250.h"
#include "Rtf.h"
#include "TextFile.h"

namespace {

// Code page 1250 byte of every BMP character, 0 where it has none.
const std::vector<unsigned char>& EncodeTable() {
    // The table is built once, on the first call: each byte from 0x80 to 0xFF is decoded, and that
    // character's slot gets the byte back, so a lookup reverses Cp1250::decodeChar. Slots below
    // 0x80 stay 0, and AppendText never reads them because it handles those characters first.
    static const std::vector<unsigned char> table = [] {
        std::vector<unsigned char> t(0x10000, 0);
        for (int b = 0x80; b < 0x100; ++b) t[Cp1250::decodeChar(static_cast<unsigned char>(b)).unicode()] = b;
        return t;
    }();
    return table;
}

void AppendInt(QByteArray& out, qint64 v) { out.append(QByteArray::number(v)); }

void AppendWord(QByteArray& out, const char* word, qint64 v) {
    out.append('\\');
    out.append(word);
    AppendInt(out, v);
}

const char kHex[] = "0123456789abcdef";

void AppendText(QByteArray& out, QStringView text) {
    const auto& table = EncodeTable();
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u < 0x80) {
            switch (u) {
            case u'\\': out.append("\\\\"); continue;
            case u'{': out.append("\\{"); continue;
            case u'}': out.append("\\}"); continue;
            case u'\t': out.append("\\tab "); continue;
            default:
                if (u >= 0x20) {
                    out.append(static_cast<char>(u));
                    continue;
                }
            }
        } else if (u == 0x2028) {
            out.append("\\line ");
            continue;
        } else if (u == 0x00A0) {
            out.append("\\~");
            continue;
        } else if (u == 0x00AD) {
            out.append("\\-");
            continue;
        } else if (u == 0x2011) {
            out.append("\\_");
            continue;
        } else if (const unsigned char b = table[u]) {
            out.append("\\'");
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 15]);
            continue;
        }
        // Outside the code page, control characters included: one \uN per
        // UTF-16 unit (a pair for characters beyond the BMP), '?' for readers
        // that do not know \u.
        AppendWord(out, "u", static_cast<qint16>(u));
        out.append('?');
    }
}

// A font's list position is its \fN number, and fonts[0] is the header's \deff0 default. Color
// adds 1 because the colour table opens with an empty entry at index 0. Lookups are linear, and
// repeated names or colours reuse their first index.
struct Tables {
    QStringList fonts;
    QList<QRgb> colors;  // index 1.. in the colour table
    int Font(const QString& name) {
        int i = static_cast<int>(fonts.indexOf(name));
        if (i < 0) {
            fonts.append(name);
            i = static_cast<int>(fonts.size()) - 1;
        }
        return i;
    }
    int Color(const QColor& c) {
        int i = static_cast<int>(colors.indexOf(c.rgb()));
        if (i < 0) {
            colors.append(c.rgb());
            i = static_cast<int>(colors.size()) - 1;
        }
        return i + 1;
    }
};

// Only the first listed family is used, and an empty string means the fragment names none.
QString FamilyOf(const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// Stored bytes are kept as they are only when their kind is png or jpeg. Otherwise the document's
// image resource is re-encoded as PNG. With neither, nothing is written.
void AppendPicture(QByteArray& out, const QTextDocument* doc, const QTextImageFormat& f) {
    QByteArray data = f.property(Rtf::PictureDataProperty).toByteArray();
    QString kind = f.property(Rtf::PictureKindProperty).toString();
    QImage image;
    const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
    if (res.canConvert<QImage>()) image = res.value<QImage>();
    if (data.isEmpty() || (kind != QLatin1String("png") && kind != QLatin1String("jpeg"))) {
        if (image.isNull()) return;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        kind = QStringLiteral("png");
    }
    // Each unit of width or height becomes 15 twips: a width of 200 gives \picwgoal3000. Without a
    // format size and without an image, the goal is 0.
    const double w = f.width() > 0 ? f.width() : image.width();
    const double h = f.height() > 0 ? f.height() : image.height();
    out.append("{\\pict");
    out.append(kind == QLatin1String("png") ? "\\pngblip" : "\\jpegblip");
    if (!image.isNull()) {
        AppendWord(out, "picw", image.width());
        AppendWord(out, "pich", image.height());
    }
    AppendWord(out, "picwgoal", qRound(w * 15));
    AppendWord(out, "pichgoal", qRound(h * 15));
    out.append("\r\n");
    // Each byte is written as two hex digits, with a line break after every 64 bytes, that is,
    // every 128 characters.
    for (qsizetype i = 0; i < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        out.append(kHex[b >> 4]);
        out.append(kHex[b & 15]);
        if (i % 64 == 63) out.append("\r\n");
    }
    out.append('}');
}

}  // namespace

namespace Rtf {

// The fonts and colours are gathered in a first pass because their tables must precede the body.
// The body pass calls Font and Color again under the same conditions, so those calls only find
// indices that already exist.
QByteArray Write(const QTextDocument* document) {
    Tables tables;
    const QString defaultFamily = document->defaultFont().family();
    // The default font is added before any other so that it gets index 0; "Arial" is used when the
    // default family is empty.
    tables.Font(defaultFamily.isEmpty() ? QStringLiteral("Arial") : defaultFamily);
    // First pass: the fonts and colours the document uses.
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString family = FamilyOf(f);
            if (!family.isEmpty()) tables.Font(family);
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                tables.Color(f.foreground().color());
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                tables.Color(f.background().color());
        }
    }

    QByteArray out;
    out.reserve(document->characterCount() * 2 + 1024);
    // Every font gets \fcharset238 to match \ansicpg1250, so the \'hh bytes read as code page
    // 1250.
    out.append("{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < tables.fonts.size(); ++i) {
        out.append("{");
        AppendWord(out, "f", i);
        out.append("\\fnil\\fcharset238 ");
        AppendText(out, tables.fonts[i]);
        out.append(";}");
    }
    out.append("}\r\n");
    // The colour table is left out entirely when nothing has a colour. Its leading ";" is index 0,
    // the reader's automatic colour.
    if (!tables.colors.isEmpty()) {
        out.append("{\\colortbl ;");
        for (QRgb c : tables.colors) {
            AppendWord(out, "red", qRed(c));
            AppendWord(out, "green", qGreen(c));
            AppendWord(out, "blue", qBlue(c));
            out.append(';');
        }
        out.append("}\r\n");
    }

    // \par goes between blocks, not after the last one, so three blocks give two \par.
    bool first = true;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        if (!first) out.append("\\par\r\n");
        first = false;
        const QTextBlockFormat bf = b.blockFormat();
        out.append("\\pard");
        // Alignment is written only when the block sets it, and centre is tested before right and
        // justify.
        if (bf.hasProperty(QTextFormat::BlockAlignment)) {
            const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
            out.append(a & Qt::AlignHCenter   ? "\\qc"
                       : a & Qt::AlignRight   ? "\\qr"
                       : a & Qt::AlignJustify ? "\\qj"
                                              : "\\ql");
        }
        // Margins use the same ×15 factor as pictures and are left out when they round to 0. A
        // negative first-line indent gives \fi-N.
        if (const int li = qRound(bf.leftMargin() * 15)) AppendWord(out, "li", li);
        if (const int ri = qRound(bf.rightMargin() * 15)) AppendWord(out, "ri", ri);
        if (const int fi = qRound(bf.textIndent() * 15)) AppendWord(out, "fi", fi);
        // The space ends the last control word, so text that begins with a letter or digit is not
        // read as part of it.
        out.append(' ');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            // The fragment's formatting goes into a group, so it ends at the closing brace and
            // nothing has to be switched off.
            QByteArray words;
            if (f.fontWeight() >= QFont::DemiBold) words.append("\\b");
            if (f.fontItalic()) words.append("\\i");
            if (f.fontUnderline()) words.append("\\ul");
            if (f.fontStrikeOut()) words.append("\\strike");
            const QString family = FamilyOf(f);
            if (!family.isEmpty()) AppendWord(words, "f", tables.Font(family));
            // \fs counts half-points: 10.5 pt becomes \fs21.
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
                AppendWord(words, "fs", qRound(f.fontPointSize() * 2));
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                AppendWord(words, "cf", tables.Color(f.foreground().color()));
            if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
                AppendWord(words, "highlight", tables.Color(f.background().color()));
            if (f.boolProperty(ProtectedProperty)) words.append("\\protect");
            // Pictures take the fragment's formatting group only when there is formatting; the
            // continue skips the text output for image fragments.
            if (f.isImageFormat()) {
                // Each object character of a fragment is one picture.
                const int count = static_cast<int>(frag.text().size());
                for (int i = 0; i < count; ++i) {
                    if (!words.isEmpty()) out.append("{" + words + " ");
                    AppendPicture(out, document, f.toImageFormat());
                    if (!words.isEmpty()) out.append("}");
                }
                continue;
            }
            if (words.isEmpty()) {
                AppendText(out, frag.text());
            } else {
                out.append('{');
                out.append(words);
                out.append(' ');
                AppendText(out, frag.text());
                out.append('}');
            }
        }
    }
    out.append("\r\n}\r\n");
    return out;
}

// Both the result and the error text come from TextFile::writeBytes.
bool WriteFile(const QString& path, const QTextDocument* document, QString* error) {
    return TextFile::writeBytes(path, Write(document), error);
}

}  // namespace Rtf
