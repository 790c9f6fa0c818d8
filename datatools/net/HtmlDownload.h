// The plain rules of the web download window: where an entry is saved, and
// the links that an index page of the weather institute's open-data site
// gives for the second level of its crawl.
#pragma once
#include <QString>
#include <QStringList>

namespace HtmlDownload {

// The target file of an address: dir followed by the part of the address
// after its last "/" (the whole address when it has none). Empty when that
// part is empty, "." or "..", or holds a "\", a ":" (a drive prefix) or a
// control character, since the file would then not lie in dir.
QString TargetName(const QString& dir, const QString& address);

// Writes a list of entries (the download list, the error and missing
// lists) in code page 1250 while that holds every entry, else in UTF-8
// with a byte-order mark, so that an entry in any script reads back whole.
bool WriteList(const QString& path, const QStringList& lines, QString* error);

// The links of one line of an index page: every ".csv.zip" followed by a
// quote and ">" gives the text from the "/" of the nearest "../" before it
// (looked for from ten characters before the occurrence) to the end of
// ".csv.zip"; a line where no "../" is found gives nothing further.
QStringList LinksOfLine(const QString& line);

// Appends P + link for each link of the page's lines that list lacks.
void AddPageLinks(const QString& param, const QStringList& pageLines, QStringList& list);

}  // namespace HtmlDownload
