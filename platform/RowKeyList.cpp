/*
 * Keeps one 64-bit key per row in order, split into blocks that each record the row of their first
 * key, so an insert or remove moves keys in one block and then only renumbers the later block
 * starts. Key lookups use a key-to-block hash. The hash is built on first need, kept current by
 * insert and remove, and dropped by clear.
 */
#include "RowKeyList.h"

#include <algorithm>

namespace {

constexpr int kBlock = 1024;  // a block is split when it reaches twice this

}  // namespace

void TRowKeyList::clear() {
    blocks_.clear();
    count_ = 0;
    blockOf_.clear();
    indexed_ = false;
}

// With block starts 0, 1024 and 2048, row 1500 stops upper_bound at the third block, so block 1 is
// returned.
int TRowKeyList::BlockOf(int row) const {
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                               [](int r, const std::unique_ptr<Block>& b) { return r < b->start; });
    return static_cast<int>(it - blocks_.begin()) - 1;
}

qint64 TRowKeyList::operator[](int row) const {
    const Block& b = *blocks_[BlockOf(row)];
    return b.keys[row - b.start];
}

void TRowKeyList::Index() const {
    if (indexed_) return;
    blockOf_.clear();
    blockOf_.reserve(count_);
    for (const auto& b : blocks_)
        for (qint64 k : b->keys) blockOf_.insert(k, b.get());
    indexed_ = true;
}

int TRowKeyList::indexOf(qint64 key) const {
    // Up to 64 keys are scanned directly; longer lists use the hash and search only the one block
    // it names.
    if (count_ <= 64) {
        for (const auto& b : blocks_) {
            const qsizetype i = b->keys.indexOf(key);
            if (i >= 0) return b->start + static_cast<int>(i);
        }
        return -1;
    }
    Index();
    const Block* b = blockOf_.value(key, nullptr);
    if (!b) return -1;
    const qsizetype i = b->keys.indexOf(key);
    return i < 0 ? -1 : b->start + static_cast<int>(i);
}

void TRowKeyList::Renumber(int fromBlock) {
    int start = fromBlock > 0 ? blocks_[fromBlock - 1]->start + static_cast<int>(blocks_[fromBlock - 1]->keys.size()) : 0;
    for (size_t i = static_cast<size_t>(fromBlock); i < blocks_.size(); ++i) {
        blocks_[i]->start = start;
        start += static_cast<int>(blocks_[i]->keys.size());
    }
}

void TRowKeyList::insert(int row, qint64 key) {
    row = std::clamp(row, 0, count_);
    if (blocks_.empty()) blocks_.push_back(std::make_unique<Block>());
    int bi = row == count_ ? static_cast<int>(blocks_.size()) - 1 : BlockOf(row);
    Block* b = blocks_[bi].get();
    b->keys.insert(row - b->start, key);
    ++count_;
    if (indexed_) blockOf_.insert(key, b);
    // At 2048 keys the block is cut into two of 1024; keys left in the first half keep their hash
    // entries, and the tail's entries are repointed to the new block.
    if (b->keys.size() >= 2 * kBlock) {
        auto tail = std::make_unique<Block>();
        tail->keys = b->keys.mid(kBlock);
        b->keys.resize(kBlock);
        if (indexed_)
            for (qint64 k : tail->keys) blockOf_.insert(k, tail.get());
        blocks_.insert(blocks_.begin() + bi + 1, std::move(tail));
    }
    Renumber(bi + 1);
}

void TRowKeyList::remove(int row) {
    if (row < 0 || row >= count_) return;
    const int bi = BlockOf(row);
    Block* b = blocks_[bi].get();
    const qint64 key = b->keys[row - b->start];
    b->keys.remove(row - b->start);
    --count_;
    if (indexed_) blockOf_.remove(key);
    // An emptied block is erased rather than left with a start equal to the next block's.
    if (b->keys.isEmpty()) {
        blocks_.erase(blocks_.begin() + bi);
        Renumber(bi);
    } else {
        Renumber(bi + 1);
    }
}
