// References of a document record as text: the plain reference of the
// Reference window, its HTML cite and the short source citation of the
// browse lists. Pure functions of one record, shared with the export.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include "BiblioRecord.h"

struct TReferenceOptions {
    QChar NameSeparator = u',';      // between two authors (a blank follows)
    QChar ForenameSeparator = u' ';  // replaces the first comma of a name
    bool DOI = false;
    bool Comment = false;
    bool Keywords = false;
};

// The resolver address that an HTML cite puts before a DOI.
inline const QString DoiPrefix = QStringLiteral("https://doi.org/");

// The author separator as used between names: the character and a blank,
// or a single blank when the character is one.
QString AuthorSeparatorOf(QChar nameSeparator);

// The authors in order, each with its first comma replaced by the
// forename separator (unless that is a comma), joined by the author
// separator; the trimmed document name when that leaves nothing.
QString AuthorList(const TBiblioRecord& rec, const TReferenceOptions& options);

// The plain reference, with the DOI, comment and keywords as the options say.
QString PlainReference(const TBiblioRecord& rec, const TReferenceOptions& options);

// The element names and classes of "htmltags.ini": name=element[;class].
using THtmlTags = QHash<QString, QString>;
THtmlTags ParseHtmlTags(const QStringList& lines);

// Text as HTML inside the element that tags give the name ("div" without
// a class for a missing name). The text is escaped unless it is markup
// already (raw).
QString HtmlTag(const QString& text, const QString& name, const THtmlTags& tags, bool raw = false);

// The HTML cite of the record.
QString HtmlCite(const TBiblioRecord& rec, const TReferenceOptions& options, const THtmlTags& tags);

// The short source citation: periodical or publisher, volume, issue, pages.
QString CitationSource(const TBiblioRecord& rec);
