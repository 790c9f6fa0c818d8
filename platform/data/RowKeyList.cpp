/*
 * Keeps a table's row ids in order, either as a run (a first id and a count) or as blocks of ids
 * whose first rows sit side by side in starts_. Reading a row is arithmetic on a run, and
 * otherwise goes through the last block used or BlockOf's binary search over starts_. insert and
 * remove turn a run into blocks only when a change breaks it. They then shift the starts of the
 * blocks after the change, split a block that grows to 2*kBlock ids and drop a block left empty.
 * The id-to-block hash is made on the first look-up past 64 ids and is kept up by every change
 * after that.
 */
#include "RowKeyList.h"

#include <algorithm>

namespace {

// A block is split when it reaches twice this: small enough that finding
// an id inside its block is quick, large enough that the blocks are few.
constexpr int kBlock = 256;

}  // namespace

// Resets to an empty list that is neither a run nor indexed; assign and assignRun both start here,
// so no old block or hash entry outlives them.
void TRowKeyList::clear() {
    blocks_.clear();
    starts_.clear();
    count_ = 0;
    run_ = false;
    first_ = 0;
    blockOf_.clear();
    indexed_ = false;
}

void TRowKeyList::assignRun(qint64 first, int count) {
    clear();
    // A count of zero or less leaves the list empty and not a run, so a run always holds at least
    // one id.
    if (count <= 0) return;
    run_ = true;
    first_ = first;
    count_ = count;
}

void TRowKeyList::MakeBlocks() {
    if (!run_) return;
    // Writes out every id of the run and rebuilds through assign, which also clears run_: first_
    // 100 and count_ 3 give 100, 101, 102.
    std::vector<qint64> keys(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i) keys[static_cast<size_t>(i)] = first_ + i;
    assign(keys);
}

void TRowKeyList::assign(const std::vector<qint64>& keys) {
    clear();
    const size_t n = keys.size();
    blocks_.reserve(n / kBlock + 1);
    starts_.reserve(n / kBlock + 1);
    // Cuts the ids into blocks of kBlock: 600 ids give blocks of 256, 256 and 88, starting at rows
    // 0, 256 and 512. Each block reserves room for 2*kBlock ids, so inserts up to the split need
    // no new allocation.
    for (size_t at = 0; at < n; at += kBlock) {
        auto b = std::make_unique<Block>();
        const size_t end = std::min(n, at + kBlock);
        b->keys.reserve(2 * kBlock);
        for (size_t i = at; i < end; ++i) b->keys.append(keys[i]);
        b->index = static_cast<int>(blocks_.size());
        starts_.push_back(static_cast<int>(at));
        blocks_.push_back(std::move(b));
    }
    count_ = static_cast<int>(n);
}

int TRowKeyList::BlockOf(int row) const {
    // starts_ ascends, so the block holding row is the one just before the first start greater
    // than it: row 300 with starts 0, 256, 512 gives block 1. A row past the end falls in the last
    // block.
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), row);
    return static_cast<int>(it - starts_.begin()) - 1;
}

qint64 TRowKeyList::Blocked(int row) const {
    // A grid asks for the rows of one block one after another: the block
    // of the last row asked for is tried first.
    size_t bi = lastBlock_;
    // Falls back to the binary search when the remembered block no longer exists (after clear or
    // an erase) or does not span the row.
    if (bi >= blocks_.size() || row < starts_[bi] || row - starts_[bi] >= blocks_[bi]->keys.size()) {
        bi = static_cast<size_t>(BlockOf(row));
        lastBlock_ = bi;
    }
    return blocks_[bi]->keys[row - starts_[bi]];
}

void TRowKeyList::Index() const {
    if (indexed_) return;
    blockOf_.clear();
    blockOf_.reserve(count_);
    // Every id points to its block; an id held twice keeps only the later block.
    for (const auto& b : blocks_)
        for (qint64 k : b->keys) blockOf_.insert(k, b.get());
    indexed_ = true;
}

int TRowKeyList::indexOf(qint64 key) const {
    if (run_) return key >= first_ && key - first_ < count_ ? static_cast<int>(key - first_) : -1;
    // For a short list, a scan of the blocks costs less than making the hash.
    if (count_ <= 64) {
        for (size_t bi = 0; bi < blocks_.size(); ++bi) {
            const qsizetype i = blocks_[bi]->keys.indexOf(key);
            if (i >= 0) return starts_[bi] + static_cast<int>(i);
        }
        return -1;
    }
    Index();
    const Block* b = blockOf_.value(key, nullptr);
    if (!b) return -1;
    const qsizetype i = b->keys.indexOf(key);
    // The block's own index, kept current by Reindex, gives its first row.
    return i < 0 ? -1 : starts_[static_cast<size_t>(b->index)] + static_cast<int>(i);
}

void TRowKeyList::Shift(int fromBlock, int by) {
    for (size_t i = static_cast<size_t>(fromBlock); i < starts_.size(); ++i) starts_[i] += by;
}

void TRowKeyList::Reindex(int fromBlock) {
    for (size_t i = static_cast<size_t>(fromBlock); i < blocks_.size(); ++i) blocks_[i]->index = static_cast<int>(i);
}

void TRowKeyList::insert(int row, qint64 key) {
    // Out-of-range rows are clamped: -1 puts the id first, and anything past the end appends.
    row = std::clamp(row, 0, count_);
    if (run_) {
        // A new id after the last keeps the run.
        if (row == count_ && key == first_ + count_) {
            ++count_;
            return;
        }
        // Any other insert into a run turns it into blocks first, for example 50 put at row 1 of
        // 100..102.
        MakeBlocks();
    }
    // An empty list that is not a run gets one empty block, so the insert below has a place to go.
    if (blocks_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
        starts_.push_back(0);
    }
    // An append goes straight to the last block, which is the block BlockOf would find for the end
    // row.
    const int bi = row == count_ ? static_cast<int>(blocks_.size()) - 1 : BlockOf(row);
    Block* b = blocks_[static_cast<size_t>(bi)].get();
    b->keys.insert(row - starts_[static_cast<size_t>(bi)], key);
    ++count_;
    if (indexed_) blockOf_.insert(key, b);
    // Every later block now starts one row further on.
    Shift(bi + 1, 1);
    // A block that reaches 512 ids splits into two of 256. The tail starts kBlock rows after the
    // head, and the blocks from the tail on are numbered again.
    if (b->keys.size() >= 2 * kBlock) {
        auto tail = std::make_unique<Block>();
        tail->keys = b->keys.mid(kBlock);
        b->keys.resize(kBlock);
        if (indexed_)
            for (qint64 k : tail->keys) blockOf_.insert(k, tail.get());
        blocks_.insert(blocks_.begin() + bi + 1, std::move(tail));
        starts_.insert(starts_.begin() + bi + 1, starts_[static_cast<size_t>(bi)] + kBlock);
        Reindex(bi + 1);
    }
}

void TRowKeyList::remove(int row) {
    // Rows out of range are ignored.
    if (row < 0 || row >= count_) return;
    if (run_) {
        // The run's ends go without breaking it.
        if (row == 0 || row == count_ - 1) {
            if (row == 0) ++first_;
            // Taking the only id of a run empties the list through clear, so no run of zero ids
            // remains.
            if (--count_ == 0) clear();
            return;
        }
        // A row taken from inside a run breaks it, so the run becomes blocks first.
        MakeBlocks();
    }
    const int bi = BlockOf(row);
    Block* b = blocks_[static_cast<size_t>(bi)].get();
    const qint64 key = b->keys[row - starts_[static_cast<size_t>(bi)]];
    b->keys.remove(row - starts_[static_cast<size_t>(bi)]);
    --count_;
    if (indexed_) blockOf_.remove(key);
    Shift(bi + 1, -1);
    // An emptied block is erased together with its start, so no empty block sits among the starts,
    // and the blocks after it are numbered again.
    if (b->keys.isEmpty()) {
        blocks_.erase(blocks_.begin() + bi);
        starts_.erase(starts_.begin() + bi);
        Reindex(bi);
    }
}
