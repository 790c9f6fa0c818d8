// The file lists of the catalogue on many names that share long beginnings,
// differ in case, end inside one another and are listed by several
// documents, against the list made the plain way: every line lowered in
// ASCII, each name once with its documents in the order read, sorted by the
// folded text and then by the text.
#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <random>

#include "Catalogue.h"
#include "CatalogueFields.h"
#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "FileSetList.h"
#include "ScriptedPrompts.h"

namespace {

struct Document {
    int id01, id02;
    QString memo;
};

QString AsciiLowered(QString s) {
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return s;
}

// The list as the documents give it in the order read (ids from 1), made
// the plain way.
TItemList Expected(const QList<Document>& docs, const QList<int>& read, const QString& filter) {
    QMap<QString, QList<TFileSetList::TIds>> uses;
    QStringList order;
    for (const int id : read) {
        const int i = id - 1;
        for (const QString& line : docs[i].memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            const QString name = AsciiLowered(line);
            if (name.isEmpty()) continue;
            if (!filter.isEmpty()) {
                const qsizetype dot = name.lastIndexOf(u'.');
                const qsizetype dir = std::max({name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'), name.lastIndexOf(u':')});
                const QString ext = dot > dir ? name.mid(dot + 1) : QString();
                if (ext.isEmpty() || !filter.contains(ext)) continue;
            }
            if (!uses.contains(name)) order << name;
            uses[name].append({docs[i].id01, docs[i].id02, i + 1});
        }
    }
    std::sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
        const int c = a.toCaseFolded().compare(b.toCaseFolded());
        return c != 0 ? c < 0 : a < b;
    });
    TItemList list;
    list.Items = order;
    for (const QString& name : order) {
        TFileSetList set;
        for (const TFileSetList::TIds& ids : uses[name]) set.Add(ids.Id_01, ids.Id_02, ids.Id_03);
        list.Sets << set;
    }
    return list;
}

// Many names: one long shared beginning and its variants, names that end
// where others go on, case variants, letters beyond ASCII (among them the
// Kelvin sign, which folds to an ASCII "k"), and files listed twice.
QList<Document> ManyDocuments() {
    std::mt19937 rnd(11);
    const QStringList stems{
        QStringLiteral("E:\\Scans\\Collection of the library\\Set"),
        QStringLiteral("e:\\scans\\collection of the library\\set"),
        QStringLiteral("E:\\Scans\\C"),
        QStringLiteral("E:\\Scans\\"),
        QStringLiteral("E:\\Sc"),
        QStringLiteral("Q:\\\u00C4rchiv\\"),
        QStringLiteral("q:\\\u00E4rchiv\\"),
        QStringLiteral("q:\\\u212Aey\\"),
        QStringLiteral("q:\\key\\"),
        QStringLiteral("q:\\KEY\\"),
    };
    const QStringList ends{QStringLiteral(".pdf"), QStringLiteral(".PDF"), QStringLiteral(".txt"), QStringLiteral(""),
                           QStringLiteral(".pdf.bak"), QStringLiteral("\\page.jpg"), QStringLiteral(".rtf"),
                           QStringLiteral(".\u00E4bc")};
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names << stems[static_cast<int>(rnd() % stems.size())] + QString::number(rnd() % 60) +
                     ends[static_cast<int>(rnd() % ends.size())];
    QList<Document> docs;
    for (int d = 0; d < 300; ++d) {
        QStringList lines;
        const int n = static_cast<int>(rnd() % 4);
        for (int k = 0; k < n; ++k) lines << names[static_cast<int>(rnd() % names.size())];
        if (d % 37 == 0 && !lines.isEmpty()) lines << lines.first();  // one document lists a file twice
        const char* breaks[] = {"\r\n", "\n", "\r"};
        docs.append({1 + d % 3, 1 + d % 2, lines.join(QLatin1String(breaks[d % 3]))});
    }
    return docs;
}

void ExpectSame(const TItemList& got, const TItemList& want, const char* what) {
    ASSERT_EQ(got.Items, want.Items) << what;
    ASSERT_EQ(got.Sets.size(), want.Sets.size()) << what;
    for (qsizetype i = 0; i < want.Sets.size(); ++i) {
        QStringList a, b;
        for (int k = 0; k < got.Sets[i].Count(); ++k) a << got.Sets[i].Key(k);
        for (int k = 0; k < want.Sets[i].Count(); ++k) b << want.Sets[i].Key(k);
        EXPECT_EQ(a, b) << what << " " << want.Items[i].toStdString();
    }
}

}  // namespace

TEST(CatalogueFileList, ManyNamesAsThePlainWayGivesThem) {
    ScriptedPrompts guard;
    TestDir dir;
    const QString script = PathUnit::fromNative(dir.write(QStringLiteral("program/tables.sql"), ShippedScript()));
    dir.mkdir(QStringLiteral("Tables"));
    const QString tables = dir.winPath() + QStringLiteral("Tables\\");
    TCatalogue catalogue;
    catalogue.Database->SetPath(tables);
    ASSERT_TRUE(catalogue.Database->Open());
    {
        TCreateTables ct(catalogue.Database, script, nullptr);
        ASSERT_EQ(ct.CreateAll(tables), 14);
    }
    const QList<Document> docs = ManyDocuments();
    {
        QSqlQuery q(catalogue.Database->Connection());
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, FullName_03) VALUES (?, ?, ?)")));
        for (const Document& d : docs) {
            q.addBindValue(d.id01);
            q.addBindValue(d.id02);
            q.addBindValue(d.memo.isEmpty() ? QVariant() : QVariant(d.memo));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
    }

    const struct {
        const char* what;
        QString filter;
        int onlySet;
    } cases[] = {
        {"all files", QString(), 0},
        {"pdf and rtf", QStringLiteral("pdf rtf"), 0},
        {"one set", QString(), 2},
        {"extensions beyond ASCII", QStringLiteral("jpg \u00E4bc"), 0},
    };
    for (const auto& c : cases) {
        const QString where = c.onlySet ? QStringLiteral("Id_01=%1").arg(c.onlySet) : QString();
        bool ok = false;
        const TItemList got = catalogue.FileList(Fld::FullName_03, where, c.filter, true, &ok);
        ASSERT_TRUE(ok) << c.what;
        // The documents in the order the engine gives them (an index may
        // give them in its own order).
        QList<int> read;
        QSqlQuery q(catalogue.Database->Connection());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT FullName_03, Id_01, Id_02, Id_03 FROM t03_files") +
                           (where.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + where)));
        while (q.next()) read << q.value(3).toInt();
        q.finish();
        const TItemList want = Expected(docs, read, c.filter);
        ASSERT_GT(want.Items.size(), 20) << c.what;
        ExpectSame(got, want, c.what);
        const TItemList names = catalogue.FileList(Fld::FullName_03, where, c.filter, false, &ok);
        EXPECT_EQ(names.Items, want.Items) << c.what;
        EXPECT_TRUE(names.Sets.isEmpty()) << c.what;
    }
    EXPECT_EQ(guard.Pending(), 0);
}
