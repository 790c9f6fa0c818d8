// An ordered list of document keys with a hash of each key's first
// position: looking a key up, adding it when absent and appending take
// constant time however long the list grows, and the order is kept. It
// reads as a list of strings, so code that walks a selection or a search
// result treats it as one.
#pragma once
#include <QHash>
#include <QStringList>

class TKeyList {
public:
    TKeyList() = default;
    TKeyList(const QStringList& keys) { *this = keys; }  // NOLINT: reads as the list it holds
    TKeyList(std::initializer_list<QString> keys) : TKeyList(QStringList(keys)) {}
    TKeyList& operator=(const QStringList& keys);

    const QStringList& Keys() const { return keys_; }
    operator const QStringList&() const { return keys_; }  // NOLINT

    qsizetype size() const { return keys_.size(); }
    qsizetype count() const { return keys_.size(); }
    bool isEmpty() const { return keys_.isEmpty(); }
    const QString& at(qsizetype i) const { return keys_.at(i); }
    const QString& operator[](qsizetype i) const { return keys_.at(i); }
    const QString& first() const { return keys_.first(); }
    const QString& last() const { return keys_.last(); }
    QStringList::const_iterator begin() const { return keys_.cbegin(); }
    QStringList::const_iterator end() const { return keys_.cend(); }

    // The first position of the key, -1 when absent.
    qsizetype indexOf(const QString& key) const { return first_.value(key, -1); }
    bool contains(const QString& key) const { return first_.contains(key); }

    // Appends the key when the list lacks it; true when it was appended.
    bool AddIfAbsent(const QString& key);
    void append(const QString& key);
    TKeyList& operator<<(const QString& key) {
        append(key);
        return *this;
    }
    void reserve(qsizetype n) {
        keys_.reserve(n);
        first_.reserve(n);
    }

    // Removals re-index the positions after the one removed.
    void removeAt(qsizetype i);
    void removeFirst() { removeAt(0); }
    void removeLast() { removeAt(keys_.size() - 1); }
    void replace(qsizetype i, const QString& key);
    void clear();

    // Drops every key for which drop(key) holds, in one pass; the number
    // dropped.
    template <class Pred>
    qsizetype RemoveIf(Pred drop) {
        const qsizetype before = keys_.size();
        keys_.removeIf(drop);
        if (keys_.size() != before) Reindex();
        return before - keys_.size();
    }

    friend bool operator==(const TKeyList& a, const TKeyList& b) { return a.keys_ == b.keys_; }
    friend bool operator==(const TKeyList& a, const QStringList& b) { return a.keys_ == b; }
    friend bool operator==(const QStringList& a, const TKeyList& b) { return a == b.keys_; }

private:
    void Reindex();
    QStringList keys_;
    QHash<QString, qsizetype> first_;
};
