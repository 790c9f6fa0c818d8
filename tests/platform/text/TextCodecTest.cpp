// Code page 1250 and the line-based text files.
#include <QDateTime>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringDecoder>

#include "Cp1250.h"
#include "RichEdit.h"
#include "TestSupport.h"
#include "TextFile.h"

TEST(Cp1250, CzechLettersRoundTripAndForeignCharactersBecomeQuestionMarks) {
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy · „§“");
    const QByteArray bytes = Cp1250::encode(czech);
    EXPECT_EQ(bytes.size(), czech.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF8);  // ř
    EXPECT_EQ(static_cast<unsigned char>(Cp1250::encode(QStringLiteral("·"))[0]), 183);
    EXPECT_EQ(Cp1250::decode(bytes), czech);
    EXPECT_EQ(Cp1250::encode(QStringLiteral("日本 ß")), QByteArray("?? \xDF"));
}

TEST(Cp1250, EveryByteDecodesAndEncodesBack) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(Cp1250::encode(Cp1250::decode(all)), all);
}

TEST(TextFile, ReadsEveryLineEndAndEveryEncodingByOneRule) {
    TestDir dir;
    using E = TextFile::Encoding;
    struct Case {
        QByteArray bytes;
        QStringList lines;
        E encoding;
        bool bom;
    };
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, E::Cp1250, false},
        {"a\r\n", {"a"}, E::Cp1250, false},
        {"a\r\n\r\n", {"a", ""}, E::Cp1250, false},
        {"\n\nx", {"", "", "x"}, E::Cp1250, false},
        {"", {}, E::Cp1250, false},
        {"\xE8\x61s", {QStringLiteral("čas")}, E::Cp1250, false},
        {"\xEF\xBB\xBF\xC4\x8D\x61s\r\n\xC5\xBE", {QStringLiteral("čas"), QStringLiteral("ž")}, E::Utf8, true},
        // Valid UTF-8 without a mark is UTF-8, not code page 1250.
        {"Dir=C:\\P\xC5\x99\xC3\xADklad\r\n", {QStringLiteral("Dir=C:\\Příklad")}, E::Utf8, false},
        // Code page 1250 that is not valid UTF-8 ("Žluť").
        {"\x8Elu\x9D", {QStringLiteral("Žluť")}, E::Cp1250, false},
        {QByteArray("\xFF\xFE" "a\0\x0D\x01\r\0\n\0", 10), {QStringLiteral("ač")}, E::Utf16LE, true},
        {QByteArray("\xFE\xFF\0a\x01\x0D", 6), {QStringLiteral("ač")}, E::Utf16BE, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir.write(QString::number(i++), c.bytes);
        const TextFile::ReadResult r = TextFile::read(path);
        ASSERT_TRUE(r.ok) << c.bytes.toStdString();
        EXPECT_EQ(r.lines, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(r.encoding, c.encoding) << c.bytes.toStdString();
        EXPECT_EQ(r.bom, c.bom) << c.bytes.toStdString();
    }
    EXPECT_FALSE(TextFile::read(dir.file("missing")).ok);
}

// Short texts as editors write them, in code page 1250 and in UTF-8. Some
// 1250 texts are valid UTF-8 by chance ("Úž" is DA 9E); they must still
// read as 1250, through the file reader and the rich edit alike.
TEST(TextFile, ShortTextsReadInTheEncodingTheyWereWrittenIn) {
    TestDir dir;
    using E = TextFile::Encoding;
    const char* samples[] = {
        // Czech; an accented capital before "…" or a closing quote
        "Úžina u Gibraltaru", "Úškrn", "PÍŠE", "VĚŠTEC", "VÝŠKA", "Příliš žluťoučký kůň", "ZDROJŮ…", "SÚ…",
        "SEZNAM POHLEDŮ“", "TOTÉŽ", "BANGLADÉŠ", "NEJVÝŠE", "paměť…", "KEĎŽE", "TEĎ…", "UVNITŘ…", "ZÚŽÍ…",
        // Slovak
        "MÔŽE", "Úľ", "Ďaleko na východe", "Ľúbostná báseň", "SPÄŤ", "DĹŽKA", "KEĎ…", "NAJMÄ…", "DEVÄŤ",
        // Polish
        "KÓŁKO", "DÓŻA", "Zażółć gęślą jaźń", "Łódź", "CZĘŚCI", "ZAMKNĘŁA", "PÓŹNIEJSZA", "KOŃ…",
        // German, Hungarian
        "Grüße aus München", "Größe", "ÄRGER über Öl", "zu groß…", "ALMENÜ…",
    };
    int i = 0;
    for (const char* sample : samples) {
        const QString text = QString::fromUtf8(sample);
        for (const E e : {E::Cp1250, E::Utf8}) {
            const QByteArray bytes = e == E::Cp1250 ? Cp1250::encode(text) : text.toUtf8();
            const QString path = dir.write(QString::number(i++) + QStringLiteral(".txt"), bytes + "\r\n");
            const TextFile::ReadResult r = TextFile::read(path);
            EXPECT_EQ(r.lines, QStringList{text}) << sample << (e == E::Utf8 ? " UTF-8" : " 1250");
            EXPECT_EQ(r.encoding, e) << sample;
            TRichEdit edit;
            ASSERT_TRUE(edit.LoadFromFile(path));
            EXPECT_EQ(edit.toPlainText(), text) << sample << " in the rich edit";
        }
    }
    // UTF-8 stays UTF-8 in any script, alone or beside Latin words, with
    // letters decomposed, marks on letters that have no composed form and
    // emoji sequences; many of these hold no byte that code page 1250
    // lacks, so only the shape of the text tells.
    const char* utf8[] = {
        "Москва, 1905", "5 μm, α-helix", "Ελληνικά", "x ≤ 2 → y ± 1 €", "Cafe\xCC\x81 Z\xCC\x8Cizkov",
        "Ψυχή – душа", "Ĳssel ﬁnal", "Ślůsarz 😀",
        "北京大学", "基于CNN的图像分割", "ZnO纳米线", "A和B", "李", "Zhang Wei 张伟", "東京「こんにちは」",
        "محمد بن سلمان", "Ahmad أحمد", "שלום עולם", "नमस्ते दुनिया", "Příliš 中文",
        "C\xCC\x86vancara", "x\xCC\x84 = 5", "Nguye\xCC\x82\xCC\x83n", "Москва\xCC\x81", "\xE2\x9D\xA4\xEF\xB8\x8F",
        // A small letter ending an acronym: no word holds "ĹŻ", nor "Ă«"
        // where Albanian closes a quotation.
        "Seznam PINů", "Oprava HDDů.txt", "NJë", "Grüße vom ADAC, GRüße",
    };
    for (const char* sample : utf8) {
        const QString path = dir.write(QString::number(i++) + QStringLiteral(".txt"), QByteArray(sample));
        const TextFile::ReadResult r = TextFile::read(path);
        EXPECT_EQ(r.encoding, E::Utf8) << sample;
        EXPECT_EQ(r.lines, QStringList{QString::fromUtf8(sample)}) << sample;
    }
}

// Whole files as other programs write them in UTF-8 without a mark: a page
// text that Notepad saved with a Japanese quotation, a settings file that a
// Linux editor saved with an Arabic name. Each reads as UTF-8 through the
// file reader and through the rich edit that shows page texts.
TEST(TextFile, WholeFilesWithOtherScriptsReadAsUtf8) {
    TestDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"page012.txt",
         "Strana 12\r\n"
         "Kurosawa v Rašomonu (羅生門, 1950) nechává dřevorubce říct: 「人は自分のことを話すとき、かならず粉飾する」\r\n"
         "(Lidé o sobě nemluví pravdu.)\r\n"},
        {"Lumivardex.ini", "[Main]\nUser=أحمد الخطيب (Ahmad al-Khatib)\nWorkDir=C:\\Data\\\n"},
    };
    for (const auto& f : files) {
        const QString path = dir.write(QLatin1String(f.name), f.bytes);
        const QStringList expected = TextFile::splitLines(QString::fromUtf8(f.bytes));
        const TextFile::ReadResult r = TextFile::read(path);
        EXPECT_EQ(r.encoding, TextFile::Encoding::Utf8) << f.name;
        EXPECT_EQ(r.lines, expected) << f.name;
        TRichEdit edit;
        ASSERT_TRUE(edit.LoadFromFile(path));
        EXPECT_EQ(edit.toPlainText(), expected.join(u'\n')) << f.name;
    }
}

namespace {

struct Translation {
    QString language;
    QString text;
};

// A fixture's texts: real messages of many languages (translations.txt),
// acronyms with their endings (acronyms.txt).
QList<Translation> Translations(const char* fixture = "translations.txt") {
    QFile f(QStringLiteral(LV_FIXTURES_DIR "/text/") + QLatin1String(fixture));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<Translation> out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        if (line.startsWith(u'#') || tab < 0) continue;
        QString text;
        for (qsizetype i = tab + 1; i < line.size(); ++i) {
            if (line[i] == u'\\' && i + 1 < line.size()) text += line[++i] == u'n' ? QChar(u'\n') : line[i];
            else text += line[i];
        }
        out.append({line.left(tab), text});
    }
    return out;
}

// The text with one of the characters that real exports carry and that
// fit neither reading: the Symbol-font bullets and signs that Word leaves,
// the C1 controls that web pages leave for ’, – and …, emoji newer than
// the tables, a private-use character; before, after or inside the text.
QString WithOddCharacter(const QString& text, int k) {
    static const char32_t odd[] = {0xF0B7, 0xF0B0, 0xF0B1, 0xF0A3, 0xF0B3, 0xF0A7, 0x0092, 0x0096, 0x0085, 0x1FA77, 0x1FAE8, 0xE000};
    const QString c = QString::fromUcs4(&odd[k % std::size(odd)], 1);
    const QStringList words = text.split(u' ');
    const QString first = words.mid(0, (words.size() + 1) / 2).join(u' '), rest = words.mid((words.size() + 1) / 2).join(u' ');
    switch (k % 5) {
        case 0: return c + u'\t' + text;
        case 1: return text + u' ' + c;
        case 2: return first + c + u' ' + rest;
        case 3: return first + u' ' + c + u' ' + rest;
        default: return QStringLiteral("20") + c + QStringLiteral("C, ") + text;
    }
}

// The text with its first Latin letter that has a Cyrillic twin typed as
// that twin ("Tоmsk"); empty when it has none.
QString WithLookAlike(const QString& text) {
    static const QString latin = QStringLiteral("oaecpxOAECPXTHKM"), cyrillic = QStringLiteral("оаесрхОАЕСРХТНКМ");
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const qsizetype k = latin.indexOf(text[i]); k >= 0) return text.left(i) + cyrillic[k] + text.mid(i + 1);
    return QString();
}

// The text, or one word of it, with the signs that code page 1250 holds,
// where writers put them.
QString WithSigns(const QString& text, int k) {
    static const char* patterns[] = {"• %1", "%1…", "„%1“", "“%1”", "»%1«", "‘%1’", "%1 – ", "© %1",
                                     "§ 5 %1", "%1 ±2 °C", "%1 (1998–2003)", "%1®", "%1 — %1"};
    const QString p = QString::fromUtf8(patterns[k % std::size(patterns)]);
    QStringList words = text.split(u' ');
    if (k % 2 || words.size() < 2) return QString(p).replace(QStringLiteral("%1"), text);
    QString& w = words[(k / 2) % words.size()];
    w = QString(p).replace(QStringLiteral("%1"), w);
    return words.join(u' ');
}

// Texts written as other programs write them: in UTF-8 without a mark
// and, where code page 1250 holds them, in 1250; as they are, in capitals
// (where 1250 is most often valid UTF-8 too), with the characters that fit
// neither reading added, with a look-alike letter, and all texts of a
// language as one long file. Gives those that read back otherwise, and
// counts the 1250 texts whose bytes are valid UTF-8 too.
QStringList MisreadForms(const QList<Translation>& texts, int* ambiguous) {
    using E = TextFile::Encoding;
    QStringList wrong;
    auto expect = [&](const QString& language, const QString& text, E e, const char* form) {
        const QByteArray bytes = e == E::Utf8 ? text.toUtf8() : Cp1250::encode(text);
        if (!std::any_of(bytes.cbegin(), bytes.cend(), [](char b) { return static_cast<unsigned char>(b) > 127; })) return;
        if (e == E::Cp1250) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            (void)utf8.decode(bytes);
            if (!utf8.hasError()) ++*ambiguous;
        }
        E got = E::Utf16LE;
        if (TextFile::decode(bytes, &got) != text || got != e)
            wrong << language + u' ' + QLatin1String(form) + (e == E::Utf8 ? QStringLiteral(" UTF-8: ") : QStringLiteral(" 1250: ")) +
                         text.left(80);
    };
    QMap<QString, QStringList> utf8Long, cp1250Long;
    int k = 0;
    for (const auto& [language, text] : texts) {
        ++k;
        const QString caps = text.toUpper();
        const QString odd = WithOddCharacter(text, k), signs = WithSigns(text, k), capsSigns = WithSigns(caps, k + 1);
        expect(language, text, E::Utf8, "as it is");
        expect(language, caps, E::Utf8, "in capitals");
        expect(language, odd, E::Utf8, "with an odd character");
        if (const QString look = WithLookAlike(text); !look.isEmpty()) expect(language, look, E::Utf8, "with a look-alike");
        utf8Long[language] << (k % 3 ? text : odd);
        for (const QString& t : {text, caps, signs, capsSigns})
            if (Cp1250::canEncode(t)) expect(language, t, E::Cp1250, t == text ? "as it is" : "in capitals or with signs");
        if (Cp1250::canEncode(signs)) cp1250Long[language] << (k % 3 ? text : signs);
    }
    for (auto it = utf8Long.cbegin(); it != utf8Long.cend(); ++it)
        expect(it.key(), it->join(QStringLiteral("\r\n")), E::Utf8, "as one file");
    for (auto it = cp1250Long.cbegin(); it != cp1250Long.cend(); ++it)
        expect(it.key(), it->join(QStringLiteral("\r\n")), E::Cp1250, "as one file");
    return wrong;
}

}  // namespace

// Real texts of many languages, in every form above.
TEST(TextFile, RealTextsOfManyLanguagesReadInTheEncodingTheyWereWrittenIn) {
    const QList<Translation> texts = Translations();
    ASSERT_GT(texts.size(), 1000) << "the fixture of translations is missing";
    int ambiguous = 0;
    const QStringList wrong = MisreadForms(texts, &ambiguous);
    // The fixture holds texts whose 1250 bytes are valid UTF-8 too.
    EXPECT_GT(ambiguous, 150);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " read wrongly, e.g.\n"
                                 << wrong.mid(0, 25).join(u'\n').toStdString();
}

// Acronyms with endings in the languages of code page 1250, in every form
// above: in UTF-8 a small letter after capitals ("PINů") reads in the code
// page as two capitals that no word holds side by side ("PINĹŻ"), while
// "SPÄŤ", "DĹŽKA" and "NAJMÄ" in 1250 stay so. Then the whole class: each
// small letter of those languages ending a word after capitals, alone, in
// a name, a list line and a path. Three read in the code page as a pair
// that words hold and stay 1250 alone: "č" as the Slovak "ÄŤ" of "SPÄŤ",
// "đ" as "Ä‘" after "NAJMÄ", "î" as a Romanian word and "®".
TEST(TextFile, AcronymsWithEndingsReadInTheEncodingTheyWereWrittenIn) {
    const QList<Translation> texts = Translations("acronyms.txt");
    ASSERT_GT(texts.size(), 80) << "the fixture of acronyms is missing";
    int ambiguous = 0;
    QStringList wrong = MisreadForms(texts, &ambiguous);
    EXPECT_GT(ambiguous, 10);

    const char* acronyms[] = {"PIN", "HDD", "SMS", "ISBN", "PDF", "USB", "DVD", "IP", "NATO", "NJ"};
    const char* frames[] = {"%1", "Seznam %1", "Oprava %1.txt", "%1 a PUK", "(%1)", "%1, %1", "Skeny/Seznam %1.pdf"};
    const QString letters = QStringLiteral("áäăâćďéěëíĺľłńňóôöőŕřśšşșţțťúůüűýźżžßç");
    for (const QChar letter : letters)
        for (const char* acronym : acronyms)
            for (const char* frame : frames) {
                const QString text = QString::fromLatin1(frame).arg(QLatin1String(acronym) + letter);
                if (TextFile::decode(text.toUtf8()) != text) wrong << QStringLiteral("class UTF-8: ") + text;
            }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " read wrongly, e.g.\n"
                                 << wrong.mid(0, 25).join(u'\n').toStdString();
}

// A text of combining marks or joiners, as a damaged or hostile file holds
// them: a megabyte of marks on one letter, of marks of two classes that
// normalising sorts, of joiners, of marks on no letter after a line, each
// read in a child process whose CPU time is limited (a hang is killed
// there and does not hold up the suite).
TEST(TextFile, AMegabyteOfMarksOrJoinersIsReadWithoutHanging) {
    TestDir dir;
    QString alternating = QStringLiteral("a");
    for (int k = 0; k < 1024 * 1024 / 2; ++k) alternating += QChar(k % 2 ? 0x0300 : 0x0316);
    const QString texts[] = {QStringLiteral("a") + QString(1024 * 1024 / 2, QChar(0x0300)),
                             QString(1024 * 1024 / 3, QChar(0x200D)), alternating,
                             QStringLiteral("Seznam PINů ") + QString(1024 * 1024 / 2, QChar(0x0300))};
    int n = 0;
    for (const QString& text : texts) {
        const QString path = dir.write(QStringLiteral("marks%1.txt").arg(n++), text.toUtf8());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit cpu{20, 30};
            setrlimit(RLIMIT_CPU, &cpu);
            const TextFile::ReadResult r = TextFile::read(path);
            _exit(r.ok && r.encoding == TextFile::Encoding::Utf8 && r.lines == QStringList{text} ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "text " << n << " killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "text " << n << " read as other text";
    }
}

TEST(TextFile, LosslessWritesKeepTheEncodingTheFileWasReadIn) {
    TestDir dir;
    struct Case {
        QByteArray before;
        QStringList lines;
        QByteArray after;
    };
    const Case cases[] = {
        // UTF-8 without a mark is written back so, never encoded twice.
        {"A=\xC5\x99\r\n", {QStringLiteral("A=ř"), "B=1"}, "A=\xC5\x99\r\nB=1\r\n"},
        {"\xEF\xBB\xBF" "A=\xC5\x99\r\n", {QStringLiteral("A=ř")}, "\xEF\xBB\xBF" "A=\xC5\x99\r\n"},
        {QByteArray("\xFF\xFE" "A\0\r\0\n\0", 8), {QStringLiteral("A=ř")},
         QByteArray("\xFF\xFE" "A\0=\0\x59\x01\r\0\n\0", 12)},
        {"A=\xF8\r\n", {QStringLiteral("A=ř")}, "A=\xF8\r\n"},
        {"A=\xF8\r\n", {QStringLiteral("A=ř"), QStringLiteral("B=Д")}, "\xEF\xBB\xBF" "A=\xC5\x99\r\nB=\xD0\x94\r\n"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir.write(QString::number(i++), c.before);
        ASSERT_TRUE(TextFile::writeLinesLossless(path, c.lines));
        EXPECT_EQ(dir.read(QString::number(i - 1)), c.after) << i;
        EXPECT_EQ(TextFile::readLines(path), c.lines) << i;
    }
}

// Lists and settings whose text code page 1250 holds, though its bytes are
// valid UTF-8 too and some read back as other text by the rule ("PÄŤ" as
// "Pč", a Romanian "ORIZONTALĂ…" as "ORIZONTALÅ", a folder "KOMORÂ…" with a
// control): such a file is written in UTF-8 with its mark, any other stays
// code page 1250; UTF-8 without a mark that would read as code page 1250
// gets its mark too. Every writer of lists, new files and old alike.
TEST(TextFile, ListsAndSettingsReadBackAsWritten) {
    TestDir dir;
    const QList<QStringList> lists = {
        Utf8List({"c/SPÄŤ.zip", "c/DĹŽKA.zip"}),
        Utf8List({"c/PÄŤ.zip"}),
        Utf8List({"[Lumivardex]", "TempDir=C:\\Data\\PAMÄŤ\\", "Tables=C:\\Data\\CZĘŚCI\\"}),
        Utf8List({"[Lumivardex]", "TempDir=C:\\Skeny\\PÄŤ\\", "Tables=C:\\Data\\CZĘŚCI\\"}),
        Utf8List({"Title=VIZIBIL PE ORIZONTALĂ…", "Dir=D:\\KOMORÂ…\\"}),
        Utf8List({"ع", "غ"}),
        Utf8List({"Příliš žluťoučký kůň", "ZDROJŮ…", "ÚŽINA"}),
    };
    const struct {
        const char* writer;
        QByteArray old;  // the file before, if any
    } writers[] = {{"readable", {}}, {"lossless", {}}, {"lossless", "A=\xE8\r\n"}, {"lossless", "A=\xC4\x8D\r\n"}};
    int n = 0;
    for (const QStringList& lines : lists) {
        const QString text = TextFile::joinLines(lines);
        const bool cp1250 = Cp1250::canEncode(text) && TextFile::decode(Cp1250::encode(text)) == text;
        for (const auto& w : writers) {
            const QString name = QString::number(n++);
            if (!w.old.isEmpty()) dir.write(name, w.old);
            ASSERT_TRUE(qstrcmp(w.writer, "readable") ? TextFile::writeLinesLossless(dir.file(name), lines)
                                                      : TextFile::writeLinesReadable(dir.file(name), lines));
            EXPECT_EQ(TextFile::readLines(dir.file(name)), lines) << w.writer << " over " << w.old.toStdString();
            const QByteArray bytes = dir.read(name);
            if (w.old.startsWith("A=\xC4")) continue;
            if (cp1250) EXPECT_EQ(bytes, Cp1250::encode(text)) << w.writer;
            else EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << w.writer;
        }
    }
    // Every text of the fixture in capitals and with "…" after it, where
    // the code page holds it.
    for (const auto& [language, text] : Translations()) {
        const QString caps = text.toUpper() + QStringLiteral("…");
        if (!Cp1250::canEncode(caps)) continue;
        const QStringList lines = TextFile::splitLines(caps);
        ASSERT_TRUE(TextFile::writeLinesReadable(dir.file(QStringLiteral("t")), lines));
        EXPECT_EQ(TextFile::readLines(dir.file(QStringLiteral("t"))), lines);
    }
}

TEST(TextFile, WritesCrLfInCodePage1250OrUtf8WithMark) {
    TestDir dir;
    ASSERT_TRUE(TextFile::writeLines(dir.file("a.txt"), {QStringLiteral("řádek"), QString()}));
    EXPECT_EQ(dir.read("a.txt"), QByteArray("\xF8\xE1\x64\x65k\r\n\r\n"));
    ASSERT_TRUE(TextFile::writeLines(dir.file("u.txt"), {QStringLiteral("ř")}, nullptr, TextFile::Encoding::Utf8, true));
    EXPECT_EQ(dir.read("u.txt"), QByteArray("\xEF\xBB\xBF\xC5\x99\r\n"));
    // The lossless form keeps code page 1250 while it holds every character.
    ASSERT_TRUE(TextFile::writeLinesLossless(dir.file("l.txt"), {QStringLiteral("č"), QStringLiteral("x")}));
    EXPECT_EQ(dir.read("l.txt"), QByteArray("\xE8\r\nx\r\n"));
    ASSERT_TRUE(TextFile::writeLinesLossless(dir.file("l.txt"), {QStringLiteral("č"), QStringLiteral("Данные")}));
    EXPECT_EQ(TextFile::readLines(dir.file("l.txt")), (QStringList{QStringLiteral("č"), QStringLiteral("Данные")}));
    // Windows-form paths go through the drive table.
    ASSERT_TRUE(TextFile::writeLines(dir.winFile("w.txt"), {QStringLiteral("x")}));
    EXPECT_EQ(TextFile::readLines(dir.file("w.txt")), QStringList{QStringLiteral("x")});
}

TEST(TextFile, AFailedWriteLeavesTheOldFileWhole) {
    TestDir dir;
    dir.write("keep.txt", "old contents\r\n");
    QString error;
    EXPECT_FALSE(TextFile::writeLines(dir.file("no/such/dir/x.txt"), {QStringLiteral("x")}, &error));
    EXPECT_FALSE(error.isEmpty());

    // A file-size limit makes the write fail half-way, as a full disk would.
    {
        DiskFull full(4096);
        const QStringList big(2000, QStringLiteral("a line that will not fit"));
        EXPECT_FALSE(TextFile::writeLines(dir.file("keep.txt"), big, &error));
    }
    EXPECT_EQ(dir.read("keep.txt"), QByteArray("old contents\r\n"));
}

TEST(TextFile, ASmallFileOnAFullDiskKeepsItsOldContentsAndSaysWhy) {
    TestDir dir;
    dir.write("workdirs.ini", "C:\\data\\\r\n");
    QFile::setPermissions(dir.file("workdirs.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (long room : {0L, 5L}) {
        QString error;
        bool ok = true;
        {
            DiskFull full(room);
            ok = TextFile::writeLinesLossless(dir.file("workdirs.ini"), {QStringLiteral("C:\\other\\")}, &error);
        }
        EXPECT_FALSE(ok) << room;
        EXPECT_FALSE(error.isEmpty()) << room;
        EXPECT_EQ(dir.read("workdirs.ini"), QByteArray("C:\\data\\\r\n")) << room;
    }
    // No half-written copy is left beside it; a good write keeps the permissions.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"workdirs.ini"});
    ASSERT_TRUE(TextFile::writeLines(dir.file("workdirs.ini"), {QStringLiteral("C:\\other\\")}));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(dir.file("workdirs.ini")) & others);
}

TEST(TextFile, AProcessKilledWhileWritingLeavesTheOldOrTheNewFileNeverAMix) {
    TestDir dir;
    const QStringList a(3000, QStringLiteral("Tables=C:\\old\\tables\\"));
    const QStringList b(3000, QStringLiteral("Tables=D:\\new\\other tables\\"));
    ASSERT_TRUE(TextFile::writeLines(dir.file("Lumivardex.ini"), a));
    const QByteArray bytesA = dir.read("Lumivardex.ini");
    ASSERT_TRUE(TextFile::writeLines(dir.file("b.ini"), b));
    const QByteArray bytesB = dir.read("b.ini");
    for (int delayUs : {300, 1500, 4000, 9000}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) TextFile::writeLines(dir.file("Lumivardex.ini"), i % 2 ? a : b);
        }
        usleep(static_cast<useconds_t>(delayUs));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray now = dir.read("Lumivardex.ini");
        EXPECT_TRUE(now == bytesA || now == bytesB) << delayUs << " us: " << now.size() << " bytes";
    }
    // What the killed writes left goes with the next write; files of the
    // user's named as copies of the file stay, old ones too (earlier
    // versions named their copies so, and no one can tell them apart).
    const QDateTime old = QDateTime::currentDateTime().addYears(-1);
    for (const char* name : {"Lumivardex.ini.Ab3xY9", "Lumivardex.ini.backup", "b.ini.Q-1234"}) {
        QFile f(dir.write(QLatin1String(name), "the user's"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(TextFile::writeLines(dir.file("Lumivardex.ini"), a));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Lumivardex.ini", "Lumivardex.ini.Ab3xY9", "Lumivardex.ini.backup", "b.ini", "b.ini.Q-1234"}));
}
