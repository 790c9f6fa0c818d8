// Tables under their file names: statements written for the table files
// of a directory ("from 't03_files.db' a", saved queries, the selection
// builder) run unchanged on the directory's database. Every table T gets a
// TEMP VIEW named "T.db" on each connection; the views are made again
// whenever the database's schema moved, because a table dropped and made
// anew with other columns breaks the view made on it before.
#pragma once
#include <QString>

struct sqlite3;

namespace FileNameViews {

// Adds the views' making to every connection that opens from now on
// (TDatabase::AddConnectionSetup); connections open already get them at
// their next Refresh.
void Install();
bool Installed();
// Makes the views when the connection has none yet or the schema moved
// since they were made; false with the engine's message when that failed.
bool Refresh(sqlite3* handle, QString* error = nullptr);

}  // namespace FileNameViews
