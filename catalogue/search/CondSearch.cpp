#include "CondSearch.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "CatalogueFields.h"
#include "FSKey.h"
#include "LangTables.h"
#include "LangVer.h"
#include "SqlDataSet.h"

namespace CondSearch {

const int FieldTextIds[FieldCount] = {960, 1250, 1080, 115, 1880, 1740, 1240, 1340, 240, 480};

QString FieldText(int field) {
    return field >= 0 && field < FieldCount ? LangMessage(FieldTextIds[field], lfUpperFirst) : QString();
}

namespace {

QString TableText(const LangTables::LangEntry* table, std::size_t count, int id) {
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].id == id) return QString::fromUtf8(table[i].text);
    return QString();
}

// The column searched for each field; the three detail tables are joined
// to the documents by Id_03.
struct Source {
    const QString* table;   // a detail table, or null for the document table
    const QString* column;
    bool memo;              // lines joined before the test
};

const Source& SourceOf(int field) {
    static const Source sources[FieldCount] = {
        {&Tbl::t04_keywords, &Fld::Keyword_04, false}, {&Tbl::t05_phrases, &Fld::Phrase_05, false},
        {nullptr, &Fld::Name_03, false},               {&Tbl::t06_author, &Fld::Author_06, false},
        {nullptr, &Fld::Year_03, false},               {nullptr, &Fld::Title_03, true},
        {nullptr, &Fld::Periodical_03, false},         {nullptr, &Fld::Publisher_03, false},
        {nullptr, &Fld::Comment_03, true},             {nullptr, &Fld::Directory_03, false},
    };
    return sources[field];
}

QString Statement(int field, bool ordered) {
    const Source& s = SourceOf(field);
    const QString ids = QStringLiteral("t3.%1, t3.%2, t3.%3").arg(Fld::Id_01, Fld::Id_02, Fld::Id_03);
    QString sql = QStringLiteral("SELECT ") + ids + QStringLiteral(" FROM ") + Tbl::t03_files + QStringLiteral(" t3");
    QString column;
    if (s.table) {
        // An exact match on the detail table's value.
        sql += QStringLiteral(" JOIN %1 d ON d.%2 = t3.%2 WHERE d.%3 = ?").arg(*s.table, Fld::Id_03, *s.column);
        column = QString();
    } else {
        column = QStringLiteral("t3.") + *s.column;
        // A memo's lines are read as one text with nothing between them,
        // so a pattern may run over a line break.
        const QString text =
            s.memo ? QStringLiteral("replace(replace(%1, char(13), ''), char(10), '')").arg(column) : column;
        sql += QStringLiteral(" WHERE instr(upper(%1), ?) > 0").arg(text);
    }
    if (!ordered) return sql;
    if (s.memo)
        // A memo is read document by document in the table's own order;
        // its text says nothing about where a document stands.
        sql += QStringLiteral(" ORDER BY t3.") + Fld::Id_03;
    else
        sql += QStringLiteral(" ORDER BY ") + (column.isEmpty() ? QString() : column + QStringLiteral(", ")) + ids;
    return sql;
}

int Id03OfKey(const QString& key) {
    int v = 0;
    for (int i = 12; i < 18 && i < key.size(); ++i) v = v * 10 + (key[i].unicode() - u'0');
    return v;
}

}  // namespace

int FieldOfText(const QString& text) {
    if (text.isEmpty()) return -1;
    for (int f = 0; f < FieldCount; ++f) {
        const QString en = TableText(LangTables::MessagesEN, LangTables::MessagesENCount, FieldTextIds[f]);
        const QString cz = TableText(LangTables::MessagesCZ, LangTables::MessagesCZCount, FieldTextIds[f]);
        if (text.compare(en, Qt::CaseInsensitive) == 0 || text.compare(cz, Qt::CaseInsensitive) == 0) return f;
    }
    return FieldCount;
}

QString UpperAZ(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return out;
}

Connective ConnectiveOf(const QString& text) {
    const QString c = UpperAZ(text);
    if (c == QStringLiteral("AND")) return Connective::And;
    if (c == QStringLiteral("NOT")) return Connective::Not;
    return Connective::Or;
}

bool Hits(TDatabase* db, int field, const QString& value, bool ordered, QList<Hit>& hits, QString* error) {
    hits.clear();
    // An empty pattern would be found in every text: it finds nothing.
    if (field < 0 || field >= FieldCount || value.isEmpty()) return true;
    QString bound;
    switch (field) {
        case Author: bound = value; break;
        case Keyword:
        case Phrase: bound = value.toLower(); break;
        default: bound = UpperAZ(value);
    }
    QSqlQuery q(db->Connection());
    q.setForwardOnly(true);
    if (!q.prepare(Statement(field, ordered))) {
        if (error) *error = TDatabase::ErrorText(q);
        return false;
    }
    q.addBindValue(bound);
    if (!q.exec()) {
        if (error) *error = TDatabase::ErrorText(q);
        return false;
    }
    while (q.next()) hits.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    if (q.lastError().isValid()) {
        if (error) *error = TDatabase::ErrorText(q);
        return false;
    }
    return true;
}

bool Run(TDatabase* db, const QList<Condition>& conditions, TKeyList& found, QString* error,
         const std::function<bool(int)>& proceed) {
    QList<Hit> hits;
    for (int row = 0; row < conditions.size(); ++row) {
        if (proceed && !proceed(row)) {
            if (error) error->clear();
            return false;
        }
        const Condition& c = conditions[row];
        if (c.field < 0) continue;
        const Connective how = ConnectiveOf(c.connective);
        // Every hit of the row is read before the list changes, so a row
        // that fails leaves the list as the rows above made it.
        if (!Hits(db, c.field, c.value, how == Connective::Or, hits, error)) return false;
        if (how == Connective::Or) {
            found.reserve(found.size() + hits.size());
            for (const Hit& h : hits) found.AddIfAbsent(MakeFSKey(h.id01, h.id02, h.id03));
            continue;
        }
        // A document is one Id_03 wherever it lies, so the keys are matched
        // by it; AND keeps the keys found, NOT drops them, in one pass.
        QSet<int> docs;
        docs.reserve(hits.size());
        for (const Hit& h : hits) docs.insert(h.id03);
        const bool keep = how == Connective::And;
        found.RemoveIf([&](const QString& key) { return docs.contains(Id03OfKey(key)) != keep; });
    }
    return true;
}

}  // namespace CondSearch
