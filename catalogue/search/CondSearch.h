// The condition search over the whole catalogue: rows of a connective
// (AND, OR, NOT), a field and a value, applied from top to bottom to a list
// of document keys. Every value is bound to its statement; the column
// searched comes from a fixed table by the field's index, never from text
// the user typed.
#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "KeyList.h"

class TDatabase;

namespace CondSearch {

// The fields in the order of the search dialog's field picker.
enum Field { Keyword, Phrase, Name, Author, Year, Title, Periodical, Publisher, Comment, Directory, FieldCount };
// The interface text of each field's name, in that order.
extern const int FieldTextIds[FieldCount];
// The field's name in the current interface language, first letter upper.
QString FieldText(int field);
// The field a grid cell names: its name in English or Czech, without
// regard to case; -1 for an empty cell and FieldCount for any other text.
int FieldOfText(const QString& text);

// Letters a-z upper-cased, every other character as it is (SQLite's own
// upper() does the same without ICU, so both sides of a test agree).
QString UpperAZ(const QString& text);

struct Condition {
    QString connective;  // "AND", "OR", "NOT"; empty or other text adds like OR
    int field = -1;      // -1: the row is skipped
    QString value;
};

enum class Connective { Or, And, Not };
Connective ConnectiveOf(const QString& text);

struct Hit {
    int id01, id02, id03;
};
// The documents one condition finds when ordered is set: by the field's
// value and then by the ids, a title or comment in the documents' own
// order. An empty value finds nothing. False with
// the engine's message in *error.
bool Hits(TDatabase* db, int field, const QString& value, bool ordered, QList<Hit>& hits, QString* error);

// Applies the conditions in order to found (which the caller empties
// first). At an engine error the list is as it was before that row, the
// rows below are not run, the message is in *error and the result false.
// proceed, when given, is asked before each row with the number of rows
// done; false stops the search there (false with an empty *error).
bool Run(TDatabase* db, const QList<Condition>& conditions, TKeyList& found, QString* error,
         const std::function<bool(int done)>& proceed = {});

}  // namespace CondSearch
