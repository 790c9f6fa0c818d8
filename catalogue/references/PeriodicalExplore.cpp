/*
 * Splits a periodical citation into numbered parts and converts a split pattern to and from
 * name=value lines. Explore walks the user's code order over a shrinking copy of the text, cutting
 * each part off at its own separator. It stops at the first separator it cannot find, or when the
 * text runs out. ReadPattern reads the count first, then the positional codes through a
 * lower-cased hash, then each separator through ValueOf. LoadPatternFile and SavePatternFile only
 * add the TextFile read and write around these.
 */
#include "PeriodicalExplore.h"

#include <QHash>
#include <algorithm>

#include "TextFile.h"

namespace PerExp {

namespace {
// Slot 0 holds an empty code so that a part's index can index this table directly; IndexOf starts
// at 1, so "" never names a part.
const char* const kCodes[PartCount + 1] = {"", "TI", "VL", "IS", "SP", "EP", "YE", "AD"};

// Only U+0020 blanks are removed from non-title parts: " 12 a " becomes "12a", while a title keeps
// its inner blanks.
QString Clean(const QString& s, bool title) {
    QString t = s.trimmed();
    if (!title) t.remove(u' ');
    return t;
}
}  // namespace

QString CodeOf(int index) {
    return index >= 1 && index <= PartCount ? QString::fromLatin1(kCodes[index]) : QString();
}

int IndexOf(const QString& code) {
    for (int i = 1; i <= PartCount; ++i)
        if (code == QLatin1String(kCodes[i])) return i;
    return 0;
}

Values Explore(const QString& text, const QStringList& order, const Values& seps) {
    Values values;
    QString t = text;
    for (const QString& code : order) {
        const int index = IndexOf(code);
        // A code naming no part is skipped without consuming any text, so the next code reads from
        // the same place.
        if (index == 0) continue;
        while (t.startsWith(u' ')) t.remove(0, 1);
        if (t.isEmpty()) break;
        const QString sep = seps[index].isEmpty() ? QStringLiteral(" ") : seps[index];
        qsizetype end = -1;
        qsizetype sepLength = 0;
        // With "@" the part ends before the first digit and sepLength stays 0, so the digit begins
        // the next part. For example, "Nature 12(3)" with TI ended by "@" gives the title "Nature"
        // and leaves "12(3)".
        if (sep == QLatin1String("@")) {
            end = t.size();
            for (qsizetype i = 0; i < t.size(); ++i)
                if (t[i] >= u'0' && t[i] <= u'9') {
                    end = i;
                    break;
                }
        } else {
            end = t.indexOf(sep);
            sepLength = sep.size();
        }
        const bool title = index == 1;
        // When the separator is missing, the rest of the text is this part and later parts stay
        // "". An "@" with no digit gives end = size instead, so the rest is taken here and the
        // next pass breaks on the empty text.
        if (end < 0) {
            values[index] = Clean(t, title);
            break;
        }
        values[index] = Clean(t.left(end), title);
        t = t.mid(end + sepLength);
    }
    return values;
}

// For example, "pp. 123-130" gives "123". When s has no digit, i reaches the end and mid returns
// "".
QString FirstNumber(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && !(s[i] >= u'0' && s[i] <= u'9')) ++i;
    qsizetype j = i;
    while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
    return s.mid(i, j - i);
}

QStringList PatternLines(const TPattern& pattern) {
    QStringList lines;
    // The count is the order's size, and ReadPattern reads positions 0 to count-1 back.
    lines << QStringLiteral("FPerExpCount=") + QString::number(pattern.order.size());
    for (int i = 0; i < pattern.order.size(); ++i)
        lines << QStringLiteral("FPerExp") + QString::number(i) + u'=' + pattern.order[i];
    for (int k = 1; k <= PartCount; ++k)
        if (!pattern.seps[k].isEmpty()) lines << QStringLiteral("FPerExpS") + QString::number(k) + u'=' + pattern.seps[k];
    return lines;
}

// Lines without '=' are skipped. The value is not trimmed, so a single-blank separator survives a
// round trip.
QString ValueOf(const QStringList& lines, const QString& name, bool* found) {
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (found) *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found) *found = false;
    return QString();
}

bool ReadPattern(const QStringList& lines, TPattern& pattern, QString* error) {
    pattern.order.clear();
    const QString countText = ValueOf(lines, QStringLiteral("FPerExpCount"));
    bool ok = false;
    // A missing line gives "" and ok false, which is reported with the empty text between the
    // quotes.
    const int count = countText.trimmed().toInt(&ok);
    if (!ok) {
        if (error) *error = u'\'' + countText + QStringLiteral("' is not a valid integer value");
        return false;
    }
    // The values by their lower-cased names, the first of a name winning,
    // read once: the count is the file's word and may be anything, so only
    // the entries the file holds are looked for.
    QHash<QString, QString> values;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const qsizetype eq = it->indexOf(u'=');
        if (eq >= 0) values.insert(it->left(eq).toLower(), it->mid(eq + 1));  // read backwards: the first stays
    }
    // A negative count runs no positions. A huge count is capped, for example 1000000 with five
    // lines reads FPerExp0 to FPerExp4.
    const int present = static_cast<int>(std::min<qsizetype>(count, lines.size()));
    for (int i = 0; i < present; ++i) {
        // A missing position yields "", which IndexOf maps to 0, so it is left out.
        const QString code = values.value(QStringLiteral("fperexp") + QString::number(i));
        // An unknown code is left out; a code twice counts once.
        if (IndexOf(code) != 0 && !pattern.order.contains(code)) pattern.order << code;
    }
    for (int k = 1; k <= PartCount; ++k) {
        // ValueOf compares whole names, so "FPerExpS1" never matches the position line "FPerExp1".
        const QString sep = ValueOf(lines, QStringLiteral("FPerExpS") + QString::number(k));
        if (!sep.isEmpty()) pattern.seps[k] = sep;
    }
    return true;
}

bool LoadPatternFile(const QString& path, TPattern& pattern, QString* error) {
    const TextFile::ReadResult r = TextFile::read(path);
    if (!r.ok) {
        if (error) *error = r.error;
        return false;
    }
    return ReadPattern(r.lines, pattern, error);
}

bool SavePatternFile(const QString& path, const TPattern& pattern, QString* error) {
    return TextFile::writeLinesLossless(path, PatternLines(pattern), error);
}

}  // namespace PerExp
