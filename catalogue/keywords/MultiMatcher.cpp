#include "MultiMatcher.h"

#include <algorithm>
#include <deque>

TMultiMatcher::TMultiMatcher() : root_(65536, 0), class_(65536, 0) { nodes_.emplace_back(); }

int TMultiMatcher::AddPattern(const QString& pattern) {
    if (built_ || pattern.isEmpty()) return -1;
    auto found = ids_.constFind(pattern);
    if (found != ids_.constEnd()) return *found;
    int node = 0;
    for (QChar qc : pattern) {
        const char16_t c = qc.unicode();
        class_[c] = 1;
        const uint64_t key = (static_cast<uint64_t>(node) << 16) | c;
        auto it = trie_.find(key);
        if (it == trie_.end()) {
            nodes_.emplace_back();
            it = trie_.emplace(key, static_cast<int>(nodes_.size() - 1)).first;
        }
        node = it->second;
    }
    const int id = static_cast<int>(lengths_.size());
    lengths_.push_back(static_cast<int>(pattern.size()));
    nodes_[static_cast<size_t>(node)].pattern = id;
    ids_.insert(pattern, id);
    return id;
}

void TMultiMatcher::Build() {
    if (built_) return;
    built_ = true;
    // Each node's children as one sorted run of edges.
    std::vector<std::pair<uint64_t, int>> all(trie_.begin(), trie_.end());
    std::sort(all.begin(), all.end());
    edges_.reserve(all.size());
    for (const auto& [key, child] : all) {
        const int parent = static_cast<int>(key >> 16);
        const char16_t c = static_cast<char16_t>(key & 0xFFFF);
        Node& n = nodes_[static_cast<size_t>(parent)];
        if (n.edgeCount == 0) n.edgeBegin = static_cast<int>(edges_.size());
        ++n.edgeCount;
        edges_.push_back({c, child});
        if (parent == 0) root_[c] = child;
    }
    trie_.clear();
    ids_.clear();

    // Fail links breadth first: a node's fail is the longest proper suffix
    // of its text that is a node too.
    std::deque<int> queue;
    const Node& root = nodes_[0];
    for (int k = 0; k < root.edgeCount; ++k) queue.push_back(edges_[static_cast<size_t>(root.edgeBegin + k)].to);
    while (!queue.empty()) {
        const int u = queue.front();
        queue.pop_front();
        const Node nu = nodes_[static_cast<size_t>(u)];
        for (int k = 0; k < nu.edgeCount; ++k) {
            const Edge e = edges_[static_cast<size_t>(nu.edgeBegin + k)];
            int f = nu.fail;
            int next;
            while ((next = Step(f, e.c)) < 0) f = nodes_[static_cast<size_t>(f)].fail;
            Node& v = nodes_[static_cast<size_t>(e.to)];
            v.fail = next == e.to ? 0 : next;
            const Node& fv = nodes_[static_cast<size_t>(v.fail)];
            v.output = fv.pattern >= 0 ? v.fail : fv.output;
            queue.push_back(e.to);
        }
    }

    // The nodes with many children (near the root, where a text spends most
    // steps) get a row of every character's next state, so a step there is
    // one look-up instead of a search of the edges and the fail chain.
    const auto used = std::count_if(class_.begin(), class_.end(), [](uint16_t k) { return k != 0; });
    if (used >= 65535) return;  // every column would not fit the class numbers
    std::vector<char16_t> chars;
    for (int c = 0; c < 65536; ++c)
        if (class_[static_cast<size_t>(c)]) {
            chars.push_back(static_cast<char16_t>(c));
            class_[static_cast<size_t>(c)] = static_cast<uint16_t>(chars.size());
        }
    const size_t columns = chars.size();
    for (size_t u = 1; u < nodes_.size(); ++u) {
        const int edgeCount = nodes_[u].edgeCount;
        if (edgeCount < 6 || static_cast<size_t>(edgeCount) * 8 < columns) continue;
        const size_t row = dense_.size();
        dense_.resize(row + columns);
        for (size_t k = 0; k < columns; ++k) {
            int f = static_cast<int>(u);
            int next;
            while ((next = Step(f, chars[k])) < 0) f = nodes_[static_cast<size_t>(f)].fail;
            dense_[row + k] = next;
        }
        nodes_[u].dense = static_cast<int>(row);
    }
}
