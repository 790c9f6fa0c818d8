// The table browser's "DB Copy": the shown data copied to another store.
// The kind of store follows from the extension of the chosen file name: a
// table file (dBase, Paradox, delimited text, an SQLite database) by batch
// move in the chosen mode, an Excel workbook, an MS Access database; the
// right mouse button offers the kinds of store.
//
// While rows are written the browser's progress panel shows how far the
// copy got, with a Cancel that leaves the destination as it was.
#pragma once
#include <QString>

class TBatchDestination;
class TFormTable;

// The file save dialog of the copy, opened with a filter entry (1 text,
// 2 dBase, 3 Paradox, 4 Excel, 5 MS Access, 6 every file) and a default
// extension; false on Cancel.
bool DBCopySaveDlg(TFormTable* form, int filterIndex, const QString& defaultExt, QString& fileName);

// "DB Copy" pressed, and the right mouse button on it.
void DBCopyClick(TFormTable* form);
void DBCopyChoiceClick(TFormTable* form);

// Copy by the extension of the name (stored or native form).
void CopyTableToFile(TFormTable* form, const QString& fileName);
// An empty name asks for it.
void CopyTableToMSAccess(TFormTable* form, const QString& fileName);
void CopyTableToMSSql(TFormTable* form);
// Lets the user pick or define the key the update modes match on; false
// when cancelled (the destination is then unchanged).
bool ChooseDestinationIndex(TFormTable* form, TBatchDestination* table);

// Sets the browser's DB Copy hooks.
void InstallDBCopy();
