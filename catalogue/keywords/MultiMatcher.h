// A matcher of many fixed strings at once (Aho-Corasick): built once over
// the patterns, it reports every occurrence of every pattern in one pass
// over a text, however many patterns there are.
#pragma once
#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TMultiMatcher {
public:
    TMultiMatcher();
    // Adds a pattern (not empty) and gives its number; the same text gives
    // the same number again. Only before Build().
    int AddPattern(const QString& pattern);
    void Build();
    int PatternCount() const { return static_cast<int>(lengths_.size()); }
    int PatternLength(int id) const { return lengths_[static_cast<size_t>(id)]; }

    // Calls onMatch(pattern, start) for every occurrence, in the order
    // their ends come in the text.
    template <class F>
    void Scan(QStringView text, F&& onMatch) const {
        int state = 0;
        const qsizetype n = text.size();
        const char16_t* p = text.utf16();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (!used_[c]) {
                state = 0;
                continue;
            }
            int next;
            while ((next = Step(state, c)) < 0) state = nodes_[static_cast<size_t>(state)].fail;
            state = next;
            for (int t = nodes_[static_cast<size_t>(state)].pattern >= 0 ? state : nodes_[static_cast<size_t>(state)].output;
                 t > 0; t = nodes_[static_cast<size_t>(t)].output) {
                const int id = nodes_[static_cast<size_t>(t)].pattern;
                onMatch(id, static_cast<int>(i + 1 - lengths_[static_cast<size_t>(id)]));
            }
        }
    }

private:
    struct Node {
        int fail = 0;
        int output = 0;    // the next node on the fail chain that ends a pattern (0: none)
        int pattern = -1;  // the pattern that ends here
        int edgeBegin = 0;
        int edgeCount = 0;
    };
    struct Edge {
        char16_t c;
        int to;
    };
    // The child of a node by a character; at the root every character
    // has one (the root itself when no pattern starts with it). -1: none.
    int Step(int state, char16_t c) const {
        if (state == 0) return root_[c];
        const Node& n = nodes_[static_cast<size_t>(state)];
        const Edge* e = edges_.data() + n.edgeBegin;
        for (int k = 0; k < n.edgeCount; ++k)
            if (e[k].c == c) return e[k].to;
        return -1;
    }

    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<int> root_;     // 65536 entries
    std::vector<bool> used_;    // characters that occur in a pattern
    std::vector<int> lengths_;  // per pattern
    std::unordered_map<uint64_t, int> trie_;  // (node, character) -> child, while building
    QHash<QString, int> ids_;
    bool built_ = false;
};
