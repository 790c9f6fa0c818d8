#include "MultiMatcher.h"

#include <algorithm>
#include <deque>

TMultiMatcher::TMultiMatcher() : root_(65536, 0), used_(65536, false) { nodes_.emplace_back(); }

int TMultiMatcher::AddPattern(const QString& pattern) {
    if (built_ || pattern.isEmpty()) return -1;
    auto found = ids_.constFind(pattern);
    if (found != ids_.constEnd()) return *found;
    int node = 0;
    for (QChar qc : pattern) {
        const char16_t c = qc.unicode();
        used_[c] = true;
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
}
