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

bool IsNumberWord(const QString& word, QChar sep) {
    const qsizetype n = word.size();
    if (n == 0 || !IsNumberChar(word[0], sep)) return false;
    // The last character is never looked at: "12a" and "5b" are numbers.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (i == n - 2 && word[i] == u't' && word[i + 1] == u'h') return true;
        if (!IsNumberChar(word[i], sep)) return false;
    }
    return true;
}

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

void AddLineWords(const QString& line, TWordList& list, QChar sep) {
    // The working text: the line in lower case and ";" with the leading
    // blanks gone and one blank appended; control characters are blanks.
    QString w = line.toLower();
    w += u';';
    qsizetype lead = 0;
    while (lead < w.size() && IsBlank(w[lead])) ++lead;
    w.remove(0, lead);
    w += u' ';
    QChar* d = w.data();
    const qsizetype n = w.size();
    for (qsizetype i = 0; i < n; ++i)
        if (IsBlank(d[i])) d[i] = u' ';

    // Separators, each in its own pass and in this order: the first
    // character of each occurrence becomes a blank. "," "-" ":" "." "!"
    // "?" separate only before a blank, so "3.5" and "e-mail" stay whole.
    static const char16_t single[] = {u'\'', u'~', u'\u2019', u'"', u';'};
    static const char16_t pairs[] = {u',', u'-'};
    static const char16_t single2[] = {u'(', u')', u'[', u']', u'/', u'\\'};
    static const char16_t pairs2[] = {u':', u'.', u'!', u'?'};
    auto one = [&](char16_t c) {
        for (qsizetype i = 0; i < n; ++i)
            if (d[i] == c) d[i] = u' ';
    };
    auto two = [&](char16_t c) {
        for (qsizetype i = 0; i + 1 < n; ++i)
            if (d[i] == c && d[i + 1] == u' ') d[i] = u' ';
    };
    for (char16_t c : single) one(c);
    for (char16_t c : pairs) two(c);
    for (char16_t c : single2) one(c);
    for (char16_t c : pairs2) two(c);

    // Tokens between blanks; short words and numbers are dropped.
    qsizetype i = 0;
    while (i < n) {
        while (i < n && d[i] == u' ') ++i;
        const qsizetype start = i;
        while (i < n && d[i] != u' ') ++i;
        const qsizetype len = i - start;
        if (len < 2) continue;
        const QString word(d + start, len);
        if (IsNumberWord(word, sep)) continue;
        list.Add(word);
    }
}

void BuildWordList(const QStringList& lines, TWordList& list) {
    const QChar sep = DecimalSeparator();
    for (const QString& line : lines)
        if (line.size() >= 2) AddLineWords(line, list, sep);
}

void ApplyOmitAndReplace(const TDictionaries& dict, TWordList& list) {
    for (const QString& word : dict.omit) list.Remove(word);
    for (const auto& r : dict.replaces)
        if (list.RemoveKey(r.key)) list.Add(r.kw);
}

namespace {

// The lower-cased lines, and their blank-normalised forms joined by one
// blank, so that the normalised text of any run of lines is one slice.
struct TLines {
    QStringList lower;
    QString joined;
    QVector<qsizetype> begin, end;  // slice bounds per line

    explicit TLines(const QStringList& lines) {
        const qsizetype n = lines.size();
        lower.reserve(n);
        begin.resize(n);
        end.resize(n);
        QVector<qsizetype> startOf(n, -1), endOf(n, -1);
        for (qsizetype i = 0; i < n; ++i) {
            lower.append(lines[i].toLower());
            const QString norm = NormalizeBlanks(lower.last(), false);
            if (norm.isEmpty()) continue;
            if (!joined.isEmpty()) joined += u' ';
            startOf[i] = joined.size();
            joined += norm;
            endOf[i] = joined.size();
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
    // The normalised text of lines first..last.
    QStringView Slice(qsizetype first, qsizetype last) const {
        const qsizetype b = begin[first], e = end[last];
        return e > b ? QStringView(joined).mid(b, e - b) : QStringView();
    }
};

struct TOccurrence {
    int line;
    int pos;  // of the first occurrence in that line
};

}  // namespace

TProposals Propose(const TDictionaries& dict, const TWordList& list, const QStringList& lines) {
    TProposals out;
    for (const auto& k : dict.keywords)
        if (const QString* entry = list.FindKey(k.key)) out.keywords.append(*entry);

    // The triggers: word-list entries that are the first word of a phrase.
    TMultiMatcher matcher;
    QHash<QString, int> triggerOf;  // lower-case key -> pattern
    // A phrase without a word in it would be found in every text.
    auto blank = [](const QString& phrase) { return phrase.trimmed().isEmpty(); };
    for (const auto& p : dict.phrases) {
        if (blank(p.phrase) || triggerOf.contains(p.key)) continue;
        if (const QString* entry = list.FindKey(p.key)) triggerOf.insert(p.key, matcher.AddPattern(*entry));
    }
    if (matcher.PatternCount() == 0) return out;
    matcher.Build();

    // One pass over the lines finds where each trigger occurs first in
    // each line.
    const TLines text(lines);
    std::vector<std::vector<TOccurrence>> occurrences(static_cast<size_t>(matcher.PatternCount()));
    for (int i = 0; i < text.lower.size(); ++i) {
        matcher.Scan(text.lower[i], [&](int id, int start) {
            auto& occ = occurrences[static_cast<size_t>(id)];
            if (occ.empty() || occ.back().line != i) occ.push_back({i, start});
        });
    }

    const qsizetype n = text.lower.size();
    for (const auto& p : dict.phrases) {
        const int id = triggerOf.value(p.key, -1);
        if (id < 0 || blank(p.phrase)) continue;
        const qsizetype want = p.phrase.size();
        for (const TOccurrence& o : occurrences[static_cast<size_t>(id)]) {
            // The line, and the following ones while the phrase is longer
            // than the text from the trigger on.
            qsizetype last = o.line;
            qsizetype rest = text.lower[o.line].size() - o.pos;
            while (want > rest && last + 1 < n) {
                ++last;
                rest += 1 + text.lower[last].size();
            }
            if (text.Slice(o.line, last).contains(p.phrase)) {
                out.phrases.append(p.phrase);
                break;
            }
        }
    }
    return out;
}

TProposals Search(const TDictionaries& dict, const QStringList& lines, TWordList& list) {
    BuildWordList(lines, list);
    ApplyOmitAndReplace(dict, list);
    return Propose(dict, list, lines);
}

}  // namespace KeywordEngine
