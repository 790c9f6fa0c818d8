// Reading an HTML file as plain lines: a small one-pass reader that drops
// tags, turns a few of them into line breaks and markers, and decodes a few
// character entities. The link commands open ".htm" documents through it.
#pragma once
#include <QString>
#include <QStringList>

// Appends the text of the HTML file to Lines (which is not cleared first).
// False, with a warning box, when the file does not exist. The lines are in
// code page 1250 unless the file has a UTF-8 byte-order mark or declares
// charset=utf-8.
bool HtmlFileToText(const QString& FileName, QStringList& Lines);
