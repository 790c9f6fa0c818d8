// The keyword search on texts and dictionaries in memory: words, numbers,
// blanks, replacement chains and phrases.
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "TestSupport.h"
#include "KeywordEngine.h"
#include "MultiMatcher.h"
#include "QtPrinters.h"

using namespace KeywordEngine;

namespace {

QStringList WordsOf(const QStringList& lines, QChar separator) {
    SetDecimalSeparator(separator);
    TWordList list;
    BuildWordList(lines, list);
    SetDecimalSeparator(std::nullopt);
    QStringList items = list.Items();
    items.sort();  // by code, whatever the locale's order
    return items;
}


}  // namespace

TEST(KeywordEngine, WordsOfLines) {
    struct Case {
        const char* line;
        QChar separator;
        QStringList words;
    };
    const Case cases[] = {
        {"The 4th and 12a, or 1st (see Fig. 5b).", u'.', Utf8List({"1st", "and", "fig", "or", "see", "the"})},
        {"(begins with a bracket", u'.', Utf8List({"begins", "bracket", "with"})},
        {"\tTabbed start", u'.', Utf8List({"start", "tabbed"})},
        {"x", u'.', {}},
        {"a b c", u'.', {}},
        {"e-mail in/out x/y", u'.', Utf8List({"e-mail", "in", "out"})},
        {"this is the end.", u'.', Utf8List({"end", "is", "the", "this"})},
        {"3.5 or 2,5", u'.', Utf8List({"2,5", "or"})},
        {"3.5 or 2,5", u',', Utf8List({"3.5", "or"})},
        {"etc..", u'.', Utf8List({"etc."})},
        {"It\u2019s ~home~ \"quoted\" [x] a\\b;semi", u'.', Utf8List({"home", "it", "quoted", "semi"})},
        {"dash - here -2 +3 <5> 12th x12 a1 2nd 3rd 10", u'.', Utf8List({"2nd", "3rd", "a1", "dash", "here", "x12"})},
        {"Why? Yes! Note: done,then", u'.', Utf8List({"done,then", "note", "why", "yes"})},
        {"Čeština ŽLUŤOUČKÝ kůň", u'.', Utf8List({"kůň", "čeština", "žluťoučký"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordsOf({QString::fromUtf8(c.line)}, c.separator), c.words) << c.line << " sep " << char(c.separator.unicode());
}

TEST(KeywordEngine, NumbersAndBlanks) {
    for (const char* number : {"12a", "5b", "-2", "12th", "4th", "3.5", "<5>", "+1"})
        EXPECT_TRUE(IsNumberWord(QString::fromLatin1(number), u'.')) << number;
    for (const char* word : {"1st", "2nd", "3rd", "x12", "a1", "th", "3,5"})
        EXPECT_FALSE(IsNumberWord(QString::fromLatin1(word), u'.')) << word;
    EXPECT_TRUE(IsNumberWord(QStringLiteral("3,5"), u','));

    EXPECT_EQ(NormalizeBlanks(QStringLiteral("  a \t\r\n b  c "), false), QStringLiteral("a b c"));
    EXPECT_EQ(NormalizeBlanks(QStringLiteral("  new   york "), true), QStringLiteral("new_york"));
    EXPECT_EQ(NormalizeBlanks(QStringLiteral(" \t "), true), QString());
    EXPECT_EQ(NormalizeBlanks(QStringLiteral("x "), false), QStringLiteral("x"));
}

TEST(KeywordEngine, WordListIgnoresCaseAndKeepsFirstForm) {
    TWordList list;
    EXPECT_TRUE(list.Add(QStringLiteral("Beta")));
    EXPECT_FALSE(list.Add(QStringLiteral("BETA")));
    list.Add(QStringLiteral("alpha"));
    EXPECT_EQ(list.Items(), Utf8List({"alpha", "Beta"}));
    EXPECT_TRUE(list.Remove(QStringLiteral("beta")));
    EXPECT_EQ(list.Count(), 1);
}

TEST(KeywordEngine, OmitThenReplacementsInWordOrder) {
    TDictionaries dict;
    dict.omit = Utf8List({"the"});
    // Rows come in Word order: alpha→beta is applied before beta→gamma, so
    // alpha ends as gamma; colour→color meets a color already listed.
    dict.AddReplace(QStringLiteral("alpha"), QStringLiteral("beta"));
    dict.AddReplace(QStringLiteral("beta"), QStringLiteral("gamma"));
    dict.AddReplace(QStringLiteral("colour"), QStringLiteral("color"));
    dict.AddReplace(QStringLiteral("zeta"), QStringLiteral("alpha"));
    dict.AddKeyword(QStringLiteral("color"));
    dict.AddKeyword(QStringLiteral("Gamma"));
    dict.AddKeyword(QStringLiteral("delta"));
    TWordList list;
    const TProposals p = Search(dict, {QStringLiteral("The Alpha, the Colour and the color of Zeta")}, list);
    EXPECT_EQ(list.Items(), Utf8List({"alpha", "and", "color", "gamma", "of"}));
    // Proposed in the word list's form, in the dictionary's order.
    EXPECT_EQ(p.keywords, Utf8List({"color", "gamma"}));
}

TEST(KeywordEngine, Phrases) {
    TDictionaries dict;
    dict.AddPhrase(QStringLiteral("art"), QStringLiteral("art history"));
    dict.AddPhrase(QStringLiteral("quantum"), QStringLiteral("quantum field theory"));
    dict.AddPhrase(QStringLiteral("quantum"), QStringLiteral("quantum Leap"));  // capitals: never found
    dict.AddPhrase(QStringLiteral("missing"), QStringLiteral("missing link"));
    dict.AddPhrase(QStringLiteral("theory"), QString());
    const QStringList lines = {
        QStringLiteral("We study the Quantum"),
        QStringLiteral("\tfield   theory. An art"),
        QStringLiteral("partial"),
        QStringLiteral("ART  history"),
        QStringLiteral("quantum leap"),
    };
    TWordList list;
    const TProposals p = Search(dict, lines, list);
    // "quantum field theory" runs over two lines; "art" occurs first at
    // the end of line 2 (the window up to "partial" misses the phrase),
    // then inside "partial", whose window reaches line 4.
    EXPECT_EQ(p.phrases, Utf8List({"art history", "quantum field theory"}));
}

TEST(KeywordEngine, PhraseNeedsItsWindow) {
    // The phrase fits in the rest of the first line, so no line is
    // appended, and the occurrence on the next line is the one found.
    TDictionaries dict;
    dict.AddPhrase(QStringLiteral("big"), QStringLiteral("big data"));
    TWordList list;
    EXPECT_EQ(Search(dict, {QStringLiteral("a big deal with"), QStringLiteral("data. big data")}, list).phrases,
              Utf8List({"big data"}));
    list.Clear();
    EXPECT_TRUE(Search(dict, {QStringLiteral("a big deal with"), QStringLiteral("data")}, list).phrases.isEmpty());
}

TEST(KeywordEngine, PhraseOnlyInsideATriggerWindow) {
    // Where the phrase stands in the whole text against the windows of
    // the trigger's lines: only an occurrence wholly inside one counts.
    struct Case {
        const char* what;
        QStringList lines;
        bool found;
    };
    const Case cases[] = {
        {"begins on the line before the trigger's", {"a big", "data here"}, false},
        {"earlier one outside, later one inside", {"big", "data x", "y data big data"}, true},
        {"runs past the end of the window", {"z data big", "data"}, false},
        {"trigger on a later line than the phrase", {"big data", "more data"}, true},
        {"blanks inside a line count as one", {"data   ", "", "  big   data"}, true},
    };
    for (const Case& c : cases) {
        TDictionaries dict;
        dict.AddPhrase(QStringLiteral("data"), QStringLiteral("big data"));
        TWordList list;
        EXPECT_EQ(!Search(dict, c.lines, list).phrases.isEmpty(), c.found) << c.what;
    }
}

TEST(MultiMatcher, FindsOverlappingPatterns) {
    TMultiMatcher m;
    const int he = m.AddPattern(QStringLiteral("he")), she = m.AddPattern(QStringLiteral("she")),
              hers = m.AddPattern(QStringLiteral("hers")), his = m.AddPattern(QStringLiteral("his"));
    EXPECT_EQ(m.AddPattern(QStringLiteral("he")), he);
    m.Build();
    QList<QPair<int, int>> found;
    m.Scan(u"ushers this", [&](int id, int start) { found.append({id, start}); });
    const QList<QPair<int, int>> want = {{she, 1}, {he, 2}, {hers, 2}, {his, 8}};
    EXPECT_EQ(found, want);
}

namespace {

// The phrase search as the dictionary loop does it, row by row and line by
// line: the reference for the search that finds every phrase in one pass.
QStringList PhrasesLineByLine(const TDictionaries& dict, const TWordList& list, const QStringList& lines) {
    QStringList found;
    for (const auto& row : dict.phrases) {
        if (std::all_of(row.phrase.cbegin(), row.phrase.cend(), [](QChar c) { return c.isSpace(); })) continue;
        const QString* entry = list.FindKey(row.key);
        if (!entry) continue;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].toLower();
            const qsizetype p = line.indexOf(*entry);
            if (p < 0) continue;
            QString search = line;
            for (qsizetype k = i + 1; row.phrase.size() > search.size() - p && k < lines.size(); ++k)
                search += u' ' + lines[k].toLower();
            if (NormalizeBlanks(search, false).contains(row.phrase)) {
                found << row.phrase;
                break;
            }
        }
    }
    return found;
}

}  // namespace

// Random texts of a few short words, with blanks, tabs, capitals and empty
// lines, against phrases of those words (some with capitals, some begun by
// a blank, some with their trigger inside): every proposal is the one the
// line-by-line loop makes.
TEST(KeywordEngine, PhrasesFoundInOnePassAreThoseOfTheLineLoop) {
    const QStringList words{"a", "ab", "ba", "big", "bigdata", "data", "da", "ta", "x", "Big", "DATA", "b"};
    const QStringList gaps{" ", " ", " ", "  ", "\t", ". ", ", "};
    QRandomGenerator rng(20240611);
    auto pick = [&](const QStringList& from) { return from[static_cast<int>(rng.bounded(from.size()))]; };
    int proposed = 0;
    for (int round = 0; round < 30000; ++round) {
        QStringList lines;
        const int lineCount = 1 + static_cast<int>(rng.bounded(5));
        for (int l = 0; l < lineCount; ++l) {
            QString line = rng.bounded(4) == 0 ? QStringLiteral(" ") : QString();
            const int n = static_cast<int>(rng.bounded(6));
            for (int w = 0; w < n; ++w) line += pick(words) + (w + 1 < n ? pick(gaps) : QString());
            lines << line;
        }
        TDictionaries dict;
        const int phraseCount = 1 + static_cast<int>(rng.bounded(4));
        for (int p = 0; p < phraseCount; ++p) {
            QString phrase = rng.bounded(8) == 0 ? QStringLiteral(" ") : QString();
            const int n = 1 + static_cast<int>(rng.bounded(3));
            QStringList parts;
            for (int w = 0; w < n; ++w) parts << pick(words).toLower();
            phrase += parts.join(rng.bounded(6) == 0 ? QStringLiteral("  ") : QStringLiteral(" "));
            if (rng.bounded(10) == 0) phrase = phrase.toUpper();
            dict.AddPhrase(rng.bounded(5) == 0 ? pick(words) : parts.first(), phrase);
        }
        TWordList list;
        const QStringList phrases = Search(dict, lines, list).phrases;
        const QStringList reference = PhrasesLineByLine(dict, list, lines);
        ASSERT_EQ(phrases, reference) << lines.join(u'|').toStdString();
        // The same with every phrase found in the one pass over the text.
        SetFewTriggerLines(0);
        list.Clear();
        const QStringList onePass = Search(dict, lines, list).phrases;
        SetFewTriggerLines(std::nullopt);
        ASSERT_EQ(onePass, reference) << lines.join(u'|').toStdString();
        proposed += static_cast<int>(phrases.size());
    }
    EXPECT_GT(proposed, 5000);   // the cases hold found phrases as well as absent ones
}

// Prose-like text (words as often as in prose, a few everywhere) against
// many phrases begun by common words, most of them absent.
TEST(KeywordEngine, PhrasesOfNaturalTextAreThoseOfTheLineLoop) {
    QRandomGenerator rng(7);
    QStringList vocabulary;
    for (int i = 0; vocabulary.size() < 3000; ++i) {
        QString w;
        for (int k = 0, len = 2 + static_cast<int>(rng.bounded(7)); k < len; ++k)
            w += QChar(u'a' + static_cast<char16_t>(rng.bounded(26)));
        if (!vocabulary.contains(w)) vocabulary << w;
    }
    std::vector<double> cumulative;
    double sum = 0;
    for (int r = 0; r < vocabulary.size(); ++r) cumulative.push_back(sum += 1.0 / (r + 1));
    auto common = [&] {
        const double x = rng.generateDouble() * sum;
        return vocabulary[static_cast<int>(std::lower_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin())];
    };
    QStringList lines;
    for (int l = 0; l < 600; ++l) {
        QString line;
        while (line.size() < 70) line += common() + (rng.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" "));
        if (rng.bounded(20) == 0) line = line.toUpper();
        lines << line;
    }
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < 1500; ++i) {
        QString phrase;
        if (i % 5 == 0) {
            const QStringList ws = lines[static_cast<int>(rng.bounded(lines.size()))].toLower().split(u' ');
            phrase = ws.mid(static_cast<int>(rng.bounded(ws.size() - 3)), 2 + static_cast<int>(rng.bounded(2))).join(u' ');
        } else {
            phrase = common() + u' ' + vocabulary[static_cast<int>(rng.bounded(vocabulary.size()))];
        }
        rows.append({phrase.section(u' ', 0, 0), phrase});
    }
    std::sort(rows.begin(), rows.end());
    TDictionaries dict;
    for (const auto& [w, p] : rows) dict.AddPhrase(w, p);
    TWordList list;
    const QStringList phrases = Search(dict, lines, list).phrases;
    EXPECT_EQ(phrases, PhrasesLineByLine(dict, list, lines));
    EXPECT_GT(phrases.size(), 300);
    SetFewTriggerLines(0);
    list.Clear();
    EXPECT_EQ(Search(dict, lines, list).phrases, phrases);
    SetFewTriggerLines(std::nullopt);
}
