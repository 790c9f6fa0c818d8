// The plain rules of the web download window: where an entry is saved, and
// the links that an index page of the weather institute's open-data site
// gives for the second level of its crawl.
#pragma once
#include <QString>
#include <QStringList>

namespace HtmlDownload {

// The target file of an address: dir (ending with a separator) followed by
// the part of the address after its last "/" (the whole address when it has
// none). Empty, with the reason in *refused, when that part is empty, "." or
// "..", holds a "\" or a control character, or begins with a drive ("C:x"),
// since the file would then not lie in dir. A ":" further on is an ordinary
// character of a name ("2023-05-01T10:30:00.csv").
QString TargetName(const QString& dir, const QString& address, QString* refused = nullptr);

// Writes a list of entries (the download list, the error and missing
// lists) as TextFile::writeLinesReadable does, so that an entry in any
// script reads back whole.
bool WriteList(const QString& path, const QStringList& lines, QString* error);

// No server takes an address longer than this (Apache's and nginx's request
// lines end at 8 KB), so a longer text is no link.
constexpr qsizetype MaxLinkLength = 8192;

// The links of one line of an index page: every ".csv.zip" followed by a
// quote and ">" gives the text from the "/" of the nearest "../" before it
// (looked for from ten characters before the occurrence) to the end of
// ".csv.zip"; a line where no "../" is found gives nothing further. A text
// longer than MaxLinkLength is left out and counted in *leftOut.
QStringList LinksOfLine(const QString& line, int* leftOut = nullptr);

// Appends P + link for each link of the page's lines that list lacks; gives
// the number of texts left out for their length.
int AddPageLinks(const QString& param, const QStringList& pageLines, QStringList& list);

}  // namespace HtmlDownload
