// The row ids of a table's range in the table's order, kept in blocks so
// that a row put in or taken out anywhere costs about the same however
// long the list is, and the place of an id is found without a search.
// Ids that run without a gap are held as their first id and count alone,
// until a change in their midst makes the blocks.
#pragma once
#include <QHash>
#include <QVector>
#include <memory>
#include <vector>

class TRowKeyList {
public:
    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    void clear();
    void reserve(int) {}

    qint64 operator[](int row) const { return run_ ? first_ + row : Blocked(row); }
    qint64 value(int row, qint64 otherwise) const { return row >= 0 && row < count_ ? (*this)[row] : otherwise; }
    // The row of an id, -1 when it is not held.
    int indexOf(qint64 key) const;

    void append(qint64 key) { insert(count_, key); }
    // The list becomes these ids, in this order, in one pass.
    void assign(const std::vector<qint64>& keys);
    // The list becomes the count ids from first on, one after another.
    void assignRun(qint64 first, int count);
    void insert(int row, qint64 key);
    void remove(int row);

private:
    struct Block {
        QVector<qint64> keys;
        int index = 0;  // its place in blocks_
    };
    qint64 Blocked(int row) const;
    // The run of ids made into blocks, before a change that breaks it.
    void MakeBlocks();
    // The block holding a row (the last block for the row after the end).
    int BlockOf(int row) const;
    // The first rows of the blocks from that one on moved by `by`.
    void Shift(int fromBlock, int by);
    // Blocks from that one on told their places again.
    void Reindex(int fromBlock);
    void Index() const;

    std::vector<std::unique_ptr<Block>> blocks_;
    // The row of each block's first key, side by side so that a change
    // moves them in one pass over memory.
    std::vector<int> starts_;
    int count_ = 0;
    // While run_, the ids are first_, first_ + 1, ... and there are no blocks.
    bool run_ = false;
    qint64 first_ = 0;
    // Which block holds an id; made on the first look-up and kept up after.
    mutable QHash<qint64, Block*> blockOf_;
    mutable bool indexed_ = false;
    mutable size_t lastBlock_ = 0;
};
