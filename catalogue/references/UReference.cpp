/*
 * Builds a record's plain reference and its HTML cite from the same pieces. These pieces are the
 * author part (AuthorList plus an editor mark), the year, the title with a closing stop, and the
 * source, volume and page parts from SourceParts. PlainReference and HtmlCite join those parts
 * differently and differ in wrapping and in the DOI. CitationSource rebuilds a shorter source from
 * its own code, without VlIsPp. ParseHtmlTags fills the table that HtmlTag reads to pick each
 * element and class.
 */
#include "UReference.h"

#include <QRegularExpression>

namespace {

// The parts shared by the plain reference and the HTML cite: the source
// (periodical and publisher, with VlIsPp_03 when it does not stand for the
// pages), the volume part and the page part.
struct Parts {
    QString S, V, P;
};

// A start and end of 12 and 20 give "12-20" with a volume and "p. 12-20" without. An end alone,
// 20, gives "20pp.". No start and no end gives "".
QString Pages(const QString& start, const QString& end, bool haveVolume) {
    QString p = start;
    if (p.isEmpty() && !end.isEmpty()) return end + QStringLiteral("pp.");
    if (p.isEmpty()) return p;
    if (!end.isEmpty()) p += u'-' + end;
    if (!haveVolume) p = QStringLiteral("p. ") + p;
    return p;
}

// The publisher follows the periodical after ", " or stands alone. Volume 5 with issue 2 becomes
// "5(2):" after a source and "Vol. 5(2)" without one. VlIsPp becomes the pages when there are
// none; otherwise it is added to the source.
Parts SourceParts(const TBiblioRecord& r) {
    Parts x;
    x.S = r.Periodical.trimmed();
    const QString b = r.Publisher.trimmed();
    if (!x.S.isEmpty() && !b.isEmpty()) x.S += QStringLiteral(", ") + b;
    if (x.S.isEmpty()) x.S = b;
    x.V = r.Volume.trimmed();
    const QString i = r.Issue.trimmed();
    if (!i.isEmpty()) x.V += u'(' + i + u')';
    if (!x.V.isEmpty()) x.V = x.S.isEmpty() ? QStringLiteral("Vol. ") + x.V : x.V + u':';
    // haveVolume is judged on V after its prefix or colon was added, so any volume suppresses the
    // "p. " prefix.
    x.P = Pages(r.StartPage.trimmed(), r.EndPage.trimmed(), !x.V.isEmpty());
    QString extra = r.VlIsPp.trimmed();
    if (x.P.isEmpty() && !extra.isEmpty()) {
        x.P = extra;
        extra.clear();
    }
    if (!extra.isEmpty()) x.S += QStringLiteral(", ") + extra;
    return x;
}

QString TitleOf(const TBiblioRecord& r) {
    QString t = r.Title.trimmed();
    // A stop is added unless the title already ends in '!', '.' or '?'.
    if (!t.isEmpty() && !t.endsWith(u'!') && !t.endsWith(u'.') && !t.endsWith(u'?')) t += u'.';
    return t;
}

QString AuthorPart(const TBiblioRecord& r, const TReferenceOptions& o) {
    QString a = AuthorList(r, o);
    if (r.IsEditor) a += QStringLiteral(" [Ed.]");
    return a;
}

QString Escape(const QString& s) { return s.toHtmlEscaped(); }

}  // namespace

// A ',' gives ", " and a blank gives a single " ".
QString AuthorSeparatorOf(QChar c) { return c == u' ' ? QStringLiteral(" ") : QString(c) + u' '; }

QString AuthorList(const TBiblioRecord& r, const TReferenceOptions& o) {
    QStringList names;
    for (QString name : r.Authors) {
        // Only the first comma of each name changes, for example "Smith,J." with a blank becomes
        // "Smith J.". A comma separator leaves names as they are.
        if (o.ForenameSeparator != u',') {
            const int comma = static_cast<int>(name.indexOf(u','));
            if (comma >= 0) name[comma] = o.ForenameSeparator;
        }
        names << name;
    }
    const QString list = names.join(AuthorSeparatorOf(o.NameSeparator));
    // Authors that are all empty or blank fall back to the document's name.
    if (list.trimmed().isEmpty()) return r.Name.trimmed();
    return list;
}

QString PlainReference(const TBiblioRecord& r, const TReferenceOptions& o) {
    QString R = AuthorPart(r, o);
    R += r.Year.isEmpty() ? QStringLiteral(": ") : QStringLiteral(" (") + r.Year + QStringLiteral("): ");
    R += TitleOf(r);
    const Parts x = SourceParts(r);
    // Without a source, the volume takes the " - " lead and the pages follow after ", ".
    if (!x.S.isEmpty()) {
        R += QStringLiteral(" - ") + x.S;
        if (!x.V.isEmpty()) R += QStringLiteral(", ") + x.V;
        if (!x.P.isEmpty()) R += u' ' + x.P;
    } else {
        if (!x.V.isEmpty()) R += QStringLiteral(" - ") + x.V;
        if (!x.P.isEmpty()) R += QStringLiteral(", ") + x.P;
    }
    // One stop closes the reference unless it already ends in '.'. The DOI, comment and keywords
    // come after it.
    if (!R.isEmpty() && !R.endsWith(u'.')) R += u'.';
    if (o.DOI && !r.DOI.isEmpty()) R += QStringLiteral(" DOI: ") + r.DOI.trimmed();
    // The comment and the keywords each follow a blank line written as CR LF pairs.
    if (o.Comment && !r.Comment.isEmpty()) R += QStringLiteral("\r\n\r\n") + r.Comment.trimmed();
    if (o.Keywords) {
        QStringList k;
        for (const QString& s : r.Keywords) k << s.trimmed();
        for (const QString& s : r.Phrases) k << s.trimmed();
        const QString K = k.join(QStringLiteral("; "));
        if (!K.isEmpty()) R += QStringLiteral("\r\n\r\n") + K;
    }
    return R;
}

THtmlTags ParseHtmlTags(const QStringList& lines) {
    THtmlTags tags;
    for (const QString& line : lines) {
        const int eq = static_cast<int>(line.indexOf(u'='));
        // A line with no '=' or with '=' first has no name and is skipped. Names are trimmed but
        // keep their case, so lookups are case-sensitive.
        if (eq <= 0) continue;
        const QString name = line.left(eq).trimmed();
        // The first line of a name counts, as a name=value list reads it.
        if (!tags.contains(name)) tags.insert(name, line.mid(eq + 1).trimmed());
    }
    return tags;
}

QString HtmlTag(const QString& text, const QString& name, const THtmlTags& tags, bool raw) {
    // A missing name gives an empty value, which fails the name pattern and becomes "div" with no
    // class.
    const QString value = tags.value(name);
    const int semi = static_cast<int>(value.indexOf(u';'));
    QString element = (semi >= 0 ? value.left(semi) : value).trimmed();
    const QString cls = semi >= 0 ? value.mid(semi + 1).trimmed() : QString();
    // The element is a name and nothing more: "htmltags.ini" is a file the
    // user edits, and a value such as "b onclick=x" or "q><script" must not
    // become markup of the cite.
    static const QRegularExpression elementName(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*$"));
    if (!elementName.match(element).hasMatch()) element = QStringLiteral("div");
    QString out = u'<' + element;
    // The class is escaped because it sits inside a quoted attribute taken from the user's file.
    if (!cls.isEmpty()) out += QStringLiteral(" class=\"") + Escape(cls) + u'"';
    return out + u'>' + (raw ? text : Escape(text)) + QStringLiteral("</") + element + u'>';
}

QString HtmlCite(const TBiblioRecord& r, const TReferenceOptions& o, const THtmlTags& tags) {
    QString A = AuthorPart(r, o);
    // Unlike the plain reference, the colon here has no trailing blank, since a blank follows the
    // author element.
    A += r.Year.isEmpty() ? QStringLiteral(":") : QStringLiteral(" (") + r.Year + QStringLiteral("):");
    QString html = HtmlTag(A, QStringLiteral("author"), tags);
    html += u' ' + Escape(TitleOf(r));
    const Parts x = SourceParts(r);
    QString S = x.S;
    if (!S.isEmpty()) {
        if (!x.V.isEmpty()) S += QStringLiteral(", ") + x.V;
        if (!x.P.isEmpty()) S += u' ' + x.P;
    } else {
        S = x.V;
        if (!x.P.isEmpty()) S += QStringLiteral(", ") + x.P;
    }
    // An empty source still produces an empty source element, but then no stop follows it.
    html += QStringLiteral(" - ") + HtmlTag(S, QStringLiteral("source"), tags);
    if (!S.isEmpty() && !S.endsWith(u'.')) html += u'.';
    const QString doi = r.DOI.trimmed();
    if (o.DOI && !doi.isEmpty()) {
        // The DOI is escaped in both the href and the link text; the result is markup, so it is
        // passed raw.
        const QString D = QStringLiteral("DOI: <a href=\"") + Escape(DoiPrefix + doi) + QStringLiteral("\">") +
                          Escape(doi) + QStringLiteral("</a>");
        html += u' ' + HtmlTag(D, QStringLiteral("doi"), tags, true);
    }
    // The parts inside html were escaped as they were built, so the whole is wrapped raw.
    return HtmlTag(html, QStringLiteral("cite"), tags, true);
}

// "Vol. " here depends on the untrimmed periodical, not on the joined source. With a source, V and
// P are joined with nothing between: periodical "J", volume 5, pages 10 to 12 give "J, 5:10-12".
// Without a source, the result starts with " - ".
QString CitationSource(const TBiblioRecord& r) {
    QString S = r.Periodical.trimmed();
    const QString b = r.Publisher.trimmed();
    if (!S.isEmpty() && !b.isEmpty()) S += QStringLiteral(", ") + b;
    if (S.isEmpty()) S = b;
    QString V = r.Volume.trimmed();
    const QString i = r.Issue.trimmed();
    if (!i.isEmpty()) V += u'(' + i + u')';
    if (!V.isEmpty()) {
        V += u':';
        if (r.Periodical.isEmpty()) V = QStringLiteral("Vol. ") + V;
    }
    const QString P = Pages(r.StartPage.trimmed(), r.EndPage.trimmed(), !V.isEmpty());
    if (!S.isEmpty()) return S + QStringLiteral(", ") + V + P;
    QString out;
    if (!V.isEmpty()) out = QStringLiteral(" - ") + V;
    if (!P.isEmpty()) out += QStringLiteral(", ") + P;
    return out;
}
