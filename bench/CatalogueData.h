// The catalogue the benchmarks read: 100,000 documents in 1,000 sets with
// their keywords, phrases, authors and words, made from the shipped table
// script in a temporary directory (or kept in LV_BENCH_DIR).
#pragma once
#include <sqlite3.h>

#include <QString>
#include <string>

namespace BenchData {

constexpr int kSets = 1000;
constexpr int kDocsPerSet = 100;
constexpr int kDocs = kSets * kDocsPerSet;

// The tables directory (stored form) and the database file.
extern QString g_winDir;
extern std::string g_file;

void Check(int rc, sqlite3* db, const char* what);
void BuildCatalogue();
void RemoveCatalogue();

// The tables of the two sizes the row benchmarks run at: t03_files itself
// and its first 10,000 rows in a table made by the same statement, which
// MakeFilesTables makes (again).
QString FilesTable(int rows);
void MakeFilesTables();

}  // namespace BenchData
