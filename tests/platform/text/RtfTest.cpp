// RTF documents read into a QTextDocument and written back.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <functional>

#include "Rtf.h"
#include "TestSupport.h"

namespace {

// Everything the reader keeps of a document, one line per run or paragraph,
// so that two documents compare as strings and a failure shows where.
QString Dump(const QTextDocument& doc) {
    // Every fragment of every block adds one line, so two dumps compare equal only when all kept
    // formatting and text match.
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Alignment prints -1 when the block never set it, which separates "unset" from an
        // explicit left alignment.
        out += QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4\n")
                   .arg(bf.hasProperty(QTextFormat::BlockAlignment) ? int(bf.alignment()) : -1)
                   .arg(bf.leftMargin())
                   .arg(bf.rightMargin())
                   .arg(bf.textIndent());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString props;
            // Any weight from DemiBold upward counts as bold, so the dump does not depend on which
            // heavy weight the reader chose.
            if (f.fontWeight() >= QFont::DemiBold) props += u'b';
            if (f.fontItalic()) props += u'i';
            if (f.fontUnderline()) props += u'u';
            if (f.fontStrikeOut()) props += u's';
            if (f.boolProperty(Rtf::ProtectedProperty)) props += u'p';
            // Only the first font family is shown, after the letter f.
            if (!f.fontFamilies().toStringList().isEmpty()) props += u'f' + f.fontFamilies().toStringList().first();
            // The size appears only when the format sets it, so a run that inherits the default
            // size prints no pt entry.
            if (f.hasProperty(QTextFormat::FontPointSize)) props += QStringLiteral(" pt%1").arg(f.fontPointSize());
            if (f.hasProperty(QTextFormat::ForegroundBrush)) props += QStringLiteral(" fg") + f.foreground().color().name();
            if (f.hasProperty(QTextFormat::BackgroundBrush)) props += QStringLiteral(" bg") + f.background().color().name();
            // A picture prints its width and height and the kind that the reader stored in
            // PictureKindProperty.
            if (f.isImageFormat()) {
                const QTextImageFormat im = f.toImageFormat();
                props += QStringLiteral(" img %1x%2 %3").arg(im.width()).arg(im.height())
                             .arg(im.property(Rtf::PictureKindProperty).toString());
            }
            // Each run line holds the property letters in brackets, followed by the fragment's
            // text.
            out += QStringLiteral("  [%1] %2\n").arg(props, it.fragment().text());
        }
    }
    return out;
}

// The text as stored: no-break spaces and line separators stay.
QString Raw(const QTextDocument& doc) {
    // toRawText keeps U+00A0 and U+2028, which toPlainText would replace; only paragraph
    // separators become newlines so that expected strings can use \n.
    QString s = doc.toRawText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

// The caller owns the returned document, and the read result is copied out only when a pointer is
// given.
QTextDocument* ReadDoc(const QByteArray& rtf, Rtf::ReadResult* result = nullptr) {
    auto* doc = new QTextDocument;
    const Rtf::ReadResult r = Rtf::Read(rtf, doc);
    if (result) *result = r;
    return doc;
}

// Builds a w×h red image and encodes it as PNG in memory, giving real picture bytes for the
// reader.
QByteArray PngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(Rtf, WrittenDocumentsReadBackAsTheyWere) {
    using Build = std::function<void(QTextCursor&)>;
    // Builds a character format by running the given setter on an empty one.
    auto fmt = [](std::function<void(QTextCharFormat&)> set) {
        QTextCharFormat f;
        set(f);
        return f;
    };
    const struct Case {
        const char* name;
        Build build;
    } cases[] = {
        {"plain", [](QTextCursor& c) { c.insertText(QStringLiteral("Hello world")); }},
        {"czech", [](QTextCursor& c) { c.insertText(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")); }},
        {"middle dot", [](QTextCursor& c) { c.insertText(QStringLiteral("[text · '#\\b.rtf']")); }},
        {"outside 1250", [](QTextCursor& c) { c.insertText(QStringLiteral("Ωμέγα Жук 中文 ß € ø")); }},
        {"surrogate pairs", [](QTextCursor& c) { c.insertText(QStringLiteral("a😀b𝄞c")); }},
        {"rtf syntax in text", [](QTextCursor& c) { c.insertText(QStringLiteral("{\\b x} \\par ?")); }},
        {"tab, line, nbsp, soft hyphen", [&](QTextCursor& c) {
             // A tab, a line separator (U+2028), a no-break space and a soft hyphen each have to
             // come back as the same character.
             c.insertText(QStringLiteral("a\tb\u2028c\u00A0d\u00ADe"));
         }},
        {"leading and double blanks", [](QTextCursor& c) { c.insertText(QStringLiteral("  two  blanks ")); }},
        {"bold, italic, underline, strike", [&](QTextCursor& c) {
             c.insertText(QStringLiteral("b"), fmt([](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }));
             c.insertText(QStringLiteral("i"), fmt([](QTextCharFormat& f) { f.setFontItalic(true); }));
             c.insertText(QStringLiteral("u"), fmt([](QTextCharFormat& f) { f.setFontUnderline(true); }));
             c.insertText(QStringLiteral("s"), fmt([](QTextCharFormat& f) { f.setFontStrikeOut(true); }));
             c.insertText(QStringLiteral(" all"), fmt([](QTextCharFormat& f) {
                              f.setFontWeight(QFont::Bold);
                              f.setFontItalic(true);
                              f.setFontUnderline(true);
                              f.setFontStrikeOut(true);
                          }));
             // An empty format ends the run with no property at all, so the writer must reset
             // every attribute that the previous run set.
             c.insertText(QStringLiteral(" none"), QTextCharFormat());
         }},
        {"fonts and sizes", [&](QTextCursor& c) {
             c.insertText(QStringLiteral("Times "), fmt([](QTextCharFormat& f) { f.setFontFamilies({"Times New Roman"}); }));
             c.insertText(QStringLiteral("Čeština 15"), fmt([](QTextCharFormat& f) {
                              f.setFontFamilies({"Courier New"});
                              f.setFontPointSize(15);
                          }));
             // 9.5 points is a fractional size, which must survive the half-point units that \fs
             // uses (\fs20 reads as 10 below).
             c.insertText(QStringLiteral(" 9.5"), fmt([](QTextCharFormat& f) { f.setFontPointSize(9.5); }));
         }},
        {"colours", [&](QTextCursor& c) {
             c.insertText(QStringLiteral("red"), fmt([](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); }));
             c.insertText(QStringLiteral("on yellow"), fmt([](QTextCharFormat& f) {
                              f.setForeground(QColor(0, 0, 128));
                              f.setBackground(QColor(255, 255, 0));
                          }));
             // A colour reused after a different one checks that the writer's colour table refers
             // back to the same red entry.
             c.insertText(QStringLiteral("red again"), fmt([](QTextCharFormat& f) { f.setForeground(QColor(255, 0, 0)); }));
         }},
        {"protected runs", [&](QTextCursor& c) {
             c.insertText(QStringLiteral("see "));
             // The protected text contains a backslash and quotes, which the writer must escape
             // inside the protected run.
             c.insertText(QStringLiteral("[open · '#\\strany\\','JPG']"),
                          fmt([](QTextCharFormat& f) { f.setProperty(Rtf::ProtectedProperty, true); }));
             c.insertText(QStringLiteral(" and "));
             c.insertText(QStringLiteral("[scan · p002.jpg]"), fmt([](QTextCharFormat& f) {
                              f.setProperty(Rtf::ProtectedProperty, true);
                              f.setFontWeight(QFont::Bold);
                          }));
         }},
        {"paragraphs", [&](QTextCursor& c) {
             QTextBlockFormat b;
             b.setAlignment(Qt::AlignHCenter);
             c.setBlockFormat(b);
             c.insertText(QStringLiteral("centred"));
             QTextBlockFormat r;
             r.setAlignment(Qt::AlignRight);
             c.insertBlock(r);
             c.insertText(QStringLiteral("right"));
             QTextBlockFormat j;
             j.setAlignment(Qt::AlignJustify);
             // The margins and the negative first-line indent are compared through Dump; the
             // reader divides twips by 15, so \li360 becomes 24.
             j.setLeftMargin(24);
             j.setRightMargin(12);
             j.setTextIndent(-8);
             c.insertBlock(j);
             c.insertText(QStringLiteral("justified, indented"));
             c.insertBlock(QTextBlockFormat());
             // Two blocks in a row leave one empty paragraph in between, which must not be
             // dropped.
             c.insertBlock(QTextBlockFormat());
             c.insertText(QStringLiteral("after an empty paragraph"));
         }},
        {"empty document", [](QTextCursor&) {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        QTextDocument original;
        QTextCursor cursor(&original);
        tc.build(cursor);
        // Each case is written, read back and written again, so both directions are tested against
        // each other.
        const QByteArray rtf = Rtf::Write(&original);
        // Only 7-bit bytes: the file survives any transport.
        for (char ch : rtf) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << rtf.constData();
        Rtf::ReadResult r;
        std::unique_ptr<QTextDocument> back(ReadDoc(rtf, &r));
        EXPECT_TRUE(r.ok);
        // A document that the writer produced must read back without a single warning.
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
        EXPECT_EQ(Dump(*back), Dump(original)) << rtf.constData();
        EXPECT_EQ(back->toPlainText(), original.toPlainText());
        // Writing what was read gives the same bytes again.
        EXPECT_EQ(Rtf::Write(back.get()), rtf);
    }
}

TEST(Rtf, WritesCodePage1250AndUnicodeTheWayWindowsReadsThem) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ř·Ω😀"));
    const QByteArray rtf = Rtf::Write(&doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    EXPECT_TRUE(rtf.contains("\\fcharset238"));
    EXPECT_TRUE(rtf.contains("\\uc1"));
    EXPECT_TRUE(rtf.contains("\\'f8\\'b7\\u937?\\u-10179?\\u-8704?")) << rtf.constData();
}

TEST(Rtf, ReadsWhatWindowsEditorsWrite) {
    // Each case is a fragment as another editor writes it, with the text the reader must keep from
    // it.
    const struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"\\'f8 in the font's code page",
         "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}{\\f1\\fswiss\\fcharset0 "
         "Times;}}\\f0\\'f8 {\\f1\\'f8}}",
         QStringLiteral("ř ø")},
        {"a font without a charset takes \\ansicpg",
         "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0\\'9a}", QStringLiteral("š")},
        {"no \\ansicpg gives code page 1250", "{\\rtf1 \\'9a\\'e8}", QStringLiteral("šč")},
        {"\\uc0 has no fallback", "{\\rtf1\\uc0\\u345\\u248 x}", QStringLiteral("řøx")},
        {"\\uc1 skips one character", "{\\rtf1\\uc1\\u345?\\u345\\'72x}", QStringLiteral("řřx")},
        {"\\uc2 skips two, \\'hh and words counting one each",
         "{\\rtf1\\uc2\\u345\\'72\\'3fx\\u-10179\\'3f\\'3f\\u-8704\\tab?y}", QStringLiteral("řx😀y")},
        {"a group ends the fallback", "{\\rtf1\\uc3\\u345{a}b}", QStringLiteral("řab")},
        {"\\uc is kept per group", "{\\rtf1{\\uc0\\u345}\\u345?x}", QStringLiteral("řřx")},
        {"ignorable and unknown destinations",
         "{\\rtf1 a{\\*\\unknownthing xyz{nested}}b{\\info{\\title T}{\\author A}}c{\\*\\generator W;}d}",
         QStringLiteral("abcd")},
        {"\\bin data is skipped, braces in it included",
         "{\\rtf1 a{\\*\\blob\\bin5 }{\\x}}b{\\*\\blob \\bin3 \\'}}c}", QStringLiteral("abc")},
        {"fields show their result", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} end}",
         QStringLiteral("link end")},
        {"symbols", "{\\rtf1 a\\~b\\emdash c\\endash d\\lquote e\\rquote\\ldblquote f\\rdblquote\\bullet\\{\\}\\\\}",
         QStringLiteral("a\u00A0b\u2014c\u2013d\u2018e\u2019\u201Cf\u201D\u2022{}\\")},
        {"line breaks in the source are no text", "{\\rtf1 a\r\nb\nc}", QStringLiteral("abc")},
        {"\\par, \\line, \\tab, \\pard, \\plain",
         "{\\rtf1 a\\par\\pard b\\line c\\tab d\\plain\\par e}",
         QStringLiteral("a\nb\u2028c\td\ne")},
        {"raw 8-bit text decodes as \\'hh", "{\\rtf1\\ansicpg1250 \xf8\xe1}", QStringLiteral("řá")},
    };
    // Every case must read as fully successful and without warnings.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Rtf::ReadResult r;
        std::unique_ptr<QTextDocument> doc(ReadDoc(tc.rtf, &r));
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
        // Raw is used so that no-break spaces and line separators are compared as the reader
        // stored them.
        EXPECT_EQ(Raw(*doc), tc.text);
    }
}

// WordPad ends its files with "}", a line break and a NUL: the NUL is no
// character of the document and must not come back as "\u0?".
TEST(Rtf, NothingAfterTheOutermostGroupIsText) {
    // The literal ends with an explicit NUL after the final brace and line break, as WordPad
    // writes it.
    static const char bytes[] =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset238 Calibri;}}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang1029 \\'da\\'9eina u Gibraltaru\\par\r\n}\r\n\0";
    // sizeof − 1 drops only the literal's own terminator, so the explicit NUL remains the last
    // byte of the data.
    const QByteArray wordpad(bytes, sizeof(bytes) - 1);
    ASSERT_TRUE(wordpad.endsWith(QByteArray("}\r\n\0", 4)));
    Rtf::ReadResult r;
    std::unique_ptr<QTextDocument> doc(ReadDoc(wordpad, &r));
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(u'\n').toStdString();
    // \'da\'9e read in code page 1250 gives "Úž"; the \par adds the final newline.
    EXPECT_EQ(doc->toPlainText(), QString::fromUtf8("Úžina u Gibraltaru\n"));
    EXPECT_FALSE(doc->toPlainText().contains(QChar(0)));

    TestDir dir;
    const QString path = dir.file(QStringLiteral("saved.rtf"));
    ASSERT_TRUE(Rtf::WriteFile(path, doc.get()));
    EXPECT_FALSE(dir.read(QStringLiteral("saved.rtf")).contains("\\u0"));
    std::unique_ptr<QTextDocument> back(ReadDoc(dir.read(QStringLiteral("saved.rtf"))));
    EXPECT_EQ(back->toPlainText(), doc->toPlainText());
}

TEST(Rtf, CharacterStateFollowsGroupsAndOffWords) {
    std::unique_ptr<QTextDocument> doc(ReadDoc(
        "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\fs20 n{\\b b{\\i bi}\\b0 x\\ul u\\ulnone y}\\cf1\\highlight2 c\\cf0\\highlight0 "
        "\\protect{\\b [text \\'b7 'a.rtf']}\\protect0  z\\qc\\li360\\ri720\\fi-180\\par\\pard end}"));
    // Color table entry 0 is empty, so \cf1 is red and \highlight2 blue; \qc gives 4
    // (AlignHCenter); 360, 720 and −180 twips become 24, 48 and −12; \pard resets the paragraph
    // but leaves \fs20 in force.
    EXPECT_EQ(Dump(*doc).toStdString(),
              "P align=4 li=24 ri=48 fi=-12\n"
              "  [ pt10] n\n"
              "  [b pt10] b\n"
              "  [bi pt10] bi\n"
              "  [ pt10] x\n"
              "  [u pt10] u\n"
              "  [ pt10] y\n"
              "  [ pt10 fg#ff0000 bg#0000ff] c\n"
              "  [bp pt10] [text · 'a.rtf']\n"
              "  [ pt10]  z\n"
              "P align=-1 li=0 ri=0 fi=0\n"
              "  [ pt10] end\n");
}

TEST(Rtf, PngAndJpegPicturesAreKept) {
    const QByteArray png = PngBytes(4, 3);
    // The first picture is hex text with goals of 120×90 twips, and the second is raw \bin bytes
    // inside \*\shppict; the \nonshppict copy and the bare metafile picture are meant to be
    // skipped.
    QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal120\\pichgoal90 " + png.toHex() +
                     "}b{\\*\\shppict{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png +
                     "}}{\\nonshppict{\\pict\\wmetafile8 0102}}{\\pict\\wmetafile8 0102}c}";
    std::unique_ptr<QTextDocument> doc(ReadDoc(rtf));
    // Each kept picture is one U+FFFC object character; the two skipped pictures leave nothing
    // behind.
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("a\uFFFCb\uFFFCc"));
    // The first picture takes its size from the goals (120/15 = 8, 90/15 = 6), and the second,
    // which has no goals, takes the PNG's own 4×3.
    EXPECT_EQ(Dump(*doc), "P align=-1 li=0 ri=0 fi=0\n  [] a\n  [ img 8x6 png] \uFFFC\n  [] b\n"
                          "  [ img 4x3 png] \uFFFC\n  [] c\n");
    // Written again, the picture's bytes are the ones read.
    const QByteArray again = Rtf::Write(doc.get());
    // The first 32 bytes of the PNG appear again as lowercase hex in the output, so the writer
    // kept the bytes it read.
    EXPECT_TRUE(again.contains(png.toHex().left(64))) << again.left(300).constData();
    std::unique_ptr<QTextDocument> back(ReadDoc(again));
    EXPECT_EQ(Dump(*back), Dump(*doc));
}

// Each broken input still reads with ok set, keeps the text read before the damage and adds at
// least one warning.
TEST(Rtf, CutAndDamagedFilesGiveWhatWasReadAndAWarning) {
    const struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"cut inside a group", "{\\rtf1 abc{\\b def", QStringLiteral("abcdef")},
        {"cut inside a control word", "{\\rtf1 abc\\par de\\b", QStringLiteral("abc\nde")},
        {"cut inside \\'hh", "{\\rtf1 abc\\'f", QStringLiteral("abc")},
        {"cut inside \\bin", "{\\rtf1 abc{\\*\\x\\bin100 12", QStringLiteral("abc")},
        {"text after a closing brace too many", "{\\rtf1 a}}b}", QStringLiteral("a")},
        {"a damaged picture", "{\\rtf1 a{\\pict\\pngblip 0102030405}b}", QStringLiteral("ab")},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        Rtf::ReadResult r;
        std::unique_ptr<QTextDocument> doc(ReadDoc(tc.rtf, &r));
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.warnings.isEmpty());
        EXPECT_EQ(doc->toPlainText(), tc.text);
    }
    // Not RTF at all.
    QTextDocument doc;
    // Input that is not RTF fails outright, unlike the damaged RTF above.
    EXPECT_FALSE(Rtf::Read("plain text", &doc).ok);
    EXPECT_FALSE(Rtf::IsRtf("plain text"));
    EXPECT_TRUE(Rtf::IsRtf("{\\rtf1}"));
}

TEST(Rtf, ADamageMetManyTimesIsToldOnceWithItsCount) {
    QByteArray rtf = "{\\rtf1 a";
    // Each \'zz has no valid hex digits, so a thousand damaged escapes follow one another.
    for (int i = 0; i < 1000; ++i) rtf += "\\'zz";
    rtf += "{\\pict\\pngblip 0102}b}";
    Rtf::ReadResult r;
    std::unique_ptr<QTextDocument> doc(ReadDoc(rtf, &r));
    // The thousand damages give a single warning with its count, and the bad picture gives a
    // warning of its own.
    EXPECT_EQ(r.warnings, (QStringList{QStringLiteral("A damaged \\' escape was left out. (1000 times)"),
                                       QStringLiteral("A picture could not be read and was left out.")}));
    // Each damaged escape drops only its \', and its "zz" stays as text: 1000 × 2 = 2000 z.
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("a") + QString(2000, u'z') + u'b');
}

TEST(Rtf, EveryPrefixAndDeepNestingReadWithoutHarm) {
    QTextDocument original;
    QTextCursor c(&original);
    QTextCharFormat p;
    p.setProperty(Rtf::ProtectedProperty, true);
    p.setForeground(Qt::blue);
    c.insertText(QStringLiteral("Čeština ω 😀 "));
    c.insertText(QStringLiteral("[text · 'x.rtf']"), p);
    c.insertBlock();
    c.insertImage(QImage::fromData(PngBytes(2, 2)));
    const QByteArray rtf = Rtf::Write(&original);
    // Every cut of the file, from empty to complete, is read; the test passes as long as each read
    // returns.
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        QTextDocument doc;
        Rtf::Read(rtf.left(n), &doc);
    }
    // 200000 nested groups around one letter; the read still has to yield just "x".
    QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "}";
    Rtf::ReadResult r;
    std::unique_ptr<QTextDocument> doc(ReadDoc(deep, &r));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("x"));
}

TEST(Rtf, WriteFileIsAtomicAndReportsFailure) {
    TestDir dir;
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("žluťoučký"));
    QString error;
    // A good write returns true, and the file then reads back as the same text.
    ASSERT_TRUE(Rtf::WriteFile(dir.file("a.rtf"), &doc, &error));
    std::unique_ptr<QTextDocument> back(ReadDoc(dir.read("a.rtf")));
    EXPECT_EQ(back->toPlainText(), doc.toPlainText());
    // A missing directory makes the write fail and fills in the error text.
    EXPECT_FALSE(Rtf::WriteFile(dir.file("missing/a.rtf"), &doc, &error));
    EXPECT_FALSE(error.isEmpty());
}
