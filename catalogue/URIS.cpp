/*
 * Reads RIS records line by line into fields and turns a finished record into a catalogue
 * document. AddLine splits each line into a tag and a value, puts the value into one of the 34
 * fields of kTags (some synonym tags share a field), and returns true at ER, the end of a record.
 * Lines that come while no TY has been read go to a nested default record, which Items, GetText
 * and GetLines fall back on when the record's own field is empty. Single-value fields gather their
 * lines as one text, the others as a list that GetText writes in the semicolon-delimited,
 * quote-doubling form that SplitDelimited reads. DocumentOfRecord then maps the fields onto the
 * document's title, numbers, publisher, comment, files and authors.
 */
#include "URIS.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// A tag's position in this list is its field number; the single-value table below is sized to its
// 34 entries.
const QStringList kTags{QStringLiteral("ID"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                        QStringLiteral("JF"), QStringLiteral("JO"), QStringLiteral("VL"), QStringLiteral("IS"),
                        QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("Y1"),
                        QStringLiteral("CY"), QStringLiteral("PB"), QStringLiteral("SP"), QStringLiteral("EP"),
                        QStringLiteral("AB"), QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("KW"),
                        QStringLiteral("RP"), QStringLiteral("AV"), QStringLiteral("U1"), QStringLiteral("U2"),
                        QStringLiteral("U3"), QStringLiteral("U4"), QStringLiteral("U5"), QStringLiteral("M1"),
                        QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("L1"), QStringLiteral("L2"),
                        QStringLiteral("L3"), QStringLiteral("L4")};

// Tags whose repeated lines join into one text; every other tag keeps a list of items.
const QStringList kSingle{QStringLiteral("ID"), QStringLiteral("JF"), QStringLiteral("JO"), QStringLiteral("VL"),
                          QStringLiteral("IS"), QStringLiteral("Y1"), QStringLiteral("CY"), QStringLiteral("PB"),
                          QStringLiteral("SP"), QStringLiteral("EP"), QStringLiteral("RP"), QStringLiteral("AV"),
                          QStringLiteral("L4")};

// Tags of the format's later versions that name the same fields.
const QHash<QString, QString> kSynonyms{{QStringLiteral("AU"), QStringLiteral("A1")},
                                        {QStringLiteral("TI"), QStringLiteral("T1")},
                                        {QStringLiteral("PY"), QStringLiteral("Y1")},
                                        {QStringLiteral("ED"), QStringLiteral("A2")}};

// Whether field i keeps one value.
bool Single(int i) {
    // Built once, on the first call, from the two lists above.
    static const std::array<bool, 34> single = [] {
        std::array<bool, 34> a{};
        for (int f = 0; f < kTags.size(); ++f) a[f] = kSingle.contains(kTags[f]);
        return a;
    }();
    return single[i];
}

// Blanks and control characters, ";" and '"' would be mistaken for the delimited form, so such
// items get quotes.
bool NeedsQuotes(const QString& item) {
    for (QChar c : item)
        if (c <= u' ' || c == u';' || c == u'"') return true;
    return false;
}

// A whole decimal number (an optional sign, digits), as its decimal text.
std::optional<QString> Integer(const QString& text) {
    // Normalises the number: "007" gives "7", " -3 " gives "-3", and "12a" or "" give nothing.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return QString::number(v);
}

// Joins with CR LF, the line end the document fields use.
QString Lines(const QStringList& items) { return items.join(QStringLiteral("\r\n")); }

}  // namespace

TRISimport::TRISimport() = default;
TRISimport::~TRISimport() = default;

const QStringList& TRISimport::Tags() { return kTags; }

bool TRISimport::IsListTag(const QString& tag) {
    const int i = FieldOfTag(tag);
    return i >= 0 && !Single(i);
}

// Only the form "XX  -" counts as a tag; the value starts two past the dash, so "AU  - Doe" gives
// "AU" and "Doe". Any other line is a continuation with no tag, its value the whole line.
void TRISimport::SplitTag(const QString& line, QString& tag, int& valueStart) {
    if (line.size() >= 5 && line[2] == u' ' && line[3] == u' ' && line[4] == u'-') {
        tag = line.left(2);
        valueStart = 6;
    } else {
        tag.clear();
        valueStart = 0;
    }
}

int TRISimport::FieldOfTag(const QString& tag) {
    // Every tag and synonym with its field, made once.
    static const QHash<QString, int> fields = [] {
        QHash<QString, int> h;
        for (int i = 0; i < kTags.size(); ++i) h.insert(kTags[i], i);
        // A synonym takes the field of the tag it names, so "AU" gives field 8, the field of "A1";
        // an unknown tag gives -1.
        for (auto it = kSynonyms.cbegin(); it != kSynonyms.cend(); ++it) h.insert(it.key(), h.value(it.value()));
        return h;
    }();
    return fields.value(tag, -1);
}


// Returns true only at ER; an empty line does nothing. A continuation line keeps CurrentTag, so it
// adds to the field of the last tag.
bool TRISimport::AddLine(const QString& line) {
    if (line.isEmpty()) return false;
    QString tag;
    int start = 0;
    SplitTag(line, tag, start);
    if (!tag.isEmpty()) CurrentTag = tag;
    const QString value = line.mid(start);
    if (tag == QLatin1String("ER")) {
        CurrentTag.clear();
        // A block ended before any TY is a record of its own, not a set
        // of defaults for the records after it.
        if (TY.isEmpty() && default_) {
            // The default's fields become this record's own, and the default is dropped so it
            // fills no later record.
            fields_ = default_->fields_;
            default_.reset();
        }
        return true;
    }
    // A TY line, or a continuation of it, sets the type and stores no field.
    if (CurrentTag == QLatin1String("TY")) {
        TY = value;
        return false;
    }
    // While no type is known, lines go to the default record, made on first need with the type
    // "DEFAULT".
    if (TY.isEmpty()) {
        if (!default_) {
            default_ = std::make_unique<TRISimport>();
            default_->TY = QStringLiteral("DEFAULT");
        }
        return default_->AddLine(line);
    }
    const int i = FieldOfTag(CurrentTag);
    // Lines of tags outside the table are dropped.
    if (i < 0) return false;
    Field& f = fields_[i];
    const QString v = value.trimmed();
    if (Single(i)) {
        // Repeated single-value lines join with "; ": VL lines "3" and "4" give "3; 4".
        f.text = f.text.isEmpty() ? v : f.text + QStringLiteral("; ") + v;
    } else {
        f.items << v;
    }
    f.present = true;
    return false;
}

// Returns the field's items, a single-value field as one trimmed item; when every item is empty or
// there are none, the default record's items are returned.
QStringList TRISimport::Items(const QString& tag) const {
    const int i = FieldOfTag(tag);
    if (i < 0) return {};
    const Field& f = fields_[i];
    QStringList items;
    if (Single(i)) {
        const QString v = f.text.trimmed();
        if (!v.isEmpty()) items << v;
    } else {
        items = f.items;
    }
    bool empty = true;
    for (const QString& s : items)
        if (!s.isEmpty()) empty = false;
    if (empty && default_) return default_->Items(tag);
    return items;
}

// A list field that received lines is written delimited: "Smith, J" and "Doe" give "\"Smith,
// J\";Doe". An empty result falls back on the default record.
QString TRISimport::GetText(const QString& tag) const {
    const int i = FieldOfTag(tag);
    if (i < 0) return {};
    const Field& f = fields_[i];
    const QString own = Single(i) ? f.text.trimmed() : (f.present ? JoinDelimited(f.items) : QString());
    if (own.isEmpty() && default_) return default_->GetText(tag);
    return own;
}

// Every list item ends with CR LF; a single-value field gives its trimmed text.
QString TRISimport::GetLines(const QString& tag) const {
    const int i = FieldOfTag(tag);
    if (i < 0) return {};
    const Field& f = fields_[i];
    QString own;
    if (Single(i))
        own = f.text.trimmed();
    else
        for (const QString& s : f.items) own += s + QStringLiteral("\r\n");
    if (own.isEmpty() && default_) return default_->GetLines(tag);
    return own;
}

// Only the fields are emptied; the type, current tag and default record stay.
void TRISimport::ClearRecord() { fields_ = {}; }

// Empty when neither a type nor any field with a line or a text is present.
bool TRISimport::IsEmpty() const {
    if (!TY.isEmpty()) return false;
    for (const Field& f : fields_)
        if (f.present || !f.text.isEmpty()) return false;
    return true;
}

// A list of one empty item gives "\"\"", which SplitDelimited reads back as that one empty item
// rather than as no items.
QString JoinDelimited(const QStringList& items) {
    if (items.size() == 1 && items[0].isEmpty()) return QStringLiteral("\"\"");
    QStringList out;
    for (const QString& item : items) {
        if (NeedsQuotes(item)) {
            QString q = item;
            q.replace(u'"', QStringLiteral("\"\""));
            out << u'"' + q + u'"';
        } else {
            out << item;
        }
    }
    return out.join(u';');
}

// Reads items separated by ";", a quoted item keeping its ";" and turning '""' into '"';
// "a;\"b;c\";" gives "a", "b;c" and "" (a trailing separator adds an empty item), and "" gives no
// items.
QStringList SplitDelimited(const QString& text) {
    QStringList items;
    if (text.isEmpty()) return items;
    const int n = static_cast<int>(text.size());
    int i = 0;
    for (;;) {
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything between the closing quote and the separator stays.
            while (i < n && text[i] != u';') item += text[i++];
        } else {
            while (i < n && text[i] != u';') item += text[i++];
        }
        items << item;
        if (i >= n) break;
        ++i;  // the separator
        if (i >= n) {
            items << QString();
            break;
        }
    }
    return items;
}

// Turns a delimited list into one item per line.
QString UnquoteRisList(const QString& text) { return Lines(SplitDelimited(text)); }

TRISDocument DocumentOfRecord(const TRISimport& r) {
    TRISDocument d;
    d.Directory = r.GetText(QStringLiteral("L4"));

    // Title: the T1 lines, the translation in brackets, then the title of
    // the book or series with its editors, each on lines of their own.
    QStringList title = r.Items(QStringLiteral("T1"));
    // A non-empty translation from M1 follows the title lines in brackets.
    const QString m = Lines(r.Items(QStringLiteral("M1"))).trimmed();
    if (!m.isEmpty()) title << u'[' + m + u']';
    QString s = r.Items(QStringLiteral("T2")).join(u' ').trimmed();
    if (!s.isEmpty()) {
        QStringList editors = r.Items(QStringLiteral("A3"));
        // The series editors come from A3, else A2, so "Doe; Roe [Eds.], Series" is formed when
        // either is present.
        if (editors.isEmpty()) editors = r.Items(QStringLiteral("A2"));
        const QString e = editors.join(QStringLiteral("; "));
        if (!e.isEmpty()) s = e + QStringLiteral(" [Eds.], ") + s;
        title << s;
    }
    while (!title.isEmpty() && title.last().isEmpty()) title.removeLast();
    d.Title = Lines(title);

    d.Periodical = r.GetText(QStringLiteral("JF"));
    // The full periodical name in JF is preferred to the abbreviation in JO.
    if (d.Periodical.isEmpty()) d.Periodical = r.GetText(QStringLiteral("JO"));

    // Numbers. Texts that are no numbers are kept as one text in the
    // order a citation writes them.
    const QString vl = r.GetText(QStringLiteral("VL")), is = r.GetText(QStringLiteral("IS"));
    QString sp = r.GetText(QStringLiteral("SP")), ep = r.GetText(QStringLiteral("EP"));
    const QString y1 = r.GetText(QStringLiteral("Y1"));
    QString rest;
    if (!vl.isEmpty()) {
        if (auto v = Integer(vl)) d.Volume = *v;
        else rest += vl;
    }
    if (!is.isEmpty()) {
        if (auto v = Integer(is)) d.Issue = *v;
        else rest += u'(' + is + u')';
    }
    // "45-67" in the start page alone is the page range.
    if (ep.isEmpty()) {
        const int dash = static_cast<int>(sp.indexOf(QRegularExpression(QStringLiteral("[-\u2013]"))));
        // Splits only when the dash is past the start and both parts are numbers: "45-67" gives 45
        // and 67, "-5" and "45-x" stay as they are.
        if (dash > 0 && Integer(sp.left(dash)) && Integer(sp.mid(dash + 1))) {
            ep = sp.mid(dash + 1).trimmed();
            sp = sp.left(dash).trimmed();
        }
    }
    if (!sp.isEmpty() || !ep.isEmpty()) {
        // An empty page counts as a valid empty number, so a start page alone still fills
        // StartPage.
        const auto s1 = sp.isEmpty() ? std::optional<QString>(QString()) : Integer(sp);
        const auto e1 = ep.isEmpty() ? std::optional<QString>(QString()) : Integer(ep);
        if (s1 && e1) {
            d.StartPage = *s1;
            d.EndPage = *e1;
        } else {
            // Non-numeric pages go to the text: a volume "Suppl" and a start page "iv" give
            // "Suppl: iv", and "iv" alone gives "pp. iv".
            rest += (rest.isEmpty() ? QStringLiteral("pp. ") : QStringLiteral(": ")) + sp;
            if (!ep.isEmpty()) rest += u'-' + ep;
        }
    }
    if (!y1.isEmpty()) {
        // The date of the format: year/month/day/other, any of them empty.
        if (auto v = Integer(y1.section(u'/', 0, 0))) d.Year = *v;
        else rest += u'(' + y1 + u')';
    }
    d.VlIsPp = rest;

    QString b = r.GetText(QStringLiteral("PB"));
    const QString c = r.GetText(QStringLiteral("CY"));
    // Publisher and city join as "PB, CY", either alone when the other is empty.
    if (!c.isEmpty()) b = b.isEmpty() ? c : b + QStringLiteral(", ") + c;
    d.Publisher = b.trimmed();

    // Abstract and notes are turned back into plain lines and joined with ";".
    QString comment = UnquoteRisList(r.GetText(QStringLiteral("AB")));
    for (const char* tag : {"N1", "N2"}) {
        const QString v = UnquoteRisList(r.GetText(QLatin1String(tag)));
        if (!v.isEmpty()) comment = comment.isEmpty() ? v : comment + u';' + v;
    }
    // The user and misc fields join the comment with their tag before them, as "U1  - text".
    for (const char* tag : {"U1", "U2", "U3", "U4", "U5", "M2", "M3"}) {
        const QString v = Lines(r.Items(QLatin1String(tag))).trimmed();
        if (v.isEmpty()) continue;
        const QString part = QLatin1String(tag) + QStringLiteral("  - ") + v;
        comment = comment.isEmpty() ? part : comment + u';' + part;
    }
    d.Comment = comment;

    for (const char* tag : {"L1", "L2", "L3"})
        for (const QString& f : r.Items(QLatin1String(tag)))
            if (!f.trimmed().isEmpty()) d.Files << f.trimmed();

    // The authors come from A1, else from A2 marked as editors; removing the quotes of the
    // delimited form turns "\"Smith, J\";Doe" into "Smith, J;Doe".
    QString a = r.GetText(QStringLiteral("A1"));
    bool editors = false;
    if (a.isEmpty()) {
        a = r.GetText(QStringLiteral("A2"));
        editors = true;
    }
    if (!a.isEmpty()) {
        d.IsEditor = editors;
        a.remove(u'"');
        d.Authors = a;
    }
    return d;
}
