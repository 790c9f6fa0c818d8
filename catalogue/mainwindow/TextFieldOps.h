// Text operations behind the main window's field commands: title case,
// joining the lines of a memo, cleaning pasted text, the keyword heading of
// a pasted abstract, finding in a memo, the standard file name of a
// document and the DOI's address and HTML. Pure functions of their texts.
#pragma once
#include <QString>

// Upper-cases the first character, then the first character of every word
// after a blank, except the small words "a", "an", "the", "of", "in", "as"
// when a blank and at least two more characters follow them.
void TitleCase(QString& s);

// The lines of a memo (CR LF, LF or CR) trimmed, empty ones dropped, a
// final "-" dropped, joined by one blank.
QString JoinLinesText(const QString& text);

// Pasted text trimmed; line breaks (CR LF, CR or a lone LF) and pairs of
// blanks become one blank until none is left; with digitsToo the digits
// 0-9 go too.
QString CleanClipboardString(const QString& text, bool digitsToo);

// The keyword heading of a pasted abstract on a paragraph of its own: the
// first "KEY WORD" and the first "KEY-WORD" (any case) become "Keyword"
// with the next character lower-cased; then the blank before the first
// " KEYWORD" (any case) becomes two line breaks.
QString KeywordHeading(const QString& text);

// The position of the first occurrence of what in text at or after from
// that ends no later than end (the text's length when the search began);
// -1 when there is none.
int FindInText(const QString& text, const QString& what, int from, int end, bool matchCase);

// The standard file name of a document: the periodical's stem without
// blanks and dots, "_", the volume padded with "0" to volumeDigits, "_",
// the start page padded to pageDigits (or, without a start page, the
// volume-issue-pages text as it stands, or pageDigits zeros).
QString StandardFileName(const QString& periodicalStem, const QString& volume, const QString& startPage,
                         const QString& vlIsPp, int volumeDigits, int pageDigits);

// The DOI resolver's address of a DOI, the DOI trimmed and percent-encoded
// so that old DOIs with "<", ">", ";" or "#" stay one address: the plain
// form opens the DOI, the secure form goes into HTML.
QString DoiAddress(const QString& doi, bool secure);
// The one-line HTML of a DOI for the clipboard; "" for an empty DOI.
QString DoiHtml(const QString& doi);
