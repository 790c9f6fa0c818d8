#include "URIS.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QStringList kTags{QStringLiteral("ID"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                        QStringLiteral("JF"), QStringLiteral("JO"), QStringLiteral("VL"), QStringLiteral("IS"),
                        QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("Y1"),
                        QStringLiteral("CY"), QStringLiteral("PB"), QStringLiteral("SP"), QStringLiteral("EP"),
                        QStringLiteral("AB"), QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("KW"),
                        QStringLiteral("RP"), QStringLiteral("AV"), QStringLiteral("U1"), QStringLiteral("U2"),
                        QStringLiteral("U3"), QStringLiteral("U4"), QStringLiteral("U5"), QStringLiteral("M1"),
                        QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("L1"), QStringLiteral("L2"),
                        QStringLiteral("L3"), QStringLiteral("L4"),
                        // Tags of the format's later versions that carry what a
                        // document has a field for: the DOI, web addresses, the
                        // publication year, the periodical's other names.
                        QStringLiteral("DO"), QStringLiteral("UR"), QStringLiteral("PY"), QStringLiteral("J2"),
                        QStringLiteral("JA")};

const QStringList kSingle{QStringLiteral("ID"), QStringLiteral("JF"), QStringLiteral("JO"), QStringLiteral("VL"),
                          QStringLiteral("IS"), QStringLiteral("Y1"), QStringLiteral("CY"), QStringLiteral("PB"),
                          QStringLiteral("SP"), QStringLiteral("EP"), QStringLiteral("RP"), QStringLiteral("AV"),
                          QStringLiteral("L4"), QStringLiteral("DO"), QStringLiteral("PY"), QStringLiteral("J2"),
                          QStringLiteral("JA")};

// Tags of the format's later versions that name the same fields.
const QHash<QString, QString> kSynonyms{{QStringLiteral("AU"), QStringLiteral("A1")},
                                        {QStringLiteral("TI"), QStringLiteral("T1")},
                                        {QStringLiteral("ED"), QStringLiteral("A2")}};

// Whether field i keeps one value.
bool Single(int i) {
    static const std::array<bool, TRISimport::kFields> single = [] {
        std::array<bool, TRISimport::kFields> a{};
        for (int f = 0; f < kTags.size(); ++f) a[f] = kSingle.contains(kTags[f]);
        return a;
    }();
    return single[i];
}

bool NeedsQuotes(const QString& item) {
    for (QChar c : item)
        if (c <= u' ' || c == u';' || c == u'"') return true;
    return false;
}

// A whole decimal number (an optional sign, digits), as its decimal text.
std::optional<QString> Integer(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return QString::number(v);
}

QString Lines(const QStringList& items) { return items.join(QStringLiteral("\r\n")); }

}  // namespace

TRISimport::TRISimport() = default;
TRISimport::~TRISimport() = default;

const QStringList& TRISimport::Tags() { return kTags; }

bool TRISimport::IsListTag(const QString& tag) {
    const int i = FieldOfTag(tag);
    return i >= 0 && !Single(i);
}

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
        for (auto it = kSynonyms.cbegin(); it != kSynonyms.cend(); ++it) h.insert(it.key(), h.value(it.value()));
        return h;
    }();
    return fields.value(tag, -1);
}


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
            fields_ = default_->fields_;
            default_.reset();
        }
        return true;
    }
    if (CurrentTag == QLatin1String("TY")) {
        TY = value;
        if (!tag.isEmpty()) typeLine_ = true;
        return false;
    }
    if (TY.isEmpty()) {
        if (!default_) {
            default_ = std::make_unique<TRISimport>();
            default_->TY = QStringLiteral("DEFAULT");
        }
        return default_->AddLine(line);
    }
    const int i = FieldOfTag(CurrentTag);
    if (i < 0) return false;
    Field& f = fields_[i];
    const QString v = value.trimmed();
    // Values grow in place: a tag repeated many times costs its length,
    // not its square.
    if (f.size + v.size() > kMaxValue) {
        cut_ = true;
    } else if (Single(i)) {
        if (!f.text.isEmpty()) f.text += QStringLiteral("; ");
        f.text += v;
        if (!v.isEmpty()) f.items << v;
    } else {
        f.items << v;
    }
    f.size += v.size() + 2;
    f.present = true;
    return false;
}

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

QStringList TRISimport::Values(const QString& tag) const {
    const int i = FieldOfTag(tag);
    if (i < 0) return {};
    QStringList values;
    for (const QString& v : fields_[i].items)
        if (!v.isEmpty()) values << v;
    if (values.isEmpty() && default_) return default_->Values(tag);
    return values;
}

QString TRISimport::GetText(const QString& tag) const {
    const int i = FieldOfTag(tag);
    if (i < 0) return {};
    const Field& f = fields_[i];
    const QString own = Single(i) ? f.text.trimmed() : (f.present ? JoinDelimited(f.items) : QString());
    if (own.isEmpty() && default_) return default_->GetText(tag);
    return own;
}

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

void TRISimport::ClearRecord() {
    fields_ = {};
    typeLine_ = false;
    cut_ = false;
}

bool TRISimport::Cut() const { return cut_ || (default_ && default_->cut_); }

bool TRISimport::IsEmpty() const {
    if (!TY.isEmpty() || typeLine_) return false;
    for (const Field& f : fields_)
        if (f.present || !f.text.isEmpty()) return false;
    return true;
}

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

QString UnquoteRisList(const QString& text) { return Lines(SplitDelimited(text)); }

namespace {

// Types of articles in a periodical; an article in press (INPR) is one
// whose issue is not out yet.
bool IsPeriodicalType(const QString& type) {
    static const QStringList types{QStringLiteral("JOUR"), QStringLiteral("JFULL"), QStringLiteral("EJOUR"),
                                   QStringLiteral("MGZN"), QStringLiteral("NEWS"), QStringLiteral("INPR")};
    return types.contains(type.trimmed(), Qt::CaseInsensitive);
}

// An address with a scheme ("https://...", "file://...") rather than a
// directory or file of a disk.
bool IsWebAddress(const QString& value) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return scheme.match(value.trimmed()).hasMatch();
}

// A DOI as the catalogue keeps it: bare, without a resolver address or a
// "doi:" prefix. Any text is taken when the field is meant to hold a DOI
// (anyText), else only what has a DOI's form.
QString BareDoi(const QString& text, bool anyText) {
    static const QRegularExpression prefix(QStringLiteral("^(?:doi:\\s*|https?://(?:dx\\.)?doi\\.org/)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression form(QStringLiteral("^10\\.\\d{3,}(?:\\.\\d+)*/\\S+$"));
    QString t = text.trimmed();
    t.remove(prefix);
    t = t.trimmed();
    if (anyText || form.match(t).hasMatch()) return t;
    return {};
}

// The year of a date as the format writes it ("2013", "2013/04/18",
// "2013-04-18", "2013///"): its leading four digits; else a plain number.
std::optional<QString> YearOf(const QString& date) {
    const QString t = date.trimmed();
    if (t.size() >= 4 && t[0].isDigit() && t[1].isDigit() && t[2].isDigit() && t[3].isDigit() &&
        (t.size() == 4 || !t[4].isDigit()))
        return QString::number(t.left(4).toInt());
    return Integer(t);
}

}  // namespace

TRISDocument DocumentOfRecord(const TRISimport& r) {
    TRISDocument d;
    d.Directory = r.GetText(QStringLiteral("L4"));
    // An address in L4 is a link like those of L1 to L3, not a directory.
    QStringList webL4;
    if (IsWebAddress(d.Directory)) {
        for (const QString& f : r.Items(QStringLiteral("L4")))
            if (!f.trimmed().isEmpty()) webL4 << f.trimmed();
        d.Directory.clear();
    }

    // The periodical: JF, else JO. Exports of journal databases leave both
    // empty and name a journal article's periodical in T2 (the
    // abbreviation in J2 or JA); T2 is then the periodical, not a second
    // title. A chapter's T2 stays its book.
    d.Periodical = r.GetText(QStringLiteral("JF"));
    if (d.Periodical.isEmpty()) d.Periodical = r.GetText(QStringLiteral("JO"));
    bool t2IsPeriodical = false;
    if (d.Periodical.isEmpty() && IsPeriodicalType(r.TY)) {
        d.Periodical = r.Items(QStringLiteral("T2")).join(u' ').trimmed();
        t2IsPeriodical = !d.Periodical.isEmpty();
        if (d.Periodical.isEmpty()) d.Periodical = r.GetText(QStringLiteral("J2"));
        if (d.Periodical.isEmpty()) d.Periodical = r.GetText(QStringLiteral("JA"));
    }

    // Title: the T1 lines, the translation in brackets, then the title of
    // the book or series with its editors, each on lines of their own.
    QStringList title = r.Items(QStringLiteral("T1"));
    const QString m = Lines(r.Items(QStringLiteral("M1"))).trimmed();
    if (!m.isEmpty()) title << u'[' + m + u']';
    QString s = t2IsPeriodical ? QString() : r.Items(QStringLiteral("T2")).join(u' ').trimmed();
    if (!s.isEmpty()) {
        QStringList editors = r.Items(QStringLiteral("A3"));
        if (editors.isEmpty()) editors = r.Items(QStringLiteral("A2"));
        const QString e = editors.join(QStringLiteral("; "));
        if (!e.isEmpty()) s = e + QStringLiteral(" [Eds.], ") + s;
        title << s;
    }
    while (!title.isEmpty() && title.last().isEmpty()) title.removeLast();
    d.Title = Lines(title);

    // Numbers. Texts that are no numbers are kept as one text in the
    // order a citation writes them.
    const QString vl = r.GetText(QStringLiteral("VL")), is = r.GetText(QStringLiteral("IS"));
    QString sp = r.GetText(QStringLiteral("SP")), ep = r.GetText(QStringLiteral("EP"));
    // Y1 is the date; PY, the later versions' year, counts only without it.
    QString y1 = r.GetText(QStringLiteral("Y1"));
    if (y1.isEmpty()) y1 = r.GetText(QStringLiteral("PY"));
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
        if (dash > 0 && Integer(sp.left(dash)) && Integer(sp.mid(dash + 1))) {
            ep = sp.mid(dash + 1).trimmed();
            sp = sp.left(dash).trimmed();
        }
    }
    if (!sp.isEmpty() || !ep.isEmpty()) {
        // Only a start page that is no number skips the end page; a good
        // start page stays when the end page is no number ("EP nan").
        const auto s1 = sp.isEmpty() ? std::optional<QString>(QString()) : Integer(sp);
        const auto e1 = ep.isEmpty() ? std::optional<QString>(QString()) : Integer(ep);
        if (s1) {
            d.StartPage = *s1;
            if (e1) d.EndPage = *e1;
        }
        if (!s1 || !e1) {
            rest += (rest.isEmpty() ? QStringLiteral("pp. ") : QStringLiteral(": ")) + sp;
            if (!ep.isEmpty()) rest += u'-' + ep;
        }
    }
    if (!y1.isEmpty()) {
        if (auto v = YearOf(y1)) d.Year = *v;
        else rest += u'(' + y1 + u')';
    }
    d.VlIsPp = rest;

    QString b = r.GetText(QStringLiteral("PB"));
    const QString c = r.GetText(QStringLiteral("CY"));
    if (!c.isEmpty()) b = b.isEmpty() ? c : b + QStringLiteral(", ") + c;
    d.Publisher = b.trimmed();

    QString comment = UnquoteRisList(r.GetText(QStringLiteral("AB")));
    for (const char* tag : {"N1", "N2"}) {
        const QString v = UnquoteRisList(r.GetText(QLatin1String(tag)));
        if (!v.isEmpty()) comment = comment.isEmpty() ? v : comment + u';' + v;
    }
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
    d.Files << webL4;

    // The DOI: DO, else one that M3 or UR carry as "10...." or a resolver
    // address. Databases write DO more than once (the bare DOI and its
    // resolver address): the field holds one DOI, the first DO that is
    // one; a different DOI after it is reported, never joined to it.
    const QString doi = r.GetText(QStringLiteral("DO"));
    const QStringList dos = r.Values(QStringLiteral("DO"));
    for (const QString& v : dos) {
        const QString bare = BareDoi(v, false);
        if (bare.isEmpty()) continue;
        if (d.DOI.isEmpty()) d.DOI = bare;
        else if (d.OtherDOI.isEmpty() && bare.compare(d.DOI, Qt::CaseInsensitive) != 0) d.OtherDOI = bare;
    }
    if (d.DOI.isEmpty() && !dos.isEmpty()) d.DOI = BareDoi(dos.first(), true);
    for (const char* tag : {"M3", "UR"})
        for (const QString& v : r.Items(QLatin1String(tag)))
            if (doi.isEmpty() && d.DOI.isEmpty()) d.DOI = BareDoi(v, false);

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
