// HTML written beside page images: the page of one image with its page
// text (the control panel's Create HTML) and the pieces the catalogue's
// contents pages share with it. Texts are escaped, file names in HREF and
// SRC are percent-encoded, and the bytes are code page 1250 with every
// character it lacks as a character reference, so that browsers read the
// whole page whatever the texts hold.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace HtmlPage {

// The text with "&", "<", ">" and '"' as entities.
QString EscapeText(const QString& text);
// A relative link to a file: its name percent-encoded ("/" kept as the
// separator), safe inside a double-quoted attribute.
QString Href(const QString& relativeName);
// The lines, each ended by CR LF, in code page 1250; characters it lacks
// become "&#x...;".
QByteArray EncodeLines(const QStringList& lines);

// The settings of one Create HTML command.
struct PageSettings {
    QString h1;    // empty: no H1 line
    QString css;   // empty: no style-sheet link
    int widthLimit = 0;  // 0: none
};
// The HTML of one page: its file name, its place in the list (from 1), the
// lines of its page text and the width it is displayed with.
QStringList PageLines(const QString& pageFileName, int listIndex, const QStringList& textLines, int displayedWidth,
                      const PageSettings& settings);

}  // namespace HtmlPage
