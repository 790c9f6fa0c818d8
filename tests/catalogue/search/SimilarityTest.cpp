// The similarity functions beside the plain statements they replace, the
// word-character rule, the copy into "similar.db" and the actualize of the
// global word list, on a real catalogue file.
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "ScriptedPrompts.h"
#include "SectionStrings.h"
#include "Similarity.h"
#include "WordList.h"

namespace {

using Rows = QList<QVariantList>;

// Runs a prepared statement with the parameters bound in order and returns every value converted
// with toLongLong, so text such as a word comes back as 0 and fractions are lost; comparisons of
// these rows check integer columns and row counts.
Rows Query(TDatabase& db, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q(db.Connection());
    q.setForwardOnly(true);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& p : params) q.addBindValue(p);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    Rows rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toLongLong();
        rows << row;
    }
    return rows;
}

// Joins the lines of one named section with newlines into a single statement text.
QString Named(const TSectionStrings& named, const char* name) {
    QStringList lines;
    named.GetSection(QLatin1String(name), lines);
    return lines.join(u'\n');
}

// A catalogue made from the shipped script, the functions on its
// connection and the shipped statements loaded.
struct WordCatalogue {
    WordCatalogue() {
        Similarity::InstallOnConnections();
        db.SetDatabaseName(QStringLiteral("kw_database"));
        db.SetPath(dir.winPath());
        EXPECT_TRUE(db.Open());
        // The script path is kept because StoreSimilar needs it to create similar.db again.
        script = PathUnit::fromNative(program.write(QStringLiteral("tables.sql"), ShippedScript()));
        TCreateTables ct(&db, script, nullptr);
        // Creates every table of the shipped script in the fresh directory, so each test starts
        // from empty tables.
        EXPECT_TRUE(ct.CreateMissing(dir.winPath()));
        EXPECT_TRUE(named.LoadFromFile(QStringLiteral(LV_DATA_DIR "/selects.sql")));
    }
    void Words(int id03, const QStringList& words) {
        for (const QString& w : words) Exec(db, QStringLiteral("INSERT INTO t07_wrds VALUES (%1, '%2')").arg(id03).arg(w));
    }
    // Inclusive at both ends: Range("w", 1, 3) gives w1, w2, w3.
    QStringList Range(const char* prefix, int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i) out << QLatin1String(prefix) + QString::number(i);
        return out;
    }
    Rows WordList() { return Query(db, QStringLiteral("SELECT wrd, cnt, weight, actualized FROM wrds ORDER BY wrd")); }

    ScriptedPrompts guard;
    TestDir dir, program;
    TDatabase db;
    QString script;
    TSectionStrings named;
};

// Six documents with overlapping word lists (ties between 2 and 6, a
// document sharing nothing, one without a word list).
struct SixDocuments : WordCatalogue {
    // Document 1 shares alpha, beta and gamma with documents 2 and 6, alpha and beta with 3, alpha
    // with 4 and nothing with 5; document 7 has no rows at all.
    SixDocuments() {
        Words(1, {"alpha", "beta", "gamma", "delta", "eps"});
        Words(2, {"alpha", "beta", "gamma", "x"});
        Words(3, {"alpha", "beta", "y"});
        Words(4, {"alpha", "z", "x"});
        Words(5, {"lonely"});
        Words(6, {"alpha", "beta", "gamma", "y"});
    }
};

// Counts, for every other document, the words it shares with the document given in both
// placeholders, biggest count first and ties by id.
const QString kPlainSimilarTo = QStringLiteral(
    "SELECT b.Id_03, COUNT(*) AS cnt FROM t07_wrds a JOIN t07_wrds b ON b.Wrd_07 = a.Wrd_07 "
    "WHERE a.Id_03 = ? AND b.Id_03 <> ? GROUP BY b.Id_03 ORDER BY cnt DESC, b.Id_03");
// DISTINCT drops repeated selection ids, and b.Id_03 > a.Id_03 keeps each pair once with no
// document paired with itself; pairs sharing no word give no row.
const QString kPlainMatrix = QStringLiteral(
    "WITH s AS (SELECT DISTINCT Id_03 FROM sel) "
    "SELECT a.Id_03, b.Id_03, COUNT(*) FROM t07_wrds a JOIN t07_wrds b ON b.Wrd_07 = a.Wrd_07 AND b.Id_03 > a.Id_03 "
    "WHERE a.Id_03 IN s AND b.Id_03 IN s GROUP BY a.Id_03, b.Id_03 ORDER BY a.Id_03, b.Id_03");

}  // namespace

TEST(SimilarityFunctions, SimilarityToMatchesThePlainSelfJoinForEveryDocument) {
    SixDocuments c;
    const QString shipped = Named(c.named, "SimilarityTo");
    // Up to 7 so the document without words and document 5, which shares none, are checked too;
    // both give no rows.
    for (int doc = 1; doc <= 7; ++doc) {
        const Rows plain = Query(c.db, kPlainSimilarTo, {doc, doc});
        // The shipped statement takes the document id once where the plain one needs it twice.
        EXPECT_EQ(Query(c.db, shipped, {doc}), plain) << "document " << doc;
        // The rows come in that order without being asked for it.
        EXPECT_EQ(Query(c.db, QStringLiteral("SELECT Id_03, cnt FROM similarity_to(?)"), {doc}), plain) << doc;
    }
    // Document 1: 6 and 2 tie on three words and come by id.
    EXPECT_EQ(Query(c.db, shipped, {1}), (Rows{{2, 3}, {6, 3}, {3, 2}, {4, 1}}));
}

TEST(SimilarityFunctions, SimilarityToJoinsOtherTablesAndNeedsItsArgument) {
    SixDocuments c;
    // The id may come from another table of the statement.
    Exec(c.db, QStringLiteral("INSERT INTO sel VALUES (1, 1, 3)"));
    // Document 3 comes from sel, so both sides should be 6 with 3 words, 1 and 2 with 2, and 4
    // with 1.
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT t.Id_03, t.cnt FROM sel JOIN similarity_to(sel.Id_03) AS t")),
              Query(c.db, kPlainSimilarTo, {3, 3}));
    QSqlQuery q(c.db.Connection());
    // Without an argument the statement fails, and the engine's error names the function.
    EXPECT_FALSE(q.exec(QStringLiteral("SELECT * FROM similarity_to")));
    EXPECT_TRUE(q.lastError().text().contains(QLatin1String("similarity_to"))) << q.lastError().text().toStdString();
    // A NULL id gives an empty result rather than an error.
    EXPECT_TRUE(Query(c.db, QStringLiteral("SELECT * FROM similarity_to(NULL)")).isEmpty());
}

TEST(SimilarityFunctions, MatrixMatchesThePlainStatementOverTheSelection) {
    SixDocuments c;
    // Duplicates and a document without words in the selection.
    for (int id : {4, 1, 2, 3, 5, 6, 2, 7}) Exec(c.db, QStringLiteral("INSERT INTO sel VALUES (1, 1, %1)").arg(id));
    const Rows plain = Query(c.db, kPlainMatrix);
    // No ORDER BY is given, so the equality also shows the pairs arrive by first and then second
    // id.
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT Id_03a, Id_03b, cnt FROM similarity_matrix")), plain);
    EXPECT_EQ(plain.size(), 10);
    // Only the selected documents count.
    Exec(c.db, QStringLiteral("DELETE FROM sel WHERE Id_03 IN (1, 6)"));
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT Id_03a, Id_03b, cnt FROM similarity_matrix ORDER BY Id_03a, Id_03b")),
              Query(c.db, kPlainMatrix));
    Exec(c.db, QStringLiteral("DELETE FROM sel"));
    // An empty selection gives no rows.
    EXPECT_TRUE(Query(c.db, QStringLiteral("SELECT * FROM similarity_matrix")).isEmpty());
}

TEST(SimilarityFunctions, ShippedMatrixStatementNamesTheDocuments) {
    SixDocuments c;
    for (int id = 1; id <= 3; ++id) {
        // The ids 1 to 3 are given by the table, so each file row matches the document of that
        // number.
        Exec(c.db, QStringLiteral("INSERT INTO t03_files (Id_01, Name_03) VALUES (1, 'doc%1')").arg(id));
        Exec(c.db, QStringLiteral("INSERT INTO sel VALUES (1, 0, %1)").arg(id));
    }
    QSqlQuery q(c.db.Connection());
    // The shipped statement returns the names in columns 1 and 3 and the shared count in column 4.
    ASSERT_TRUE(q.exec(Named(c.named, "SimilarityMatrix"))) << q.lastError().text().toStdString();
    QStringList rows;
    while (q.next()) rows << q.value(1).toString() + u'-' + q.value(3).toString() + u':' + q.value(4).toString();
    // doc2 and doc3 share alpha and beta, hence 2.
    EXPECT_EQ(rows, (QStringList{"doc1-doc2:3", "doc1-doc3:2", "doc2-doc3:2"}));
}

TEST(WordCharacters, CodePage1250Rule) {
    const struct {
        const char* text;
        bool word;
    } cases[] = {
        {"2023", false}, {"-", false},     {"e.g.", true},        {"1.5%", false},     {"", false},
        {"\xc5\xbe", true} /* ž */,        {"\xc2\xb0", false} /* ° */,             {"\xc3\x97", false} /* × */,
        {"\xe2\x80\x93", false} /* – */,   {"\xe4\xb8\xad", true} /* not in 1250 */, {"\t", true},
        {"[_]{~}", false},                 {"\xe2\x80\x9e", true} /* „ (132) */,
    };
    // Each text is given as UTF-8 and decoded before the check; an empty text has no word
    // character.
    for (const auto& t : cases) EXPECT_EQ(HasWordCharacter(QString::fromUtf8(t.text)), t.word) << t.text;
}

TEST(WordCharacters, WeightOfAWord) {
    // A word found in every document weighs nothing, and a total of 0 gives 0 rather than failing.
    EXPECT_DOUBLE_EQ(WordWeight(7, 7), 0.0);
    EXPECT_DOUBLE_EQ(WordWeight(1, 1000), 0.006908);
    EXPECT_DOUBLE_EQ(WordWeight(1, 0), 0.0);
}

// Against document 100, documents 1 to 5 share 12, 7, 3, 2 and 2 words; the copy takes 4 as the
// first row below three and stops, so 5 is left out despite its equal count.
TEST(SimilarTable, CopyStopsAfterTheFirstRowBelowThree) {
    WordCatalogue c;
    c.Words(100, c.Range("w", 1, 12));
    c.Words(1, c.Range("w", 1, 12));
    c.Words(2, c.Range("w", 1, 7));
    c.Words(3, c.Range("w", 1, 3));
    c.Words(4, c.Range("w", 1, 2));
    c.Words(5, c.Range("w", 11, 12));
    c.guard.Message(Prompt::IdYes);  // Delete old table?
    EXPECT_EQ(WordList::StoreSimilar(&c.db, c.named, 100, c.script, c.dir.winPath()), 4);
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT Id_03a, Id_03b, Cnt FROM similar ORDER BY rowid")),
              (Rows{{100, 1, 12}, {100, 2, 7}, {100, 3, 3}, {100, 4, 2}}));
}

// All 130 documents share a, b and c with document 1000, so the ties are ordered by id and the
// first 100 rows are ids 1 to 100.
TEST(SimilarTable, AtMostAHundredRowsAndNoKeepsTheOldTable) {
    WordCatalogue c;
    // One transaction holds all 393 inserts.
    ASSERT_TRUE(c.db.StartTransaction());
    c.Words(1000, {"a", "b", "c"});
    for (int id = 1; id <= 130; ++id) c.Words(id, {"a", "b", "c"});
    ASSERT_TRUE(c.db.Commit());
    c.guard.Message(Prompt::IdYes);
    EXPECT_EQ(WordList::StoreSimilar(&c.db, c.named, 1000, c.script, c.dir.winPath()), 100);
    EXPECT_EQ(Scalar(c.db, QStringLiteral("SELECT COUNT(*) FROM similar")).toInt(), 100);
    EXPECT_EQ(Scalar(c.db, QStringLiteral("SELECT MAX(Id_03b) FROM similar")).toInt(), 100);

    // No to "Delete old table": the creation fails with the engine's error
    // and the rows of the last run stay.
    c.guard.Message(Prompt::IdNo).Message(Prompt::IdOK);
    // -1 reports the failed creation.
    EXPECT_EQ(WordList::StoreSimilar(&c.db, c.named, 1, c.script, c.dir.winPath()), -1);
    EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("already exists"))) << c.guard.Texts().last().toStdString();
    // The 100 rows stored for document 1000 are still there.
    EXPECT_EQ(Scalar(c.db, QStringLiteral("SELECT COUNT(*) FROM similar WHERE Id_03a = 1000")).toInt(), 100);
}

TEST(WordListActualize, CountsWeighsAndDropsWordsNoLongerListed) {
    WordCatalogue c;
    // e.g. has letters, while 2023, - and 1.5% have no word character and must not reach wrds.
    c.Words(1, {"e.g.", "2023", "-", "1.5%", "alpha", "beta"});
    c.Words(2, {"alpha", "beta"});
    c.Words(3, {"alpha"});
    c.Words(4, {"alpha", "gone"});
    // Deleting gone leaves document 4 with alpha only, so gone must not be listed.
    Exec(c.db, QStringLiteral("DELETE FROM t07_wrds WHERE Wrd_07 = 'gone'"));
    // Old rows: alpha with a wrong count, and old, which no document lists any more.
    Exec(c.db, QStringLiteral("INSERT INTO wrds VALUES ('alpha', 99, 1.0, 1), ('old', 3, 0.5, 1)"));
    ASSERT_TRUE(WordList::Actualize(&c.db, c.named));
    // Three words remain: alpha's stale count is replaced, old is dropped and gone never appears.
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT wrd FROM wrds ORDER BY wrd")).size(), 3);
    QSqlQuery q(c.db.Connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT wrd, cnt, weight, actualized FROM wrds ORDER BY wrd")));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(q.value(2).toDouble()).arg(q.value(3).toInt());
    // alpha is in all four documents (weight 0), beta in two of four.
    EXPECT_EQ(rows, (QStringList{"alpha 4 0 1", "beta 2 0.346574 1", "e.g. 1 0.346574 1"}));
}

TEST(WordListActualize, AWordThatCannotBeStoredOkGoesOnCancelTakesAllBack) {
    WordCatalogue c;
    c.Words(1, {"a", "b", "c", "d"});
    c.Words(2, {"a", "d"});
    Exec(c.db, QStringLiteral("INSERT INTO wrds VALUES ('a', 7, 0.1, 1), ('old', 3, 0.5, 1)"));
    // The trigger makes the insert of c fail, which brings up the save error for that word.
    Exec(c.db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON wrds WHEN NEW.wrd = 'c' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Taken through Query, the snapshot compares counts, weights read as whole numbers and the
    // flag, with the words themselves read as 0.
    const Rows before = Query(c.db, QStringLiteral("SELECT wrd, cnt, weight, actualized FROM wrds ORDER BY wrd"));

    // Cancel on the third word: nothing of this run is kept.
    c.guard.Message(Prompt::IdCancel);
    EXPECT_FALSE(WordList::Actualize(&c.db, c.named));
    EXPECT_TRUE(c.guard.Texts().last().startsWith(QLatin1String("Word save error! [c]")));
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT wrd, cnt, weight, actualized FROM wrds ORDER BY wrd")), before);
    // Cancel also ends the transaction.
    EXPECT_FALSE(c.db.InTransaction());

    // OK: the other words are stored.
    c.guard.Message(Prompt::IdOK);
    EXPECT_TRUE(WordList::Actualize(&c.db, c.named));
    // c is skipped, old is dropped, and a, b and d are stored.
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT wrd, cnt FROM wrds ORDER BY wrd")).size(), 3);
    EXPECT_EQ(Scalar(c.db, QStringLiteral("SELECT group_concat(wrd, ',') FROM (SELECT wrd FROM wrds ORDER BY wrd)")).toString(),
              QStringLiteral("a,b,d"));
}

TEST(WordListActualize, AMissingStatementStopsBeforeAnyChange) {
    WordCatalogue c;
    c.Words(1, {"a"});
    Exec(c.db, QStringLiteral("INSERT INTO wrds VALUES ('old', 3, 0.5, 1)"));
    TSectionStrings partial;
    // Only the first two statements are given, so wrdsCntFS, which Actualize also needs, is
    // missing.
    partial.SetLines({"[wrdsListInit]", "UPDATE wrds SET actualized = 0", "[wrdsList]",
                      "SELECT Wrd_07 AS wrd_07, COUNT(*) AS n FROM t07_wrds GROUP BY Wrd_07"});
    c.guard.Message(Prompt::IdOK);
    EXPECT_FALSE(WordList::Actualize(&c.db, partial));
    EXPECT_TRUE(c.guard.Texts().last().contains(QLatin1String("wrdsCntFS")));
    // old still has count 3 and flag 1, though wrdsListInit would set the flag to 0, so the
    // missing statement is found before any statement runs.
    EXPECT_EQ(Query(c.db, QStringLiteral("SELECT cnt, actualized FROM wrds")), (Rows{{3, 1}}));
}
