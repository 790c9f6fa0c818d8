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
        const Node* nodes = nodes_.data();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            const int cls = class_[c];
            if (cls == 0) {
                state = 0;
                continue;
            }
            int next;
            for (;;) {
                const Node& node = nodes[state];
                if (node.dense >= 0) {
                    next = dense_[static_cast<size_t>(node.dense + cls - 1)];
                    break;
                }
                if ((next = Step(state, c)) >= 0) break;
                state = node.fail;
            }
            state = next;
            for (int t = nodes[state].pattern >= 0 ? state : nodes[state].output; t > 0; t = nodes[t].output) {
                const int id = nodes[t].pattern;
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
        int dense = -1;  // the node's row in dense_ (-1: edges only)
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
    // Per character: 0 when no pattern has it, else its column (1-based)
    // in the rows of dense_.
    std::vector<uint16_t> class_;
    // Rows of the nodes with many children: the next state for each
    // character, fail links followed already.
    std::vector<int> dense_;
    std::vector<int> lengths_;  // per pattern
    std::unordered_map<uint64_t, int> trie_;  // (node, character) -> child, while building
    QHash<QString, int> ids_;
    bool built_ = false;
};
