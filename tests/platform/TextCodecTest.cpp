// Code page 1250 and the line-based text files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "Cp1250.h"
#include "TestSupport.h"
#include "TextFile.h"

TEST(Cp1250, CzechLettersRoundTripAndForeignCharactersBecomeQuestionMarks) {
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy · „§“");
    const QByteArray bytes = Cp1250::encode(czech);
    // Each character here is one code page 1250 byte, so the encoded length equals the string's
    // length.
    EXPECT_EQ(bytes.size(), czech.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF8);  // ř
    EXPECT_EQ(static_cast<unsigned char>(Cp1250::encode(QStringLiteral("·"))[0]), 183);
    EXPECT_EQ(Cp1250::decode(bytes), czech);
    // Each character the code page lacks becomes one question mark, while ß, which the code page
    // holds, keeps its byte.
    EXPECT_EQ(Cp1250::encode(QStringLiteral("日本 ß")), QByteArray("?? \xDF"));
}

TEST(Cp1250, EveryByteDecodesAndEncodesBack) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    // The round trip holds only if decoding gives every one of the 256 bytes a character that
    // encodes back to that same byte.
    EXPECT_EQ(Cp1250::encode(Cp1250::decode(all)), all);
}

TEST(TextFile, ReadsEveryLineEndAndTheUtf8Mark) {
    TestDir dir;
    struct Case {
        QByteArray bytes;
        QStringList lines;
        TextFile::Encoding encoding;
    };
    // Lone CR, lone LF and CRLF each end a line, and a final line end adds no empty line. An empty
    // file gives no lines, and a leading UTF-8 mark switches the encoding and is not part of the
    // first line.
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, TextFile::Encoding::Cp1250},
        {"a\r\n", {"a"}, TextFile::Encoding::Cp1250},
        {"a\r\n\r\n", {"a", ""}, TextFile::Encoding::Cp1250},
        {"\n\nx", {"", "", "x"}, TextFile::Encoding::Cp1250},
        {"", {}, TextFile::Encoding::Cp1250},
        {"\xE8\x61s", {QStringLiteral("čas")}, TextFile::Encoding::Cp1250},
        {"\xEF\xBB\xBF\xC4\x8D\x61s\r\n\xC5\xBE", {QStringLiteral("čas"), QStringLiteral("ž")},
         TextFile::Encoding::Utf8},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString path = dir.write(QString::number(i++), c.bytes);
        const TextFile::ReadResult r = TextFile::read(path);
        ASSERT_TRUE(r.ok) << c.bytes.toStdString();
        EXPECT_EQ(r.lines, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(r.encoding, c.encoding) << c.bytes.toStdString();
    }
    // A file that does not exist reports failure instead of an empty result.
    EXPECT_FALSE(TextFile::read(dir.file("missing")).ok);
}

TEST(TextFile, WritesCrLfInCodePage1250OrUtf8WithMark) {
    TestDir dir;
    ASSERT_TRUE(TextFile::writeLines(dir.file("a.txt"), {QStringLiteral("řádek"), QString()}));
    // Every line ends in CRLF, the last and the empty one too.
    EXPECT_EQ(dir.read("a.txt"), QByteArray("\xF8\xE1\x64\x65k\r\n\r\n"));
    // With the final argument true, the UTF-8 output starts with the mark.
    ASSERT_TRUE(TextFile::writeLines(dir.file("u.txt"), {QStringLiteral("ř")}, nullptr, TextFile::Encoding::Utf8, true));
    EXPECT_EQ(dir.read("u.txt"), QByteArray("\xEF\xBB\xBF\xC5\x99\r\n"));
    // The lossless form keeps code page 1250 while it holds every character.
    ASSERT_TRUE(TextFile::writeLinesLossless(dir.file("l.txt"), {QStringLiteral("č"), QStringLiteral("x")}));
    EXPECT_EQ(dir.read("l.txt"), QByteArray("\xE8\r\nx\r\n"));
    // Cyrillic is outside code page 1250, so only the round trip is checked, not the bytes chosen.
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
    // A missing directory fails the write and fills the error text.
    EXPECT_FALSE(TextFile::writeLines(dir.file("no/such/dir/x.txt"), {QStringLiteral("x")}, &error));
    EXPECT_FALSE(error.isEmpty());

    // A file-size limit makes the write fail half-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // The old limit is kept so it can be restored.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // There are 2000 lines of 24 characters plus CRLF, which is 52,000 bytes, far past the
    // 4096-byte cap.
    const QStringList big(2000, QStringLiteral("a line that will not fit"));
    const bool ok = TextFile::writeLines(dir.file("keep.txt"), big, &error);
    // The limit is restored at once so that later writes in the process are not capped.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    // The unchanged old contents show the target is not truncated before the new contents are
    // complete.
    EXPECT_EQ(dir.read("keep.txt"), QByteArray("old contents\r\n"));
}
