// The stores a batch move writes table files into: dBase (".dbf" with its
// ".dbt" memos), Paradox (".db" with its ".mb"), a delimited text table
// (".txt" described by its ".sch") and a table of an SQLite database file
// (".sqlite", ".sqlite3", ".db3"; the table is named by the file).
//
// File stores hold the rows in memory while the move runs and match keys
// there (no index file is kept); the whole new table is written under
// another name beside the old one, synced, and only then put in its place.
// The SQLite store runs the move in one transaction: a re-written table is
// dropped, created and filled inside it.
#pragma once
#include <memory>

#include "BatchMove.h"

namespace BatchStores {

enum class Kind { None, DBase, Paradox, Text, Sqlite };

// The store a file name's extension (case ignored) stands for.
Kind KindOf(const QString& fileName);

// A destination for the table file at a native path; null (the reason in
// *error) when the extension names no store.
std::unique_ptr<TBatchDestination> Open(const QString& nativePath, QString* error);

}  // namespace BatchStores
