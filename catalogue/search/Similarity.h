// Document similarity by shared words: the two table-valued functions that
// the shipped statements of "selects.sql" read, registered on every
// connection of the catalogue, and the small rules of the global word list.
//
//   similarity_to(id)   rows (Id_03, cnt): every other document that shares
//                       words with document id and how many, most first,
//                       ties by Id_03.
//   similarity_matrix   rows (Id_03a, Id_03b, cnt): every pair a < b of the
//                       documents stored in "sel" that share words, by a
//                       then b.
//
// Both count in C++ over the word table's indexes; neither needs GROUP BY.
#pragma once
#include <QString>

struct sqlite3;

namespace Similarity {

// Registers both functions on a connection; false with the engine's
// message in *error. Every database opened after the first call to
// InstallOnConnections gets them as it opens.
bool RegisterFunctions(sqlite3* db, QString* error);
void InstallOnConnections();

}  // namespace Similarity

// True when S holds at least one word character: a character whose code
// page 1250 code is below 32, is not one of the code page's digits,
// blanks, punctuation and symbols, or that the code page lacks.
bool HasWordCharacter(const QString& s);

// The weight of a word found in c of the n documents that have a word
// list: -(c/n)*ln(c/n), rounded to 6 decimals (0 when n is 0).
double WordWeight(qint64 c, qint64 n);
