// The selection stored as the table "sel.db" of the catalogue database:
// one row of Id_01, Id_02, Id_03 per selected document, in selection
// order, read by the browse list's statements and the similarity matrix.
#pragma once
#include <QStringList>

class QObject;
class TDatabase;

namespace SelectionStore {

// Writes the keys as rows of the selection table in one transaction. With
// replace the table is first dropped (when exists) and created anew from
// the table script; otherwise the rows are added to it. Errors are shown
// (the engine's, the script's, a key that is not one) and nothing of the
// call stays: false.
bool Store(TDatabase* db, const QString& scriptFile, const QString& tablesDir, const QStringList& keys, bool replace,
           bool exists, QObject* owner);

// The keys whose documents the catalogue holds under them, in their order;
// a line that is no key stays (going to it says why). *missing counts the
// keys left out. Asks the database in a few statements, however long the
// list; on an engine error every key is kept.
QStringList Present(TDatabase* db, const QStringList& keys, int* missing);

}  // namespace SelectionStore
