// The document of the keyword-search window: its file name, opening a
// file into the window's text (plain text, RTF, or HTML read as plain
// lines) and emptying it.
#pragma once
#include <QString>

class QTextEdit;

namespace KwDocument {

// The file the window opens; empty when none.
QString& CurrentName();
// Loads CurrentName() (or a file chosen in the open dialog when empty)
// into the empty editor; ext gets the lower-cased extension with its dot.
bool Open(QTextEdit* editor, const QString& filter, QString& ext);
// Empties the editor and forgets the name.
void Clear(QTextEdit* editor);

}  // namespace KwDocument
