// The keyword search without windows: a text's lines become a sorted list
// of words, the omitted-word and replacement dictionaries are applied to
// it, and the keywords and phrases of the dictionaries that occur in the
// text are proposed.
//
// Everything here works on texts and dictionaries held in memory; the
// keyword-search window reads the dictionaries (KeywordStore) and writes
// what the user accepts.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace KeywordEngine {

// The decimal separator that makes "3.5" a number: the system locale's,
// unless a test set another (nullopt restores the locale's).
QChar DecimalSeparator();
void SetDecimalSeparator(std::optional<QChar> separator);

// "0" to "9", "-", "+", "<", ">" and the decimal separator.
bool IsNumberChar(QChar c, QChar decimalSeparator);
bool IsNumberChar(QChar c);
// A word that counts as a number: "12a", "-2", "4th"; not "1st", "x12".
bool IsNumberWord(const QString& word, QChar decimalSeparator);

// Control characters become blanks, leading and trailing blanks go, runs
// of blanks become one; with underscores every remaining blank becomes "_".
QString NormalizeBlanks(const QString& s, bool underscores);

// The words of a text: sorted, each word once, compared without regard
// to case. A word keeps the form it was first added in.
class TWordList {
public:
    // False when the word was there already.
    bool Add(const QString& word);
    // The same for a word of a text lowered already.
    bool AddLowered(QStringView word);
    bool Remove(const QString& word);
    bool Contains(const QString& word) const { return entries_.contains(word.toLower()); }
    // The entry that stands for the word ("" when absent).
    QString Entry(const QString& word) const { return entries_.value(word.toLower()); }
    // Look-ups by a key that is lower case already.
    const QString* FindKey(const QString& lowerKey) const {
        auto it = entries_.constFind(lowerKey);
        return it == entries_.constEnd() ? nullptr : &*it;
    }
    bool RemoveKey(const QString& lowerKey) { return entries_.remove(lowerKey); }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.isEmpty(); }
    void Clear() { entries_.clear(); }
    // The entries in sorted order.
    QStringList Items() const;
    void Assign(const QStringList& words);

private:
    QHash<QString, QString> entries_;  // lower-case key -> entry
};

// Adds the words of one line (a paragraph of the text) to the list.
void AddLineWords(const QString& line, TWordList& list, QChar decimalSeparator);
// The words of every line of at least two characters.
void BuildWordList(const QStringList& lines, TWordList& list);

// The four dictionaries, each in its table's order, with the lower-case
// keys of their look-ups made once.
struct TDictionaries {
    struct Keyword {
        QString kw;
        QString key;  // lower case
    };
    struct Phrase {
        QString word;
        QString phrase;
        QString key;  // the word in lower case
    };
    struct Replace {
        QString word;
        QString kw;
        QString key;
    };
    QVector<Keyword> keywords;  // Kw order
    QVector<Phrase> phrases;    // Word;Phrase order
    QVector<Replace> replaces;  // Word order
    QStringList omit;           // Word order

    void AddKeyword(const QString& kw) { keywords.append({kw, kw.toLower()}); }
    void AddPhrase(const QString& word, const QString& phrase) { phrases.append({word, phrase, word.toLower()}); }
    void AddReplace(const QString& word, const QString& kw) { replaces.append({word, kw, word.toLower()}); }
};

// Removes the omitted words, then applies each replacement in the
// dictionary's order (so a chain a→b, b→c takes a to c).
void ApplyOmitAndReplace(const TDictionaries& dict, TWordList& list);

struct TProposals {
    QStringList keywords;  // in the order found, as the word list holds them
    QStringList phrases;
};

// The keywords of the dictionary that are words of the list, and the
// phrases whose first word is in the list and whose text occurs in the
// lines (lower-cased, blanks normalised, a phrase may run on over the
// following lines).
TProposals Propose(const TDictionaries& dict, const TWordList& list, const QStringList& lines);

// A phrase whose trigger occurs in at most this many lines is looked for in
// those lines one by one, the others all in one pass over the text; both
// find the same. A test sets it (0: every phrase in the one pass; nullopt
// restores the default).
void SetFewTriggerLines(std::optional<int> lines);

// The whole search over lines already in memory: word list, dictionaries
// applied, proposals.
TProposals Search(const TDictionaries& dict, const QStringList& lines, TWordList& list);

}  // namespace KeywordEngine
