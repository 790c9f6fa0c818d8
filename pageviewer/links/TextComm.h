// Link commands: bracketed statements in a rich-text document that open
// another document ("[text · '...']"), run or open a file ("[exec · '...']"),
// show the pages of a directory ("[open · '...','JPG']") or one page of the
// image window ("[scan · p002.jpg]"). One runner serves both programs.
#pragma once
#include <QString>

#include "Prompt.h"

class QWidget;
class TRichEdit;

// The file shown in the rich edit by FollowLink or OpenTextDocument; empty
// when none.
extern QString CurrentDocumentName;
// One-shot permission to change protected text: set it before the change;
// the rich edit's protection-change handler answers with it and clears it.
extern bool AllowProtectChange;

// The protection-change answer every rich edit that shows statements gives.
bool ProtectChangeAnswer();
// Installs that answer as the editor's protection-change handler.
void UseLinkProtection(TRichEdit* Editor);

// Runs the statement around the caret. Quiet shows the pages of "[open · "
// without the information box; Owner is the window issuing the command.
void FollowLink(TRichEdit* Editor, bool Quiet, QWidget* Owner);
// Empties the rich edit, protected text included, and forgets the document.
void ClearDocument(TRichEdit* Editor);
// Loads CurrentDocumentName (or, when it is empty and OpenDialog is given,
// a file chosen with it) into the empty rich edit; Ext receives the
// lower-cased extension with its dot.
bool OpenTextDocument(TRichEdit* Editor, const Prompt::FileRequest* OpenDialog, QString& Ext);
// Selects the inside of the next statement: from the caret when nothing
// is selected, else from one past the selection's start.
bool FindNextLink(TRichEdit* Editor);
// Completes the statement selected from its "[" and gives its address
// (empty when there is none); Statement and CloseQuote receive the
// statement's text and the closing quote's place in the text after the
// first quote.
bool ReadLinkAddress(TRichEdit* Editor, const QString& CommandWord, QString& Address, QString* Statement = nullptr,
                     int* CloseQuote = nullptr);

// The inserted form of a statement: the command word and its dot bold,
// the whole statement protected. Inserted at the caret.
bool InsertLinkStatement(TRichEdit* Editor, const QString& Statement);
