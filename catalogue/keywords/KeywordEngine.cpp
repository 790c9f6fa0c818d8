#include "KeywordEngine.h"

#include <QLocale>
#include <algorithm>

#include "MultiMatcher.h"

namespace KeywordEngine {

namespace {
std::optional<QChar> testSeparator;

bool IsBlank(QChar c) { return c.unicode() < 33; }
}  // namespace

QChar DecimalSeparator() {
    if (testSeparator) return *testSeparator;
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

void SetDecimalSeparator(std::optional<QChar> separator) { testSeparator = separator; }

bool IsNumberChar(QChar c, QChar decimalSeparator) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'-' || u == u'+' || u == u'<' || u == u'>' || c == decimalSeparator;
}

bool IsNumberChar(QChar c) { return IsNumberChar(c, DecimalSeparator()); }

namespace {

bool IsNumberView(QStringView word, QChar sep) {
    const qsizetype n = word.size();
    if (n == 0 || !IsNumberChar(word[0], sep)) return false;
    // The last character is never looked at: "12a" and "5b" are numbers.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (i == n - 2 && word[i] == u't' && word[i + 1] == u'h') return true;
        if (!IsNumberChar(word[i], sep)) return false;
    }
    return true;
}

}  // namespace

bool IsNumberWord(const QString& word, QChar sep) { return IsNumberView(word, sep); }

QString NormalizeBlanks(const QString& s, bool underscores) {
    QString out;
    out.reserve(s.size());
    bool pendingBlank = false;
    for (QChar c : s) {
        if (IsBlank(c)) {
            if (!out.isEmpty()) pendingBlank = true;
            continue;
        }
        if (pendingBlank) out += underscores ? QChar(u'_') : QChar(u' ');
        pendingBlank = false;
        out += c;
    }
    return out;
}

bool TWordList::Add(const QString& word) {
    const QString key = word.toLower();
    if (entries_.contains(key)) return false;
    entries_.insert(key, word);
    return true;
}

bool TWordList::AddLowered(QStringView word) {
    QString entry = word.toString();
    const bool ascii = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
    // Looked up and inserted with one hashing; an entry is never null, so
    // a null value is the one just made.
    QString& slot = entries_[ascii ? entry : entry.toLower()];
    if (!slot.isNull()) return false;
    slot = std::move(entry);
    return true;
}

bool TWordList::Remove(const QString& word) { return entries_.remove(word.toLower()); }

QStringList TWordList::Items() const {
    QVector<const QString*> keys;
    keys.reserve(entries_.size());
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) keys.append(&it.key());
    std::sort(keys.begin(), keys.end(), [](const QString* a, const QString* b) {
        const int c = QString::localeAwareCompare(*a, *b);
        return c != 0 ? c < 0 : *a < *b;
    });
    QStringList out;
    out.reserve(keys.size());
    for (const QString* k : keys) out.append(entries_.value(*k));
    return out;
}

void TWordList::Assign(const QStringList& words) {
    entries_.clear();
    for (const QString& w : words) Add(w);
}

namespace {

// A line in lower case: an ASCII line (the common case) without a copy
// made by the case tables.
void LowerLineInto(const QString& line, QString& out) {
    const qsizetype n = line.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(line.constData());
    if (!std::all_of(src, src + n, [](char16_t c) { return c < 0x80; })) {
        out = line.toLower();
        return;
    }
    out.resize(n);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) d[i] = src[i] >= u'A' && src[i] <= u'Z' ? char16_t(src[i] + 32) : src[i];
}

// The pass in which a separator becomes a blank, in this order: ' ~ ’ " ;
// always, then "," "-" before a blank, then ( ) [ ] / \ always, then ":"
// "." "!" "?" before a blank (so "3.5" and "e-mail" stay whole). Each
// pass looks at the text as the earlier passes left it.
constexpr int kwSepNone = 0, kwSepAlways = 1, kwSepBeforeBlank = 2;
struct TKwSeparator {
    int kind;
    int pass;
};
TKwSeparator KwSeparatorOf(char16_t c) {
    switch (c) {
        case u'\'': case u'~': case u'\u2019': case u'"': case u';': return {kwSepAlways, 0};
        case u',': return {kwSepBeforeBlank, 1};
        case u'-': return {kwSepBeforeBlank, 2};
        case u'(': case u')': case u'[': case u']': case u'/': case u'\\': return {kwSepAlways, 3};
        case u':': return {kwSepBeforeBlank, 4};
        case u'.': return {kwSepBeforeBlank, 5};
        case u'!': return {kwSepBeforeBlank, 6};
        case u'?': return {kwSepBeforeBlank, 7};
        default: return {kwSepNone, 0};
    }
}

// The words met so far in one text, so that a word repeated in the text
// (most of its words) costs one probe of a flat table instead of a look-up
// in the word list. The words are views into the lowered lines, which
// outlive the table.
class TKwSeenWords {
public:
    // False when the word was met before.
    bool Insert(QStringView word) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        const size_t hash = qHash(word);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.text) {
                slot = {hash, word.data(), word.size()};
                ++count_;
                return true;
            }
            if (slot.hash == hash && QStringView(slot.text, slot.size) == word) return false;
        }
    }

private:
    struct Slot {
        size_t hash = 0;
        const QChar* text = nullptr;
        qsizetype size = 0;
    };
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot());
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.text) continue;
            size_t i = slot.hash & mask;
            while (slots_[i].text) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// The words of a line already in lower case; `work` is a buffer kept
// between lines.
void AddLoweredLineWords(const QString& lower, TWordList& list, QChar sep, QString& work, TKwSeenWords& seen) {
    // The working text: the line with the leading blanks gone, ";" and
    // one blank appended; control characters are blanks.
    const char16_t* src = reinterpret_cast<const char16_t*>(lower.constData());
    qsizetype lead = 0;
    while (lead < lower.size() && IsBlank(QChar(src[lead]))) ++lead;
    const qsizetype n = lower.size() - lead + 2;
    work.resize(n);
    char16_t* d = reinterpret_cast<char16_t*>(work.data());
    std::copy(src + lead, src + lower.size(), d);
    d[n - 2] = u';';
    d[n - 1] = u' ';

    // The separator passes in one sweep from the end: a character turns
    // blank in the pass of its kind, and one that separates only before a
    // blank does so when its right neighbour was blank by an earlier pass.
    constexpr int never = 1 << 20;
    int rightBlankAt = never;  // the pass in which the right neighbour became blank
    for (qsizetype i = n - 1; i >= 0; --i) {
        const char16_t c = d[i];
        int blankAt = never;
        if (c < 33) {
            blankAt = -1;
        } else if (c < 0x80 || c == u'\u2019') {
            const TKwSeparator s = KwSeparatorOf(c);
            if (s.kind == kwSepAlways || (s.kind == kwSepBeforeBlank && rightBlankAt < s.pass)) blankAt = s.pass;
        }
        if (blankAt != never) d[i] = u' ';
        rightBlankAt = blankAt;
    }

    // Tokens between blanks; short words and numbers are dropped.
    qsizetype i = 0;
    while (i < n) {
        while (i < n && d[i] == u' ') ++i;
        const qsizetype start = i;
        while (i < n && d[i] != u' ') ++i;
        const qsizetype len = i - start;
        if (len < 2) continue;
        // The same characters in the lowered line, which stays as it is.
        const QStringView word(lower.constData() + lead + start, len);
        if (!seen.Insert(word) || IsNumberView(word, sep)) continue;
        list.AddLowered(word);
    }
}

}  // namespace

namespace {

QStringList LowerLines(const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        QString lower;
        LowerLineInto(line, lower);
        out.append(std::move(lower));
    }
    return out;
}

// The words of every line of at least two characters, from the lines and
// their lowered forms.
void AddWordsOfLowered(const QStringList& lines, const QStringList& lower, TWordList& list) {
    const QChar sep = DecimalSeparator();
    QString work;
    TKwSeenWords seen;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= 2) AddLoweredLineWords(lower[i], list, sep, work, seen);
}

}  // namespace

void AddLineWords(const QString& line, TWordList& list, QChar sep) {
    QString lower, work;
    LowerLineInto(line, lower);
    TKwSeenWords seen;
    AddLoweredLineWords(lower, list, sep, work, seen);
}

void BuildWordList(const QStringList& lines, TWordList& list) { AddWordsOfLowered(lines, LowerLines(lines), list); }

void ApplyOmitAndReplace(const TDictionaries& dict, TWordList& list) {
    for (const QString& word : dict.omit) list.Remove(word);
    for (const auto& r : dict.replaces)
        if (list.RemoveKey(r.key)) list.Add(r.kw);
}

namespace {

// The lower-cased lines, and their blank-normalised forms joined by one
// blank, so that the normalised text of any run of lines is one slice
// (lines first..last: joined from begin[first] to end[last]).
struct TLines {
    const QStringList& lower;
    QString joined;
    QVector<qsizetype> begin, end;  // slice bounds per line

    explicit TLines(const QStringList& lowered) : lower(lowered) {
        const qsizetype n = lower.size();
        begin.resize(n);
        end.resize(n);
        qsizetype total = 0;
        for (const QString& l : lower) total += l.size() + 1;
        joined.reserve(total);
        QVector<qsizetype> startOf(n, -1), endOf(n, -1);
        for (qsizetype i = 0; i < n; ++i) {
            // The line with its blanks normalised, appended as it is made.
            bool any = false, pendingBlank = false;
            for (QChar c : lower[i]) {
                if (IsBlank(c)) {
                    if (any) pendingBlank = true;
                    continue;
                }
                if (!any) {
                    if (!joined.isEmpty()) joined += u' ';
                    startOf[i] = joined.size();
                    any = true;
                } else if (pendingBlank) {
                    joined += u' ';
                }
                pendingBlank = false;
                joined += c;
            }
            if (any) endOf[i] = joined.size();
        }
        // An empty line takes the bounds of its non-empty neighbours.
        qsizetype next = joined.size();
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (startOf[i] >= 0) next = startOf[i];
            begin[i] = next;
        }
        qsizetype prev = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (endOf[i] >= 0) prev = endOf[i];
            end[i] = prev;
        }
    }
};

// A phrase without a word in it would be found in every text.
bool IsBlankPhrase(const QString& phrase) {
    return std::all_of(phrase.cbegin(), phrase.cend(), [](QChar c) { return c.isSpace(); });
}

// Up to this many lines of a trigger, its phrases are looked for in the
// lines' slices one by one; a test may set another number.
constexpr size_t kFewTriggerLines = 64;
std::optional<size_t> testFewTriggerLines;

// The lines where a trigger occurs, with the position of its first
// occurrence in each.
struct TTriggerLines {
    std::vector<int> line;
    std::vector<int> pos;
};

// The phrases found, in the dictionary's order.
TProposals Collected(const TDictionaries& dict, const std::vector<char>& found, TProposals& out) {
    for (qsizetype i = 0; i < dict.phrases.size(); ++i)
        if (found[static_cast<size_t>(i)]) out.phrases.append(dict.phrases[i].phrase);
    return out;
}

TProposals ProposeInLowered(const TDictionaries& dict, const TWordList& list, const QStringList& lower) {
    TProposals out;
    for (const auto& k : dict.keywords)
        if (const QString* entry = list.FindKey(k.key)) out.keywords.append(*entry);

    // The triggers: word-list entries that are the first word of a phrase;
    // per phrase its trigger's pattern (-1: none).
    TMultiMatcher triggers;
    QHash<QString, int> triggerOf;  // lower-case key -> pattern, -1 when not in the list
    std::vector<int> triggerOfPhrase(static_cast<size_t>(dict.phrases.size()), -1);
    for (qsizetype i = 0; i < dict.phrases.size(); ++i) {
        const auto& p = dict.phrases[i];
        if (IsBlankPhrase(p.phrase)) continue;
        auto it = triggerOf.constFind(p.key);
        if (it == triggerOf.constEnd()) {
            const QString* entry = list.FindKey(p.key);
            it = triggerOf.insert(p.key, entry ? triggers.AddPattern(*entry) : -1);
        }
        triggerOfPhrase[static_cast<size_t>(i)] = *it;
    }
    if (triggers.PatternCount() == 0) return out;
    triggers.Build();

    // One pass over the lines finds where each trigger occurs first in
    // each line.
    const TLines text(lower);
    const qsizetype n = text.lower.size();
    std::vector<TTriggerLines> occurrences(static_cast<size_t>(triggers.PatternCount()));
    std::vector<int> lastLine(static_cast<size_t>(triggers.PatternCount()), -1);
    for (int i = 0; i < n; ++i) {
        triggers.Scan(text.lower[i], [&](int id, int start) {
            int& last = lastLine[static_cast<size_t>(id)];
            if (last == i) return;
            last = i;
            occurrences[static_cast<size_t>(id)].line.push_back(i);
            occurrences[static_cast<size_t>(id)].pos.push_back(start);
        });
    }

    // A phrase is looked for in the lines from one where its trigger occurs
    // on, as many as the phrase needs from the trigger to reach, and is
    // proposed when one such slice holds it. The slices of one trigger grow
    // with the line they begin at, so an occurrence of the phrase lies in
    // one of them exactly when it lies in that of the last trigger line
    // that begins before it: no line needs to be read once per phrase.
    // lengthBefore[k]: the characters of the lines before line k, each
    // counted with a blank after it.
    std::vector<qsizetype> lengthBefore(static_cast<size_t>(n) + 1, 0);
    for (qsizetype k = 0; k < n; ++k)
        lengthBefore[static_cast<size_t>(k) + 1] = lengthBefore[static_cast<size_t>(k)] + text.lower[k].size() + 1;
    // The last line of the slice begun at trigger line `line`, position
    // `pos`, for a phrase of `want` characters.
    auto lastLineFor = [&](int line, int pos, qsizetype want) -> qsizetype {
        const qsizetype rest = text.lower[line].size() - pos;
        if (want <= rest) return line;
        const qsizetype target = want - rest + lengthBefore[static_cast<size_t>(line) + 1];
        const auto first = lengthBefore.begin() + line + 2, end = lengthBefore.end();
        const auto at = std::lower_bound(first, end, target);
        return at == end ? n - 1 : static_cast<qsizetype>(at - lengthBefore.begin()) - 1;
    };

    // A phrase whose trigger is in a few lines only is looked for in their
    // slices directly; the others, whose triggers are common words, go
    // into one automaton that finds them all in one pass over the text.
    std::vector<char> found(static_cast<size_t>(dict.phrases.size()), 0);
    TMultiMatcher phrases;
    std::vector<std::vector<int>> rowsOfPattern;  // the dictionary rows of each phrase text
    for (qsizetype i = 0; i < dict.phrases.size(); ++i) {
        const int trigger = triggerOfPhrase[static_cast<size_t>(i)];
        if (trigger < 0) continue;
        const QString& phrase = dict.phrases[i].phrase;
        const TTriggerLines& t = occurrences[static_cast<size_t>(trigger)];
        if (t.line.size() <= testFewTriggerLines.value_or(kFewTriggerLines)) {
            for (size_t k = 0; k < t.line.size() && !found[static_cast<size_t>(i)]; ++k) {
                const qsizetype b = text.begin[t.line[k]], e = text.end[lastLineFor(t.line[k], t.pos[k], phrase.size())];
                if (e > b && QStringView(text.joined).mid(b, e - b).contains(phrase)) found[static_cast<size_t>(i)] = 1;
            }
            continue;
        }
        const int id = phrases.AddPattern(phrase);
        if (static_cast<size_t>(id) >= rowsOfPattern.size()) rowsOfPattern.resize(static_cast<size_t>(id) + 1);
        rowsOfPattern[static_cast<size_t>(id)].push_back(static_cast<int>(i));
    }
    if (phrases.PatternCount() == 0) return Collected(dict, found, out);
    phrases.Build();
    phrases.Scan(text.joined, [&](int id, int start) {
        const qsizetype end = start + phrases.PatternLength(id);
        for (const int row : rowsOfPattern[static_cast<size_t>(id)]) {
            if (found[static_cast<size_t>(row)]) continue;
            const TTriggerLines& t = occurrences[static_cast<size_t>(triggerOfPhrase[static_cast<size_t>(row)])];
            // The last trigger line whose slice begins at or before start.
            const auto after = std::upper_bound(t.line.begin(), t.line.end(), start,
                                                [&](int s, int line) { return s < text.begin[line]; });
            if (after == t.line.begin()) continue;
            const size_t k = static_cast<size_t>(after - t.line.begin()) - 1;
            const qsizetype last = lastLineFor(t.line[k], t.pos[k], dict.phrases[row].phrase.size());
            if (end <= text.end[last]) found[static_cast<size_t>(row)] = 1;
        }
    });
    return Collected(dict, found, out);
}

}  // namespace

void SetFewTriggerLines(std::optional<int> lines) {
    testFewTriggerLines = lines ? std::optional<size_t>(static_cast<size_t>(std::max(*lines, 0))) : std::nullopt;
}

TProposals Propose(const TDictionaries& dict, const TWordList& list, const QStringList& lines) {
    return ProposeInLowered(dict, list, LowerLines(lines));
}

TProposals Search(const TDictionaries& dict, const QStringList& lines, TWordList& list) {
    // Each line is lowered once for the words and the phrases.
    const QStringList lower = LowerLines(lines);
    AddWordsOfLowered(lines, lower, list);
    ApplyOmitAndReplace(dict, list);
    return ProposeInLowered(dict, list, lower);
}

}  // namespace KeywordEngine
