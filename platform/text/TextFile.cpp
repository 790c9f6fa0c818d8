#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cp1250.h"
#include "Log.h"
#include "PathUnit.h"

namespace TextFile {

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

namespace {

bool hasHighByte(const QByteArray& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

bool validUtf8(const QByteArray& bytes, QString* text) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = dec.decode(bytes);
    return !dec.hasError();
}

// Code page 1250 text can be valid UTF-8 by chance: wherever a capital with
// a diacritic (bytes C2-DF) is followed by one of the letters or signs of
// the bytes 80-BF, or a small letter (E0-EF) by two of them. It then reads
// as characters that real UTF-8 shows rarely, and never in such a place:
// "ÚŽINA" (DA 8E) as an Arabic letter at the start of a Latin word,
// "KÓŁKO" as a Cyrillic letter inside one, "PÍŠE" as a combining mark that
// no Latin letter carries, "CZĘŚCI" as a phonetic sign among capitals,
// "ZDROJŮ…" as an Arabic letter ending a word, "SPÄŤ" as a small "č" after
// capitals, "paměť…" as a lone Korean syllable. Real UTF-8 shows the
// letters and signs of its languages, other scripts in words of their own
// ("基于CNN的方法", "محمد") and marks that writing puts on letters
// ("C̆vancara"). The rule weighs the whole text: a character counts for
// code page 1250 when it is such a mark and its bytes read in the code page
// fit the word around it, for UTF-8 when it is an ordinary letter or sign;
// characters that fit neither reading (private-use, controls, characters
// newer than the tables, emoji, a look-alike letter such as the Cyrillic
// "о" in "Tоmsk") count for nothing, so no one character decides.

// A character of a script that is neither Latin nor shared by all.
bool isForeign(char32_t c) {
    switch (QChar::script(c)) {
        case QChar::Script_Latin:
        case QChar::Script_Common:
        case QChar::Script_Inherited: return false;
        default: return true;
    }
}

bool isLatinLetter(char32_t c) { return QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin; }

// The letters of the Latin blocks that are rare in texts: phonetic signs,
// the letters of Esperanto and Maltese, the breve on letters other than
// "ă" and "ğ", obsolete forms. Romanian, Croatian digraphs, Pinyin and
// Vietnamese letters of the extended block are common.
bool isRareLatinLetter(char32_t c) {
    if (c < 0x0100 || c > 0x02AF) return false;
    if (c <= 0x017F) {
        switch (c) {
            case 0x0108: case 0x0109: case 0x010A: case 0x010B: case 0x011C: case 0x011D: case 0x0120:
            case 0x0121: case 0x0124: case 0x0125: case 0x0134: case 0x0135: case 0x015C: case 0x015D:
            case 0x0114: case 0x0115: case 0x012C: case 0x012D: case 0x014E: case 0x014F: case 0x016C:
            case 0x016D: case 0x0132: case 0x0133: case 0x0138: case 0x013F: case 0x0140: case 0x0149:
            case 0x014A: case 0x014B: case 0x017F: return true;
            default: return false;
        }
    }
    const bool common = (c >= 0x01C4 && c <= 0x01DC) || (c >= 0x0218 && c <= 0x021B) || c == 0x01A0 ||
                        c == 0x01A1 || c == 0x01AF || c == 0x01B0 || c == 0x018F || c == 0x0259;
    return !common;
}

// The diacritics that Latin orthographies and transliterations put on
// letters, in the block of combining marks.
bool isLatinDiacritic(char32_t m) {
    return (m >= 0x0300 && m <= 0x030C) || m == 0x030F || m == 0x0311 || m == 0x031B ||
           (m >= 0x0323 && m <= 0x0328) || m == 0x032D || m == 0x032E || m == 0x0330 || m == 0x0331;
}

// The characters that the UTF-8 bytes of c stand for in code page 1250.
QString asCp1250(char32_t c) {
    char bytes[4];
    int n = 0;
    if (c < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    return Cp1250::decode(QByteArray(bytes, n));
}

// A mark that a Latin letter cannot carry as writing does (one of another
// script's, "Ů“" is an Arabic mark), or one whose bytes are two letters of
// the code page ("ĚŠ" is U+030A).
bool strayMarkOnLatin(char32_t m) {
    if (m >= 0x0300 && m < 0x0800 && !isLatinDiacritic(m)) return true;
    const QString as1250 = asCp1250(m);
    return std::all_of(as1250.cbegin(), as1250.cend(), [](QChar l) { return l.isLetter(); });
}

// Two letters of the code page that stand side by side in words of its
// languages (Czech, Slovak, Polish, Hungarian, Slovene, Croatian,
// Romanian, German; found in their spelling dictionaries), in either case,
// where the first is one whose byte begins a UTF-8 sequence and the second
// one whose byte continues it. Other pairs of these letters ("ĹŻ", "ĂĽ",
// "ÄŹ") are in no word.
bool sideBySideInWords(QChar first, QChar second) {
    static constexpr char16_t kPairs[] =
        u"áš ół áž íš šť äť ęł íž ăş ęż óż łą ěž ěš ął ýš ąż šľ úž úš żą úť ýž ęś áľ âş ůž úľ óź řš ťš żł íť "
        u"łż čš žš łł ąś źż ôž ęź ŕš šš ĺž čľ ůš áť ćż éš íľ ôľ žľ ńż żż łź ŕž ňš łś éž ýľ ľš śż čť ěť "
        u"ýť óž óś éť ôť ôš óš ąź öš ŕľ žž óľ řť üš űš őš ůť čž ńš ľž ďž ňž śś îş źą ";
    const char16_t a = first.toLower().unicode(), b = second.toLower().unicode();
    for (std::size_t k = 0; k + 1 < std::size(kPairs); k += 3)
        if (kPairs[k] == a && kPairs[k + 1] == b) return true;
    return false;
}

// No word of the code page's languages ends in "Â", "Ĺ" or "Ô".
bool endsWord(QChar letter) {
    switch (letter.toUpper().unicode()) {
        case u'\u00C2': case u'\u0139': case u'\u00D4': return false;
        default: return true;
    }
}

// A sign that closes a word ending in the letter: a closing quotation
// mark, "…", a dash, a no-break space or "®". Romanian and Albanian quote
// «so», so "«" never closes a word of their letters.
bool closesWordAfter(QChar letter, QChar sign) {
    switch (letter.toUpper().unicode()) {
        case u'\u0102': case u'\u00CE': case u'\u015E': case u'\u0162': case u'\u00C7': case u'\u00CB':
            if (sign == u'\u00AB') return false;
            break;
        default: break;
    }
    switch (sign.unicode()) {
        case u'\u2026': case u'\u2018': case u'\u2019': case u'\u201C': case u'\u201D': case u'\u2013':
        case u'\u2014': case u'\u00AB': case u'\u00BB': case u'\u2039': case u'\u00A0': case u'\u00AE': return true;
        default: return false;
    }
}

// Letters in the cases that one word holds them: all capitals, all small,
// or a capital and small ones. Letters without case fit any word.
bool oneWordCase(const QList<char32_t>& letters) {
    int upper = 0, lower = 0;
    for (const char32_t c : letters) {
        switch (QChar::category(c)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Titlecase:
                if (lower) return false;
                ++upper;
                break;
            case QChar::Letter_Lowercase: ++lower; break;
            default: break;
        }
    }
    return upper <= 1 || lower == 0;
}

// The Cyrillic and Armenian letters that look like Latin ones and stand
// for them by a slip of the keyboard ("Tоmsk").
bool isLookAlike(char32_t c) {
    switch (c) {
        case 0x0430: case 0x0435: case 0x043E: case 0x0440: case 0x0441: case 0x0443: case 0x0445:
        case 0x0455: case 0x0456: case 0x0458: case 0x04BB: case 0x0501: case 0x051B: case 0x051D:
        case 0x0410: case 0x0412: case 0x0415: case 0x041A: case 0x041C: case 0x041D: case 0x041E:
        case 0x0420: case 0x0421: case 0x0422: case 0x0425: case 0x0405: case 0x0406: case 0x0408:
        case 0x04AE: case 0x04AF: case 0x04C0: case 0x04CF: case 0x051A: case 0x051C: case 0x0585:
        case 0x057D: return true;
        default: return false;
    }
}

// A combining mark, or a joiner between the characters of an emoji.
bool isMark(char32_t c) { return QChar::isMark(c) || QChar::script(c) == QChar::Script_Inherited; }

// What a character says about the encoding of the text it is in.
enum class Evidence { None, Utf8, Cp1250 };

class Weighing {
public:
    explicit Weighing(const QString& text) {
        cps_.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                cps_.append(QChar::surrogateToUcs4(c, text[i + 1]));
                ++i;
            } else {
                cps_.append(c.unicode());
            }
        }
    }

    // UTF-8 unless more characters count for code page 1250 than for it.
    bool utf8() const {
        qsizetype forUtf8 = 0, forCp1250 = 0;
        for (qsizetype i = 0; i < cps_.size(); ++i) {
            if (cps_[i] < 0x80) continue;
            switch (weigh(i)) {
                case Evidence::Utf8: ++forUtf8; break;
                case Evidence::Cp1250: ++forCp1250; break;
                case Evidence::None: break;
            }
        }
        return forUtf8 >= forCp1250;
    }

private:
    // How a character reads as UTF-8, were it no mark of code page 1250.
    enum class Kind {
        Neutral,   // fits neither reading
        Ordinary,  // a letter or sign of the texts, wherever it stands
        Plain,     // one of the texts unless its bytes fit the word as code page 1250
        Odd,       // rare in UTF-8: a mark of code page 1250 where its bytes fit the word
    };

    char32_t at(qsizetype i) const { return i >= 0 && i < cps_.size() ? cps_[i] : 0; }

    // A small letter right after two capitals ("SPč" for "SPÄŤ").
    bool smallAfterCapitals(qsizetype i) const {
        return QChar::category(cps_[i]) == QChar::Letter_Lowercase &&
               QChar::category(at(i - 1)) == QChar::Letter_Uppercase &&
               QChar::category(at(i - 2)) == QChar::Letter_Uppercase;
    }

    // The character at i in the code page 1250 reading of the text: the
    // last or first of the characters that its bytes stand for there.
    char32_t asCp1250At(qsizetype i, bool last) const {
        const char32_t c = at(i);
        if (c < 0x80) return c;
        const QString s = asCp1250(c);
        return (last ? s.back() : s.front()).unicode();
    }

    // The bytes of the character at i, read in code page 1250, make a
    // piece of a word of two letters or more with the characters around
    // (read so too): letters in the case of the word, side by side as the
    // words of the code page's languages hold them ("ĹŽ" in "DĹŽKA", never
    // "ĹŻ", which "PINů" gives), a small letter never first, and signs only
    // after the letters, at the word's end ("Ů…" in "ZDROJŮ…", "ß“" in
    // "Fuß“", "Č„" in a "RIJEČ„" typed so), after a letter that ends words
    // (none ends in "Ĺ": "HDDő" gives "HDDĹ‘"). Where the character is an
    // ordinary letter of UTF-8 (closing), and for three bytes, the signs
    // must close the word as the letter's language closes one: "NJë" gives
    // "NJĂ«", but Romanian closes with "»", and a Korean ending on a Latin
    // word ("Stream을") reads as two letters and "„", which opens a quote.
    bool fitsAsCp1250(qsizetype i, bool closing) const {
        const QString s = asCp1250(cps_[i]);
        // The micro sign is a letter to Unicode, and neither a letter nor
        // a sign that ends a word to the languages of the code page.
        auto isLetter = [](QChar c) { return c.isLetter() && c != u'\u00B5'; };
        const char32_t before = asCp1250At(i - 1, true), after = asCp1250At(i + 1, false);
        QList<char32_t> letters;
        if (QChar::isLetter(before)) letters.append(before);
        // No word begins with a small letter of these bytes ("ěž…").
        else if (s.front().isLower()) return false;
        qsizetype k = 0;
        while (k < s.size() && isLetter(s[k])) letters.append(s[k++].unicode());
        if (k == 0) return false;
        for (qsizetype m = 1; m < k; ++m)
            if (!sideBySideInWords(s[m - 1], s[m])) return false;
        if (k < s.size()) {
            const bool strict = closing || s.size() > 2;
            const bool signs = endsWord(s[k - 1]) && std::all_of(s.cbegin() + k, s.cend(), [&](QChar c) {
                                   return strict ? closesWordAfter(s[k - 1], c) : !c.isLetter();
                               });
            // A no-break space ends the word before the next one.
            if (!signs || (QChar::isLetterOrNumber(after) && s.back() != u'\u00A0')) return false;
        } else if (QChar::isLetter(after)) {
            letters.append(after);
        }
        return letters.size() >= 2 && oneWordCase(letters);
    }

    // A look-alike in the case of the letters beside it, not a small one
    // after capitals.
    bool lookAlikeInWord(qsizetype i) const {
        QList<char32_t> letters;
        for (const qsizetype k : {i - 1, i, i + 1})
            if (QChar::isLetter(at(k))) letters.append(at(k));
        return isLookAlike(cps_[i]) && oneWordCase(letters) && !smallAfterCapitals(i);
    }

    Kind kindOf(qsizetype i) const {
        const char32_t c = cps_[i];
        switch (QChar::category(c)) {
            // Emoji newer than the tables; the ranges of two and three
            // bytes were given long ago.
            case QChar::Other_NotAssigned: return c < 0x10000 ? Kind::Odd : Kind::Neutral;
            case QChar::Other_Control:
            case QChar::Other_PrivateUse:
            case QChar::Other_Surrogate: return Kind::Neutral;
            default: break;
        }
        const QChar::Script script = QChar::script(c);
        if (isMark(c)) return kindOfMark(i);
        const bool foreign = isForeign(c);
        if (foreign || (script == QChar::Script_Common && c >= 0x0370 && c < 0x0800)) {
            // A word of its script, or beside one.
            if (isForeign(at(i - 1)) || isForeign(at(i + 1))) return Kind::Ordinary;
            // The punctuation, digits and signs of those scripts away from
            // their words; on a Latin letter a script's own one is odd, and
            // so is a shared one other than punctuation ("،" may follow a
            // Latin word in Arabic text).
            if (!QChar::isLetter(c)) {
                const bool onLatin = isLatinLetter(at(i - 1)) || isLatinLetter(at(i + 1));
                return onLatin && (foreign || !QChar::isPunct(c)) ? Kind::Odd : Kind::Neutral;
            }
            // A Cyrillic word of one letter ("к", "я").
            if (script == QChar::Script_Cyrillic && !QChar::isLetter(at(i - 1)) && !QChar::isLetter(at(i + 1)))
                return Kind::Neutral;
            // The letters of the Greek alphabet stand as symbols ("5 μm",
            // "Cα", "Ω"), though not as a small one after capitals ("TEυ"
            // for "TEĎ…"); accented and archaic letters and signs do not.
            if (script == QChar::Script_Greek && ((c >= 0x0391 && c <= 0x03A9) || (c >= 0x03B1 && c <= 0x03C9)))
                return smallAfterCapitals(i) ? Kind::Plain : Kind::Ordinary;
            return lookAlikeInWord(i) ? Kind::Neutral : Kind::Odd;
        }
        // Modifier letters and spacing accents ("Gwichʼin").
        if (c >= 0x02B0 && c < 0x0300) return Kind::Plain;
        if (isLatinLetter(c)) {
            if (isRareLatinLetter(c)) return Kind::Odd;
            return smallAfterCapitals(i) ? Kind::Plain : Kind::Ordinary;
        }
        // Emoji.
        if (QChar::isSymbol(c) && (c >= 0x1F000 || (c >= 0x2600 && c < 0x27C0))) return Kind::Neutral;
        return Kind::Ordinary;
    }

    // A run of combining marks and the character before it, looked at once
    // for all its marks: the weighing walks the text forward, so a run of a
    // million marks costs a million steps, not their square.
    struct MarkRun {
        qsizetype first = 0, end = 0;  // the marks
        bool oneLetter = false;        // with the Latin letter before, a decomposed letter
    };

    const MarkRun& markRunAt(qsizetype i) const {
        if (i >= run_.first && i < run_.end) return run_;
        qsizetype first = i, end = i + 1;
        while (first > 0 && isMark(cps_[first - 1])) --first;
        while (end < cps_.size() && isMark(cps_[end])) ++end;
        run_ = {first, end, false};
        // No character decomposes into more than four, so a longer run is
        // never one letter and is not normalised.
        constexpr qsizetype kLongestDecomposition = 4;
        if (first > 0 && end - first < kLongestDecomposition && isLatinLetter(cps_[first - 1])) {
            const QString cluster = QString::fromUcs4(cps_.constData() + first - 1, end - first + 1);
            run_.oneLetter = cluster.normalized(QString::NormalizationForm_C).size() == 1;
        }
        return run_;
    }

    // A combining mark by the letter or sign it stands on.
    Kind kindOfMark(qsizetype i) const {
        const MarkRun& run = markRunAt(i);
        const qsizetype b = run.first - 1;
        const char32_t base = at(b);
        if (isLatinLetter(base)) {
            // A decomposed letter ("Cafe\u0301").
            if (run.oneLetter) return Kind::Ordinary;
            return strayMarkOnLatin(cps_[i]) ? Kind::Odd : Kind::Plain;
        }
        // A mark on a letter of another script is as ordinary as its letter
        // ("Москва\u0301"; not on a lone Arabic letter in "ZÚŽÍ…").
        if (QChar::isLetter(base)) return kindOf(b) == Kind::Ordinary ? Kind::Ordinary : Kind::Odd;
        if (QChar::isNumber(base)) return Kind::Ordinary;
        if (QChar::isSymbol(base)) return Kind::Neutral;  // emoji variants and sequences
        return Kind::Odd;  // a mark on no letter
    }

    Evidence weigh(qsizetype i) const {
        switch (kindOf(i)) {
            case Kind::Neutral: return Evidence::None;
            case Kind::Ordinary: return Evidence::Utf8;
            case Kind::Plain: return fitsAsCp1250(i, true) ? Evidence::Cp1250 : Evidence::Utf8;
            case Kind::Odd: return fitsAsCp1250(i, false) ? Evidence::Cp1250 : Evidence::None;
        }
        return Evidence::None;
    }

    QList<char32_t> cps_;
    mutable MarkRun run_;
};

// Bytes that a code page 1250 text could not hold inside a UTF-8 sequence:
// those the code page leaves undefined and the signs † ‡ ‰ ™ ¤ ¦ ¨ ¬ ¶ ¸
// and the spacing accents, which never follow a letter without a blank.
bool isUtf8Only(unsigned char b) {
    switch (b) {
        case 0x81: case 0x83: case 0x88: case 0x90: case 0x98:
        case 0x86: case 0x87: case 0x89: case 0x99:
        case 0xA1: case 0xA2: case 0xA4: case 0xA6: case 0xA8: case 0xAC:
        case 0xB2: case 0xB4: case 0xB6: case 0xB8: case 0xBD: return true;
        default: return false;
    }
}

bool plausibleText(const QByteArray& bytes, const QString& text) {
    if (std::any_of(bytes.cbegin(), bytes.cend(), [](char b) { return isUtf8Only(static_cast<unsigned char>(b)); }))
        return true;
    return Weighing(text).utf8();
}

QString decodeUtf16(const QByteArray& bytes, bool bigEndian) {
    QStringDecoder dec(bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
    return dec.decode(bytes);
}

}  // namespace

QString decode(const QByteArray& bytes, Encoding* encoding, bool* bom) {
    Encoding e = Encoding::Cp1250;
    bool mark = true;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        e = Encoding::Utf8;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        e = Encoding::Utf16LE;
        text = decodeUtf16(bytes.mid(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        e = Encoding::Utf16BE;
        text = decodeUtf16(bytes.mid(2), true);
    } else {
        mark = false;
        if (!(hasHighByte(bytes) && validUtf8(bytes, &text) && plausibleText(bytes, text))) text = Cp1250::decode(bytes);
        else e = Encoding::Utf8;
    }
    if (encoding) *encoding = e;
    if (bom) *bom = mark;
    return text;
}

ReadResult read(const QString& path) {
    ReadResult r;
    QFile f(PathUnit::toNative(path));
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = f.errorString();
        // Many callers take a missing file as an empty one.
        qCDebug(lcFiles).noquote() << "read" << path << r.error;
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = f.errorString();
        return r;
    }
    r.lines = splitLines(decode(bytes, &r.encoding, &r.bom));
    r.ok = true;
    return r;
}

QStringList readLines(const QString& path) { return read(path).lines; }

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Writes all of bytes to fd, or gives the error number.
int writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= n;
    }
    return 0;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// The bytes go to a new file beside the target, written unbuffered and
// synced, and only a whole copy replaces the target. The new file is held
// until it has the target's name, so that no sweep takes it, and what
// killed writes left in the folder is swept after. The target keeps its
// permissions; a link is followed, so the file it names is replaced.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QString target = PathUnit::toNative(path);
    const QFileInfo info(target);
    if (info.isSymLink()) target = info.symLinkTarget();
    const QByteArray targetName = QFile::encodeName(target);
    const QString dir = QFileInfo(target).absolutePath();
    PathUnit::HeldFile tmp;
    auto fail = [&](const QString& why) {
        tmp.Remove();
        qCWarning(lcFiles).noquote() << "write" << path << why;
        if (error) *error = why;
        return false;
    };
    QString why;
    if (!tmp.Create(dir, PathUnit::HeldFile::Kind::AtomicWrite, &why, 0600)) return fail(why);
    struct stat st {};
    const mode_t mode = ::stat(targetName.constData(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    int err = writeAll(tmp.Handle(), bytes);
    if (!err && ::fchmod(tmp.Handle(), mode) != 0) err = errno;
    if (!err && ::fsync(tmp.Handle()) != 0) err = errno;
    if (!err && ::rename(QFile::encodeName(tmp.Path()).constData(), targetName.constData()) != 0) err = errno;
    if (err) return fail(systemError(err));
    tmp.Close();
    PathUnit::sweepLeftovers(dir);
    // The new name itself is made durable with its directory.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

QByteArray encodeText(const QString& text, Encoding encoding, bool withBom) {
    QByteArray bytes;
    switch (encoding) {
        case Encoding::Cp1250: return Cp1250::encode(text);
        case Encoding::Utf8:
            if (withBom) bytes = "\xEF\xBB\xBF";
            return bytes + text.toUtf8();
        case Encoding::Utf16LE:
        case Encoding::Utf16BE: {
            QStringEncoder enc(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
            return enc.encode(text);
        }
    }
    return bytes;
}

}  // namespace

QString joinLines(const QStringList& lines) {
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1String("\r\n");
    }
    return text;
}

bool writeLines(const QString& path, const QStringList& lines, QString* error, Encoding encoding,
                bool withBom) {
    return writeBytes(path, encodeText(joinLines(lines), encoding, withBom), error);
}

// Code page 1250 bytes can be valid UTF-8 ("DĹŽKA" is "DŎKA"), and UTF-8
// without a mark can show the marks of code page 1250; either then reads
// back as other text. A byte-order mark says UTF-8 whatever follows.
Encoded encodeReadable(const QString& text, Encoding encoding, bool withBom) {
    if (encoding != Encoding::Cp1250 || Cp1250::canEncode(text)) {
        const QByteArray bytes = encodeText(text, encoding, withBom);
        const bool bom = encoding == Encoding::Utf8 ? withBom : encoding != Encoding::Cp1250;
        if (decode(bytes) == text) return {bytes, encoding, bom};
    }
    return {encodeText(text, Encoding::Utf8, true), Encoding::Utf8, true};
}

bool writeLinesReadable(const QString& path, const QStringList& lines, QString* error) {
    return writeBytes(path, encodeReadable(joinLines(lines)).bytes, error);
}

bool writeLinesLossless(const QString& path, const QStringList& lines, QString* error) {
    Encoding encoding = Encoding::Cp1250;
    bool bom = false;
    QFile old(PathUnit::toNative(path));
    if (old.open(QIODevice::ReadOnly)) decode(old.readAll(), &encoding, &bom);
    return writeBytes(path, encodeReadable(joinLines(lines), encoding, bom).bytes, error);
}

}  // namespace TextFile
