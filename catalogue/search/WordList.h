// The stored work of the similarity commands: the table of documents
// similar to one document ("similar.db") and the global word list
// ("wrds.db"), each written in one transaction from the named statements
// of "selects.sql". Questions and errors go through the prompt service.
#pragma once
#include <QString>

class TDatabase;
class TSectionStrings;

namespace WordList {

// The text of a named statement; an error is shown and "" returned when
// "selects.sql" has no such statement.
QString NamedStatement(const TSectionStrings& named, const QString& name);

// The copy of the documents most similar to document id03 into
// "similar.db", made anew from the table script: the rows of SimilarityTo
// in their order, at most 100, ending with the first row that shares fewer
// than 3 words. The number of rows stored; -1 when the command stops (the
// reason was shown, the old table kept).
int StoreSimilar(TDatabase* db, const TSectionStrings& named, int id03, const QString& scriptFile,
                 const QString& tablesDir);

// Word list actualize: every word of the documents' word lists (those
// with a word character) stored in "wrds.db" with its number of documents
// and its weight; words no longer listed are dropped. A word that cannot be
// stored is reported with OK (go on) and Cancel (roll everything back).
// True when the new list was committed.
bool Actualize(TDatabase* db, const TSectionStrings& named);

}  // namespace WordList
