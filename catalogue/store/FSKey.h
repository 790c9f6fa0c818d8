// The document key: a document as one text of 19 characters, its set, disk
// and document ids as six decimal digits each and a status character
// (blank normally). Selections, search results and selection files hold
// documents in this form.
#pragma once
#include <QString>

QString MakeFSKey(int id01, int id02, int id03);
// Reads the three ids of a key; false (ids untouched) when one of the
// six-character fields is not a decimal number.
bool SplitFSKey(const QString& key, int& id01, int& id02, int& id03);
