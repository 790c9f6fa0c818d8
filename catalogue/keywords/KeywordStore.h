// What the keyword search reads from and writes to the catalogue: the four
// dictionaries, held in memory until a row of one of them is written; the omitted
// words and replacements the user accepted in a review; and a document's
// keywords, phrases and word list.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "KeywordEngine.h"

class TDatabase;

namespace KeywordStore {

// The dictionaries of the database, read once and kept while they stay
// as they were (no row of them written on this connection, no other
// connection's commit, no rows added or removed). Null after the engine's message was
// shown.
std::shared_ptr<const KeywordEngine::TDictionaries> Dictionaries(TDatabase* db);
// The same for one of many searches in a row (a batch run), on a
// connection that removes no dictionary rows meanwhile: the dictionaries
// read before are kept while this connection wrote none of their rows and
// no other connection committed, without counting their rows again.
std::shared_ptr<const KeywordEngine::TDictionaries> RunDictionaries(TDatabase* db);
// Forgets the dictionaries read: the next search reads them again.
void Invalidate();

// The review's result: the omitted words (each stored once) and the
// replacement lines "word;replacement" (stored unless the word has a
// replacement already), in one transaction. False when nothing was stored;
// the engine's message was shown.
bool StoreReview(TDatabase* db, const QStringList& omit, const QStringList& replaceLines);

// A document's results, in one transaction: the keywords and phrases that
// are not stored for it yet are added; with deleteOldWords its stored word
// list is dropped first, with saveWords the words are added. A failing
// item shows its save-error message and the others go on.
struct TSaved {
    bool committed = false;
    QStringList keywords, phrases, words;  // the rows added
};
TSaved SaveResults(TDatabase* db, int id03, const QStringList& keywords, const QStringList& phrases,
                   const QStringList& words, bool deleteOldWords, bool saveWords);

}  // namespace KeywordStore
