// The RTF reader: one pass over the bytes with a stack of group states.
// Text is gathered into runs of equal character state and inserted through
// one text cursor, which keeps large documents quick to load.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <memory>
#include <vector>

#include "Cp1250.h"
#include "Rtf.h"

namespace {

// Bytes 0x80..0x9F of code page 1252; 0xA0..0xFF are Latin-1.
const char16_t k1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps an \fcharset value to a code page, for example 238 to 1250. An unknown value gives 0, and
// callers then use the document's code page.
int CodePageOfCharset(int charset) {
    switch (charset) {
    case 0: return 1252;
    case 238: return 1250;
    case 204: return 1251;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 163: return 1258;
    case 222: return 874;
    case 128: return 932;
    case 134: return 936;
    case 129: return 949;
    case 136: return 950;
    default: return 0;  // the document's code page
    }
}

// Where the bytes of the current group go: document text, nowhere, the font or colour table, or
// the picture being gathered.
enum class Dest { Text, Skip, FontTable, ColorTable, Picture };

// Runs are cut where two states differ under this equality, so each field here can start a new run
// and a new format.
struct CharState {
    bool bold = false, italic = false, underline = false, strike = false, protect = false;
    int font = -1;      // -1: no \f given, the default font decodes
    int halfPoints = 0;  // 0: no \fs given
    int fore = 0, back = 0;  // colour table indexes, 0 = automatic
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    bool alignSet = false;
    int left = 0, right = 0, first = 0;  // twips
};

struct State {
    CharState chr;
    ParaState para;
    int uc = 1;
    Dest dest = Dest::Text;
};

struct Font {
    int charset = -1;
    QString name;
};

// The hex text of a picture is gathered a nibble at a time: nibble holds the first digit of a byte
// until the second arrives, and -1 means none is waiting. The scale values are percentages.
struct Picture {
    QByteArray data;
    QByteArray kind;  // "png", "jpeg" or empty for kinds not kept
    int wGoal = 0, hGoal = 0, scaleX = 100, scaleY = 100, w = 0, h = 0;
    bool inBin = false;
    int nibble = -1;
};

class Reader {
public:
    Reader(const QByteArray& bytes, QTextDocument* doc) : src_(bytes), doc_(doc), cursor_(doc) {}
    Rtf::ReadResult Run();

private:
    // Parsing.
    void ControlWord(const QByteArray& word, bool hasParam, int param);
    void ControlSymbol(char c);
    void OpenGroup();
    void CloseGroup();
    void TextByte(unsigned char b);
    void HexByte(unsigned char b);
    void Bin(qint64 n);
    bool SkipOne();  // consumes one character of a \uN fallback

    // Output.
    void Emit(QChar c);
    void FlushBytes();
    void FlushRun();
    void EndParagraph(bool last);
    void InsertPicture();
    QTextCharFormat FormatOf(const CharState& c) const;
    // Runs take turns among a few states; their formats are made once.
    const QTextCharFormat& CachedFormat(const CharState& c);
    // A small list searched in order; CachedFormat clears it once it grows beyond 64 entries.
    QList<std::pair<CharState, QTextCharFormat>> formats_;
    QStringDecoder* DecoderFor(int codePage);
    int CodePageNow() const;
    QString DecodeBytes(const QByteArray& bytes, int codePage);

    // Only a reference to the bytes is kept, so they must outlive the reader; Read keeps them
    // alive for the whole run.
    const QByteArray& src_;
    qsizetype pos_ = 0;
    QTextDocument* doc_;
    QTextCursor cursor_;
    Rtf::ReadResult result_;

    std::vector<State> stack_;
    State st_;
    // Beyond kMaxDepth the braces are only counted, so each matching "}" undoes one count and the
    // saved states stay as they were.
    int overflow_ = 0;  // groups beyond the depth limit, only counted
    int skipChars_ = 0;

    // Used for text whose font names no charset; \ansicpg and the \ansi, \pc, \pca and \mac words
    // change it.
    int ansiCodePage_ = 1250;
    int defaultFont_ = 0;
    QHash<int, Font> fonts_;
    // The font table entry being read, set by \f inside the table; -1 until the first one.
    int fontEntry_ = -1;
    QList<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    std::unique_ptr<Picture> pict_;
    // Stack size when \pict was read; the picture is inserted when a closing brace takes the stack
    // below it.
    size_t pictDepth_ = 0;
    int images_ = 0;

    // Bytes of a code page other than 1250 or 1252, kept together so that a character written as
    // several \'hh escapes decodes as one.
    QByteArray pendingBytes_;
    int pendingCodePage_ = 0;
    QString run_;
    CharState runState_;
    bool anyText_ = false;
    QHash<int, std::shared_ptr<QStringDecoder>> decoders_;
};

constexpr size_t kMaxDepth = 10000;

// Returns -1 for anything that is not a hex digit; callers use that to drop spaces in picture data
// and to spot damaged escapes.
int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Destinations whose text is not part of the document.
bool IsSkippedDestination(const QByteArray& w) {
    // Their words switch the group to Dest::Skip, so their text, including field instructions and
    // footnotes, never reaches the document.
    static const QSet<QByteArray> set = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "listtable", "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl",
        "filetbl", "pgdsctbl", "author", "operator", "title", "subject", "keywords", "comment",
        "doccomm", "creatim", "revtim", "printim", "buptim", "nonshppict", "footnote", "fldinst",
        "pntxta", "pntxtb", "pn", "xe", "tc", "txe", "rxe", "template", "objdata", "objclass",
        "objname", "themedata", "colorschememapping", "datastore", "latentstyles", "generator",
        "bkmkstart", "bkmkend", "annotation", "atnid", "atnauthor", "fchars", "lchars", "private",
        "userprops", "docvar", "background", "shpinst", "sp", "sn", "sv", "mmathPr"};
    return set.contains(w);
}

}  // namespace

namespace {

// Undo is off during the read so the load does not become an undo step; it is restored at the end
// and the document is marked unmodified.
Rtf::ReadResult Reader::Run() {
    const bool undo = doc_->isUndoRedoEnabled();
    doc_->setUndoRedoEnabled(false);
    doc_->clear();
    cursor_ = QTextCursor(doc_);
    // One edit block for the whole read: the document is laid out once at
    // its end, not again at every change of format.
    cursor_.beginEditBlock();
    const qsizetype n = src_.size();
    const char* s = src_.constData();
    bool opened = false;
    while (pos_ < n) {
        const unsigned char c = static_cast<unsigned char>(s[pos_++]);
        if (c == '{') {
            OpenGroup();
            opened = true;
        } else if (c == '}') {
            CloseGroup();
            // The document is its outermost group; what follows it is no
            // text (WordPad ends its files with a NUL).
            if (opened && stack_.empty() && overflow_ == 0) {
                // Only NUL, line breaks, spaces and tabs may follow the outermost group without a
                // warning; the loop stops there either way.
                for (qsizetype i = pos_; i < n; ++i)
                    if (s[i] != '\0' && s[i] != '\r' && s[i] != '\n' && s[i] != ' ' && s[i] != '\t') {
                        result_.warnings << QStringLiteral("Text after the end of the document was left out.");
                        break;
                    }
                break;
            }
        } else if (c == '\\') {
            if (pos_ >= n) break;
            const char d = s[pos_];
            if (IsLetter(d)) {
                const qsizetype start = pos_;
                while (pos_ < n && IsLetter(s[pos_]) && pos_ - start < 32) ++pos_;
                const QByteArray word(s + start, pos_ - start);
                bool hasParam = false;
                bool negative = false;
                qint64 param = 0;
                // A minus counts only when a digit follows, so "\li-x" is \li with no parameter.
                if (pos_ < n && s[pos_] == '-' && pos_ + 1 < n && IsDigit(s[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                const qsizetype digits = pos_;
                while (pos_ < n && IsDigit(s[pos_])) {
                    // Only the first ten digits are added up, so the value fits in qint64; it is
                    // then clamped: "\fs99999999999" gives INT_MAX.
                    if (pos_ - digits < 10) param = param * 10 + (s[pos_] - '0');
                    ++pos_;
                    hasParam = true;
                }
                if (negative) param = -param;
                param = std::clamp<qint64>(param, INT_MIN, INT_MAX);
                // One space after a control word is its delimiter and is not text.
                if (pos_ < n && s[pos_] == ' ') ++pos_;
                if (word == "bin") {
                    if (!SkipOne()) Bin(hasParam ? param : 0);
                } else if (!(st_.dest == Dest::Text && SkipOne())) {
                    ControlWord(word, hasParam, static_cast<int>(param));
                }
            } else if (d == '\'') {
                ++pos_;
                // An escape needs two hex digits. When only the first is valid, that digit is
                // stepped over; the bytes after it are read again as text.
                const int h = pos_ < n ? HexValue(static_cast<unsigned char>(s[pos_])) : -1;
                const int l = pos_ + 1 < n ? HexValue(static_cast<unsigned char>(s[pos_ + 1])) : -1;
                if (h < 0 || l < 0) {
                    if (h >= 0) ++pos_;
                    result_.warnings << QStringLiteral("A damaged \\' escape was left out.");
                    continue;
                }
                pos_ += 2;
                if (st_.dest == Dest::Text && SkipOne()) continue;
                HexByte(static_cast<unsigned char>(h * 16 + l));
            } else {
                ++pos_;
                // Line breaks after a backslash and \* are never taken as fallback characters.
                if (st_.dest == Dest::Text && d != '\r' && d != '\n' && d != '*' && SkipOne()) continue;
                ControlSymbol(d);
            }
        } else if (c == '\r' || c == '\n') {
            // Bare line breaks in the source are formatting of the file, not text.
            continue;
        } else {
            TextByte(c);
        }
    }
    // A picture still open when the bytes end is inserted before the warnings are summed up.
    if (pict_) InsertPicture();
    if (!stack_.empty() || overflow_ > 0)
        result_.warnings << QStringLiteral("The document ends inside an open group; it may be cut short.");
    // With last set, the final paragraph gets its format but no new block is added after it.
    EndParagraph(true);
    cursor_.endEditBlock();
    doc_->setUndoRedoEnabled(undo);
    // A damage met many times is told once, with its count.
    QStringList told;
    QHash<QString, int> times;
    for (const QString& w : std::as_const(result_.warnings))
        if (times[w]++ == 0) told << w;
    for (QString& w : told)
        if (times[w] > 1) w += QStringLiteral(" (%1 times)").arg(times[w]);
    result_.warnings = told;
    doc_->setModified(false);
    result_.ok = true;
    return result_;
}

bool Reader::SkipOne() {
    if (skipChars_ <= 0) return false;
    --skipChars_;
    return true;
}

void Reader::OpenGroup() {
    skipChars_ = 0;
    // Past the limit nothing is pushed; the groups are only counted, and their contents are read
    // under the current state.
    if (stack_.size() >= kMaxDepth) {
        if (overflow_ == 0) result_.warnings << QStringLiteral("Groups nested too deep were left out.");
        ++overflow_;
        return;
    }
    // Pending bytes are decoded before the state is saved, so they use the font they were read in.
    FlushBytes();
    stack_.push_back(st_);
}

void Reader::CloseGroup() {
    skipChars_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.empty()) {
        result_.warnings << QStringLiteral("A closing brace with no open group was left out.");
        return;
    }
    FlushBytes();
    const Dest was = st_.dest;
    // A font entry whose ";" was missing still gets its name trimmed when the table's group
    // closes.
    if (was == Dest::FontTable && fontEntry_ >= 0) {
        // An entry's name may lack its final ";".
        Font& f = fonts_[fontEntry_];
        f.name = f.name.trimmed();
    }
    st_ = stack_.back();
    stack_.pop_back();
    // A \pict read at stack size 3 is inserted when a closing brace brings the size to 2, which
    // means when the group around \pict ends.
    if (pict_ && stack_.size() < pictDepth_) InsertPicture();
}

// \binN data goes into the picture as raw bytes, or is stepped over elsewhere. A length beyond the
// end of the bytes is cut to what is left.
void Reader::Bin(qint64 n) {
    if (n < 0) n = 0;
    const qint64 avail = src_.size() - pos_;
    if (n > avail) {
        result_.warnings << QStringLiteral("The document is cut inside binary data.");
        n = avail;
    }
    if (st_.dest == Dest::Picture && pict_) pict_->data.append(src_.constData() + pos_, n);
    pos_ += n;
}

int Reader::CodePageNow() const {
    // Uses the state's font, or \deff when no \f is given. Without a known charset the document's
    // code page is used.
    const int font = st_.chr.font >= 0 ? st_.chr.font : defaultFont_;
    auto it = fonts_.constFind(font);
    if (it != fonts_.constEnd()) {
        const int cp = CodePageOfCharset(it->charset);
        if (cp) return cp;
    }
    return ansiCodePage_;
}

QStringDecoder* Reader::DecoderFor(int codePage) {
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) {
        // The East Asian pages have their own decoder names; any other page N is asked for as
        // "windows-N", for example 1251 as "windows-1251".
        const QByteArray name = codePage == 932   ? QByteArray("Shift_JIS")
                                : codePage == 936 ? QByteArray("GBK")
                                : codePage == 949 ? QByteArray("EUC-KR")
                                : codePage == 950 ? QByteArray("Big5")
                                                  : "windows-" + QByteArray::number(codePage);
        auto d = std::make_shared<QStringDecoder>(name.constData());
        // A decoder that cannot be made is stored as null, so it is looked up only once and
        // DecodeBytes falls back to the 1252 table.
        it = decoders_.insert(codePage, d->isValid() ? d : nullptr);
    }
    return it->get();
}

QString Reader::DecodeBytes(const QByteArray& bytes, int codePage) {
    QString out;
    // 1250 uses the fixed table; 1252 and pages without a decoder map 0x80..0x9F through k1252,
    // and every other byte to the same code.
    if (codePage == 1250) return Cp1250::decode(bytes);
    if (codePage != 1252) {
        if (QStringDecoder* d = DecoderFor(codePage)) return d->decode(bytes);
    }
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(k1252[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

void Reader::HexByte(unsigned char b) {
    switch (st_.dest) {
    case Dest::Skip:
    case Dest::ColorTable:
        return;
    case Dest::Picture:
        return;
    case Dest::FontTable:
        if (fontEntry_ >= 0) {
            Font& f = fonts_[fontEntry_];
            int cp = CodePageOfCharset(f.charset);
            // Each byte of a font name is decoded on its own, with the entry's charset or else the
            // document's code page.
            f.name += DecodeBytes(QByteArray(1, static_cast<char>(b)), cp ? cp : ansiCodePage_);
        }
        return;
    case Dest::Text:
        break;
    }
    const int cp = CodePageNow();
    // The single-byte code pages decode byte by byte without a buffer.
    if (cp == 1250 || cp == 1252) {
        FlushBytes();
        Emit(cp == 1250 ? Cp1250::decodeChar(b)
                        : b >= 0x80 && b < 0xA0 ? QChar(k1252[b - 0x80]) : QChar(char16_t(b)));
        return;
    }
    // A change of code page ends the bytes gathered so far, so each page's bytes are decoded with
    // their own decoder.
    if (!pendingBytes_.isEmpty() && cp != pendingCodePage_) FlushBytes();
    pendingCodePage_ = cp;
    pendingBytes_.append(static_cast<char>(b));
}

void Reader::FlushBytes() {
    if (pendingBytes_.isEmpty()) return;
    // The buffer is copied and cleared before decoding, so it is empty again before the characters
    // are added.
    const QByteArray bytes = pendingBytes_;
    pendingBytes_.clear();
    const QString text = DecodeBytes(bytes, pendingCodePage_);
    for (QChar c : text) Emit(c);
}

void Reader::TextByte(unsigned char b) {
    switch (st_.dest) {
    case Dest::Skip:
        return;
    case Dest::Picture:
        if (pict_) {
            // Spaces and line breaks between hex digits are skipped: "8 9" gives the byte 0x89.
            const int v = HexValue(b);
            if (v < 0) return;
            if (pict_->nibble < 0) {
                pict_->nibble = v;
            } else {
                pict_->data.append(static_cast<char>(pict_->nibble * 16 + v));
                pict_->nibble = -1;
            }
        }
        return;
    case Dest::FontTable:
        if (b == ';') {
            if (fontEntry_ >= 0) fonts_[fontEntry_].name = fonts_[fontEntry_].name.trimmed();
        } else if (fontEntry_ >= 0) {
            Font& f = fonts_[fontEntry_];
            const int cp = CodePageOfCharset(f.charset);
            f.name += DecodeBytes(QByteArray(1, static_cast<char>(b)), cp ? cp : ansiCodePage_);
        }
        return;
    case Dest::ColorTable:
        if (b == ';') {
            // A colour entry without \red, \green or \blue becomes an invalid colour, and FormatOf
            // then sets no colour for its index.
            colors_.append(colorSet_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colorSet_ = false;
        }
        return;
    case Dest::Text:
        break;
    }
    if (SkipOne()) return;
    if (b >= 0x80) {
        HexByte(b);  // 8-bit text written raw decodes like \'hh
        return;
    }
    FlushBytes();
    Emit(b == '\t' ? QChar(u'\t') : QChar(char16_t(b)));
}

void Reader::Emit(QChar c) {
    // When the character state changes, the run gathered so far is inserted with the old state's
    // format before the new run begins.
    if (!(st_.chr == runState_)) {
        FlushRun();
        runState_ = st_.chr;
    }
    run_.append(c);
    anyText_ = true;
}

// Only the properties the state sets are put in the format. A colour index is used only when the
// table has a valid colour at it, so an index beyond the table sets no colour.
QTextCharFormat Reader::FormatOf(const CharState& c) const {
    QTextCharFormat f;
    if (c.bold) f.setFontWeight(QFont::Bold);
    if (c.italic) f.setFontItalic(true);
    if (c.underline) f.setFontUnderline(true);
    if (c.strike) f.setFontStrikeOut(true);
    if (c.protect) f.setProperty(Rtf::ProtectedProperty, true);
    if (c.font >= 0) {
        auto it = fonts_.constFind(c.font);
        if (it != fonts_.constEnd() && !it->name.isEmpty()) f.setFontFamilies(QStringList{it->name});
    }
    // Sizes are in half points: \fs24 gives 12 points.
    if (c.halfPoints > 0) f.setFontPointSize(c.halfPoints / 2.0);
    if (c.fore > 0 && c.fore < colors_.size() && colors_[c.fore].isValid())
        f.setForeground(colors_[c.fore]);
    if (c.back > 0 && c.back < colors_.size() && colors_[c.back].isValid())
        f.setBackground(colors_[c.back]);
    return f;
}

const QTextCharFormat& Reader::CachedFormat(const CharState& c) {
    for (const auto& entry : formats_)
        if (entry.first == c) return entry.second;
    if (formats_.size() > 64) formats_.clear();
    formats_.append({c, FormatOf(c)});
    return formats_.last().second;
}

void Reader::FlushRun() {
    if (run_.isEmpty()) return;
    cursor_.insertText(run_, CachedFormat(runState_));
    run_.clear();
}

void Reader::EndParagraph(bool last) {
    FlushBytes();
    FlushRun();
    QTextBlockFormat bf;
    const ParaState& p = st_.para;
    if (p.alignSet) bf.setAlignment(p.align);
    // Margins are given in twips and divided by 15: \li720 gives 48.
    if (p.left) bf.setLeftMargin(p.left / 15.0);
    if (p.right) bf.setRightMargin(p.right / 15.0);
    if (p.first) bf.setTextIndent(p.first / 15.0);
    cursor_.setBlockFormat(bf);
    if (!last) {
        // The new paragraph starts with the current character state, so an
        // empty paragraph keeps the size it was typed in.
        cursor_.insertBlock(bf, FormatOf(st_.chr));
        anyText_ = true;
    }
}

void Reader::InsertPicture() {
    // Takes the picture out of pict_, so pict_ is empty afterwards even when the picture is
    // dropped.
    std::unique_ptr<Picture> p = std::move(pict_);
    // Only PNG and JPEG with data are kept; other kinds are dropped without a warning.
    if (p->kind.isEmpty() || p->data.isEmpty()) return;
    // A picture cut short is not handed to the image readers.
    const bool whole = p->kind == "png" ? p->data.right(8).startsWith("IEND") : p->data.right(1024).contains("\xFF\xD9");
    QImage image;
    if (!whole || !image.loadFromData(p->data, p->kind == "png" ? "PNG" : "JPEG")) {
        result_.warnings << QStringLiteral("A picture could not be read and was left out.");
        return;
    }
    FlushBytes();
    FlushRun();
    // Each picture gets its own resource name, "rtfimage:1", "rtfimage:2" and so on.
    const QString name = QStringLiteral("rtfimage:%1").arg(++images_);
    doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    double w = p->wGoal > 0 ? p->wGoal / 15.0 : image.width();
    double h = p->hGoal > 0 ? p->hGoal / 15.0 : image.height();
    // The size in twips is divided by 15, or the image's own pixel size is used, and then scaled:
    // \picwgoal1500 with \picscalex50 gives 50.
    f.setWidth(w * p->scaleX / 100.0);
    f.setHeight(h * p->scaleY / 100.0);
    f.setProperty(Rtf::PictureDataProperty, p->data);
    f.setProperty(Rtf::PictureKindProperty, QString::fromLatin1(p->kind));
    // Protection comes from the last run's state, not from the state of the picture's group.
    if (runState_.protect) f.setProperty(Rtf::ProtectedProperty, true);
    cursor_.insertImage(f);
    anyText_ = true;
}

void Reader::ControlSymbol(char c) {
    // The next control word is peeked at. \*\shppict is read so that its picture shows, and every
    // other \* group is skipped; \nonshppict is in the skipped list, so a picture stored both ways
    // appears once.
    if (c == '*') {
        // An ignorable destination: skipped unless it is one we read.
        const qsizetype n = src_.size();
        qsizetype p = pos_;
        while (p < n && (src_[p] == '\r' || src_[p] == '\n' || src_[p] == ' ')) ++p;
        if (p + 1 < n && src_[p] == '\\') {
            qsizetype q = p + 1;
            while (q < n && IsLetter(src_[q])) ++q;
            if (src_.mid(p + 1, q - p - 1) == "shppict") return;
        }
        st_.dest = Dest::Skip;
        return;
    }
    // A backslash before a line break ends the paragraph, like \par.
    if (c == '\r' || c == '\n') {
        if (st_.dest == Dest::Text) EndParagraph(false);
        return;
    }
    if (st_.dest == Dest::FontTable || st_.dest == Dest::ColorTable || st_.dest == Dest::Picture) return;
    if (st_.dest != Dest::Text) return;
    // Escaped braces and backslashes become text; \~, \- and \_ become a no-break space, a soft
    // hyphen and a no-break hyphen.
    switch (c) {
    case '\\':
    case '{':
    case '}':
        FlushBytes();
        Emit(QChar(char16_t(c)));
        break;
    case '~': FlushBytes(); Emit(QChar(0x00A0)); break;
    case '-': FlushBytes(); Emit(QChar(0x00AD)); break;
    case '_': FlushBytes(); Emit(QChar(0x2011)); break;
    default: break;  // \: \| and others carry no text here
    }
}

void Reader::ControlWord(const QByteArray& w, bool hasParam, int param) {
    // Destinations first: they change where the following text goes.
    if (w == "fonttbl") {
        // Cached formats hold font names and colours from the old tables, so reading a new table
        // empties the cache.
        formats_.clear();
        st_.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        formats_.clear();
        st_.dest = Dest::ColorTable;
        colors_.clear();
        return;
    }
    if (w == "pict") {
        // A picture inside a skipped group is ignored; a picture still open is inserted before the
        // new one starts.
        if (st_.dest == Dest::Skip) return;
        FlushBytes();
        FlushRun();
        if (pict_) InsertPicture();
        pict_ = std::make_unique<Picture>();
        pictDepth_ = stack_.size();
        st_.dest = Dest::Picture;
        return;
    }
    if (IsSkippedDestination(w)) {
        st_.dest = Dest::Skip;
        return;
    }
    switch (st_.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        if (w == "f") {
            // Each \f in the table starts an entry and clears its name, so a repeated number
            // replaces the earlier entry.
            fontEntry_ = param;
            fonts_[param].name.clear();
        } else if (w == "fcharset" && fontEntry_ >= 0) {
            fonts_[fontEntry_].charset = param;
        }
        return;
    case Dest::ColorTable:
        if (w == "red") red_ = param, colorSet_ = true;
        else if (w == "green") green_ = param, colorSet_ = true;
        else if (w == "blue") blue_ = param, colorSet_ = true;
        return;
    case Dest::Picture:
        if (!pict_) return;
        if (w == "pngblip") pict_->kind = "png";
        else if (w == "jpegblip") pict_->kind = "jpeg";
        else if (w == "wmetafile" || w == "emfblip" || w == "dibitmap" || w == "wbitmap" || w == "macpict")
            pict_->kind.clear();
        else if (w == "picwgoal") pict_->wGoal = param;
        else if (w == "pichgoal") pict_->hGoal = param;
        else if (w == "picscalex" && param > 0) pict_->scaleX = param;
        else if (w == "picscaley" && param > 0) pict_->scaleY = param;
        return;
    case Dest::Text:
        break;
    }

    CharState& c = st_.chr;
    // \b and \b1 turn a property on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    auto flushIfText = [&] { FlushBytes(); };
    if (w == "par" || w == "sect" || w == "page" || w == "row") {
        EndParagraph(false);
    } else if (w == "pard") {
        st_.para = ParaState();
    } else if (w == "plain") {
        flushIfText();
        c = CharState();
    } else if (w == "line") {
        FlushBytes();
        Emit(QChar(0x2028));
    } else if (w == "tab" || w == "cell") {
        FlushBytes();
        Emit(QChar(u'\t'));
    } else if (w == "b") {
        flushIfText();
        c.bold = on;
    } else if (w == "i") {
        flushIfText();
        c.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" ||
               w == "ulwave") {
        flushIfText();
        c.underline = on;
    } else if (w == "ulnone") {
        flushIfText();
        c.underline = false;
    } else if (w == "strike" || w == "striked") {
        flushIfText();
        c.strike = on;
    } else if (w == "protect") {
        flushIfText();
        c.protect = on;
    } else if (w == "f") {
        flushIfText();
        c.font = param;
    } else if (w == "fs") {
        flushIfText();
        // \fs with no parameter or 0 resets to 24 half points, which is 12 points.
        c.halfPoints = hasParam && param > 0 ? param : 24;
    } else if (w == "cf") {
        flushIfText();
        c.fore = param;
    } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
        flushIfText();
        c.back = param;
    } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
        st_.para.alignSet = true;
        st_.para.align = w == "qc" ? Qt::AlignHCenter
                       : w == "qr" ? Qt::AlignRight
                       : w == "qj" ? Qt::AlignJustify
                                   : Qt::AlignLeft;
    } else if (w == "li") {
        st_.para.left = param;
    } else if (w == "ri") {
        st_.para.right = param;
    } else if (w == "fi") {
        st_.para.first = param;
    } else if (w == "uc") {
        st_.uc = std::max(0, param);
    } else if (w == "u") {
        FlushBytes();
        Emit(QChar(char16_t(param < 0 ? param + 65536 : param)));
        skipChars_ = st_.uc;
    } else if (w == "ansicpg") {
        // \ansicpg with 0 or a negative value leaves the code page as it was.
        if (param > 0) ansiCodePage_ = param;
    } else if (w == "ansi") {
        ansiCodePage_ = 1252;
    } else if (w == "pc") {
        ansiCodePage_ = 437;
    } else if (w == "pca") {
        ansiCodePage_ = 850;
    } else if (w == "mac") {
        ansiCodePage_ = 10000;
    } else if (w == "deff") {
        defaultFont_ = param;
    } else {
        // Named symbols become their characters; any other word is ignored.
        static const QHash<QByteArray, char16_t> symbols = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003}, {"enspace", 0x2002},
            {"qmspace", 0x2005}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D}, {"zwnj", 0x200C},
            {"ltrmark", 0x200E}, {"rtlmark", 0x200F}, {"zwbo", 0x200B}};
        auto it = symbols.constFind(w);
        if (it != symbols.constEnd()) {
            FlushBytes();
            Emit(QChar(*it));
        }
    }
}

}  // namespace

namespace Rtf {

bool IsRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

// Bytes that are not RTF leave the document untouched and give ok false with one warning.
ReadResult Read(const QByteArray& bytes, QTextDocument* document) {
    if (!IsRtf(bytes)) {
        ReadResult r;
        r.warnings << QStringLiteral("The file is not an RTF document.");
        return r;
    }
    Reader reader(bytes, document);
    return reader.Run();
}

}  // namespace Rtf
