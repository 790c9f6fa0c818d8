// Reading and writing 8-bit text files as lists of lines, the way the
// programs' settings, lists and exports are kept.
//
// Reading accepts lines ended by CR LF, LF or CR. The encoding is read by
// one rule: a byte-order mark (UTF-8 or UTF-16) says it; else text that is
// valid UTF-8 and has a byte above 127 is UTF-8, in any script, unless more
// of its characters show the marks of code page 1250 read as UTF-8 (a lone
// letter of another script inside or as a short word, "ڞina" for "Úžina",
// a stray mark on a Latin letter, "P͊E" for "PÍŠE", a small letter after
// capitals, "SPč" for "SPÄŤ", where the code page reads letters that its
// languages' words hold side by side, not "PINů") than are ordinary
// letters and signs of UTF-8 text, and it holds nothing that such a text
// cannot; else it is code page 1250. Characters that fit neither (private-use, controls, emoji, letters
// newer than the character tables, a look-alike letter) count for neither.
// writeLinesReadable and writeLinesLossless write so that the rule reads
// back the same text.
// A final line break does not make an empty last line. Writing ends every
// line with CR LF and replaces the file atomically: every byte is written
// and flushed to the disk before the old file is replaced, so a failed
// write (a full disk) leaves the old file whole and is reported.
//
// Paths are in the stored Windows form or native; both go through PathUnit.
#pragma once
#include <QString>
#include <QStringList>

namespace TextFile {

enum class Encoding { Cp1250, Utf8, Utf16LE, Utf16BE };

struct ReadResult {
    bool ok = false;
    QStringList lines;
    Encoding encoding = Encoding::Cp1250;
    bool bom = false;  // the file began with a byte-order mark
    QString error;     // the file system's message when !ok
};

ReadResult read(const QString& path);

// Decodes a whole file's bytes by the rule above.
QString decode(const QByteArray& bytes, Encoding* encoding = nullptr, bool* bom = nullptr);

// Splits already decoded text into lines (CR LF, LF or CR).
QStringList splitLines(const QString& text);

// Reads the lines, or an empty list when the file cannot be read.
QStringList readLines(const QString& path);

// Writes the lines each ended by CR LF. A Unicode file gets a byte-order
// mark when withBom is set (UTF-16 always has one). Returns false with the
// file system's message in *error when the file cannot be written; the old
// file is then unchanged.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr,
                Encoding encoding = Encoding::Cp1250, bool withBom = false);

// The text of lines, each ended by CR LF as the writers end them.
QString joinLines(const QStringList& lines);

// Text in the bytes that a file gets when this program reads it back by the
// rule above: in the encoding asked for (code page 1250 only when it holds
// every character) when its bytes read back as the same text, else in
// UTF-8 with a byte-order mark, which always does.
struct Encoded {
    QByteArray bytes;
    Encoding encoding = Encoding::Cp1250;
    bool bom = false;
};
Encoded encodeReadable(const QString& text, Encoding encoding = Encoding::Cp1250, bool withBom = false);

// Writes the lines in code page 1250 when that holds them and reads back as
// the same lines, else in UTF-8 with a byte-order mark. For the lists and
// tables that this program writes anew and reads again.
bool writeLinesReadable(const QString& path, const QStringList& lines, QString* error = nullptr);

// Writes the lines so that no character is lost and they read back as
// written, in the encoding the file has now: a file read as UTF-8 or
// UTF-16 stays so (with or without its mark); a code page 1250 or new file
// is written as writeLinesReadable writes it; and any file whose bytes
// would read back as other text gets UTF-8 with a byte-order mark. For
// files that name paths, which on this system may use any script.
bool writeLinesLossless(const QString& path, const QStringList& lines, QString* error = nullptr);

// Whole-file forms for texts that are not line lists.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace TextFile
