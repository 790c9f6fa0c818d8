// Reading and writing 8-bit text files as lists of lines, the way the
// programs' settings, lists and exports are kept.
//
// Reading accepts lines ended by CR LF, LF or CR; a UTF-8 byte-order mark
// makes the file UTF-8, otherwise it is code page 1250. A final line break
// does not make an empty last line. Writing ends every line with CR LF and
// replaces the file atomically, so a failed write leaves the old file whole.
//
// Paths are in the stored Windows form or native; both go through PathUnit.
#pragma once
#include <QString>
#include <QStringList>

namespace TextFile {

enum class Encoding { Cp1250, Utf8 };

struct ReadResult {
    bool ok = false;
    QStringList lines;
    Encoding encoding = Encoding::Cp1250;
    QString error;  // the file system's message when !ok
};

ReadResult read(const QString& path);

// Splits already decoded text into lines (CR LF, LF or CR).
QStringList splitLines(const QString& text);

// Reads the lines, or an empty list when the file cannot be read.
QStringList readLines(const QString& path);

// Writes the lines each ended by CR LF. A UTF-8 file gets a byte-order mark
// when withBom is set. Returns false with the file system's message in
// *error when the file cannot be written; the old file is then unchanged.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr,
                Encoding encoding = Encoding::Cp1250, bool withBom = false);

// Writes the lines in code page 1250 when it holds every character, else
// in UTF-8 with a byte-order mark, so that no character is lost: for files
// that name paths, which on this system may use any script.
bool writeLinesLossless(const QString& path, const QStringList& lines, QString* error = nullptr);

// Whole-file forms for texts that are not line lists.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace TextFile
