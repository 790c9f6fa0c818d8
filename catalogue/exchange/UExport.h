// The records of the citation and RIS export as text, and the bytes an
// export file gets: code page 1250 with CR LF, or UTF-8 with a byte-order
// mark for a new file whose text the code page cannot hold.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "BiblioRecord.h"

// One file of an export run: its records are gathered and the file is
// written whole at the end, so a cancelled or failed export leaves every
// file as it was.
struct TExportTarget {
    QString Path;
    bool Append = false;  // the records continue the file as it is
    QByteArray OldBytes;  // the file's bytes when appending
    bool Utf8 = false;    // the file appended to is UTF-8 or UTF-16
    QString Text;         // this export's records
    QStringList Lossy;    // records that lose characters the file's code page lacks
    int Records = 0;
};

namespace Export {

// A memo as one line: its lines joined, empty lines skipped, with one
// blank between two lines unless the text so far ends with a blank or the
// next line begins with a blank, ",", "-", ".", ":" or ";".
QString JoinMemoLines(const QString& memo);
// prefix + value + suffix when the value is not empty, else nothing.
QString FieldPart(const QString& prefix, const QString& value, const QString& suffix);
// The same for a memo, joined as one line.
QString MemoPart(const QString& prefix, const QString& memo, const QString& suffix);

// One RIS record (it begins with CR LF and ends with "ER  -" and CR LF);
// address is the directory as the export writes it.
QString RisRecord(const TBiblioRecord& rec, const QString& address);
// One citation ending in the link command that opens the document's
// pages; commentLabel introduces the comment ("Comment: ").
QString CitationRecord(const TBiblioRecord& rec, const QString& address, const QString& commentLabel);

// Whether an export file of this name gets RIS records.
bool IsRisFile(const QString& fileName);
// The export file of a document in directory (its stored address) under
// the export file setting: in that directory when the setting begins with
// "#\" ("" when the document has none), else the setting itself.
QString FileOfDocument(const QString& setting, const QString& directory);

// The bytes of an export text for a file: a new file is code page 1250
// when that holds every character and reads back as the same text, else
// UTF-8 with a byte-order mark; text appended to an existing file (old)
// takes that file's encoding, and the earlier records never come to say
// other text: UTF-8 that would read otherwise gets a byte-order mark, code
// page 1250 that would becomes UTF-8 with one, its records as they read.
QByteArray EncodeNew(const QString& text);
QByteArray EncodeAppended(const QByteArray& old, const QString& text);

}  // namespace Export
