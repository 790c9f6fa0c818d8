// Data sets over an SQL database (Qt SQL on SQLite): the database of a
// directory, tables with an index order, ranges and master links, and
// queries with parameters.
//
// A directory's database is the one file DatabaseFileName in it, so a
// database keeps the directory ("PATH") that the catalogue names, and "a
// table file exists" means the table exists in that directory's database.
// Table file names map to SQL names through SqlTableName alone.
//
// A table keeps only the row ids of its range, in index order, and reads
// the rows themselves one at a time or in small windows (a detail range of
// narrow rows comes whole with its ids); it reads through the connection's
// SQLite handle with statements kept while it is open. A query reads its
// result through Qt SQL in blocks as the cursor advances.
#pragma once
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTable.h"
