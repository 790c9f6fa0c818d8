/*
 * Keeps keys_ and first_ in step. first_ maps each distinct key to the lowest position it holds.
 * Appends and removal of the last entry update the hash directly; other changes rebuild it with
 * Reindex.
 */
#include "KeyList.h"

TKeyList& TKeyList::operator=(const QStringList& keys) {
    keys_ = keys;
    Reindex();
    return *this;
}

namespace {

// Records the position unless the key has one already; true when recorded.
bool FirstPosition(QHash<QString, qsizetype>& first, const QString& key, qsizetype at) {
    // The hash size tells whether operator[] inserted the key; an existing slot is left unchanged.
    const qsizetype before = first.size();
    qsizetype& slot = first[key];
    if (first.size() == before) return false;
    slot = at;
    return true;
}

}  // namespace

bool TKeyList::AddIfAbsent(const QString& key) {
    if (!FirstPosition(first_, key, keys_.size())) return false;
    keys_.append(key);
    return true;
}

void TKeyList::append(const QString& key) {
    // Appending a duplicate keeps the earlier position as its first.
    FirstPosition(first_, key, keys_.size());
    keys_.append(key);
}

void TKeyList::removeAt(qsizetype i) {
    if (i < 0 || i >= keys_.size()) return;
    if (i == keys_.size() - 1) {
        // The last entry: only its own position can change.
        const QString key = keys_.takeLast();
        // The entry is dropped only when this was the key's first position. For "a","b","a",
        // removing the last "a" keeps first "a" at 0.
        if (first_.value(key, -1) == i) first_.remove(key);
        return;
    }
    // Positions after i shift down by one, so the whole hash is rebuilt; this takes time linear in
    // the list.
    keys_.removeAt(i);
    Reindex();
}

void TKeyList::replace(qsizetype i, const QString& key) {
    if (i < 0 || i >= keys_.size()) return;
    keys_[i] = key;
    Reindex();
}

void TKeyList::clear() {
    keys_.clear();
    first_.clear();
}

void TKeyList::Reindex() {
    first_.clear();
    first_.reserve(keys_.size());
    for (qsizetype i = 0; i < keys_.size(); ++i) FirstPosition(first_, keys_[i], i);
}
