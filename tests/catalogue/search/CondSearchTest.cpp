// The condition search on a small real catalogue: each connective, the
// first row's connective, empty fields and values, the case rules of each
// kind of field, patterns over a line break, years stored as text, the
// order of the hits, and a row that the engine cannot run.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "CondSearch.h"
#include "CreateTab.h"
#include "FSKey.h"
#include "LangVer.h"

namespace {

using CondSearch::Condition;

// A catalogue built from the shipped table script, then filled with two sets, two disks and four
// documents whose texts hold line breaks, an accented capital, a year written as a range and an
// author listed twice; each test builds its own copy.
struct SearchCatalogue : TablesDirDb {
    SearchCatalogue() {
        TCreateTables ct(&db, Script(ShippedScript()), nullptr);
        // CreateAll must report 14; a different count is only recorded, and the constructor still
        // fills the tables.
        EXPECT_EQ(ct.CreateAll(dir.winPath()), 14);
        Exec(db, QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 'Physics'), (2, 'Chemistry')"));
        Exec(db, QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (1, 'E:'), (2, 'F:')"));
        // Each row lists the columns in the order named below; char(13) || char(10) puts a CR LF
        // inside Einstein's title and char(10) puts a bare LF inside Newton's comment, for the
        // line-break cases.
        const char* docs[] = {
            "(1, 1, 1, 'Einstein', '1905', 'On the electrodynamics of' || char(13) || char(10) || 'relativity', '', "
            "'Annalen', 'E:\\scans\\einstein\\', NULL)",
            "(1, 2, 2, 'Bohr', '1913', 'Atomic Structure', 'Phil. Mag.', 'Taylor', 'E:\\scans\\bohr\\', NULL)",
            "(2, 1, 3, 'Curie', '1999/2000', 'Radioactivité', '', '', 'F:\\curie\\', 'ÉTUDE des rayons')",
            "(1, 1, 4, 'Newton', '1704', 'Opticks', 'Phil. Trans.', 'Royal Society', 'E:\\scans\\newton\\', "
            "'light' || char(10) || 'and colours')",
        };
        for (const char* d : docs)
            Exec(db, QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03, Year_03, Title_03, "
                                    "Periodical_03, Publisher_03, Directory_03, Comment_03) VALUES ") +
                         QString::fromUtf8(d));
        Exec(db, QStringLiteral("INSERT INTO t04_keywords VALUES (1, 'optics'), (1, 'relativity'), (2, 'optics'), "
                                "(2, 'review'), (3, 'review'), (4, 'optics'), (4, 'čočka')"));
        Exec(db, QStringLiteral("INSERT INTO t05_phrases VALUES (2, 'atomic model'), (4, 'atomic model')"));
        // Document 3 gets 'Curie, M.' in two rows, so a search for that author must still count it
        // once.
        Exec(db, QStringLiteral("INSERT INTO t06_author VALUES (1, 1, 'Einstein, A.'), (2, 1, 'Bohr, N.'), "
                                "(3, 1, 'Curie, M.'), (3, 2, 'Curie, M.'), (4, 1, 'Newton, I.')"));
    }
    // The Id_03 of every key found, in order.
    QList<int> Find(const QList<Condition>& rows, bool* ok = nullptr, QString* error = nullptr) {
        TKeyList found;
        // Run fills found in hit order; ok and error are optional, so callers that only check the
        // ids pass neither.
        const bool done = CondSearch::Run(&db, rows, found, error);
        if (ok) *ok = done;
        QList<int> ids;
        for (const QString& key : found) {
            int a, b, c;
            // SplitFSKey gives the three ids of the key, and the third, c, is the document's
            // Id_03.
            EXPECT_TRUE(SplitFSKey(key, a, b, c));
            EXPECT_EQ(key, MakeFSKey(a, b, c));  // every key carries the blank status
            ids << c;
        }
        return ids;
    }
};

// The connective is kept as written, so a case may pass "or" in lower case.
Condition Row(const char* connective, int field, const QString& value) {
    return {QString::fromLatin1(connective), field, value};
}

TEST(ConditionSearch, ConnectivesAndFieldRules) {
    SearchCatalogue c;
    using namespace CondSearch;
    struct Case {
        const char* what;
        QList<Condition> rows;
        QList<int> ids;
    };
    // Each list is compared in order. For example, Name "e" matches Curie, Einstein and Newton but
    // not Bohr, and sorts them by name to give ids 3, 1, 4. Keyword "optics" OR-ed and then AND-ed
    // with Year "19" (ids 1, 2, 3) keeps 1 and 2.
    const QList<Case> cases = {
        {"a keyword typed in capitals", {Row("", Keyword, QStringLiteral("OPTICS"))}, {1, 4, 2}},
        {"a keyword with an accented capital", {Row("OR", Keyword, QStringLiteral("Čočka"))}, {4}},
        {"OR adds, AND keeps what both find", {Row("OR", Keyword, "optics"), Row("AND", Year, "19")}, {1, 2}},
        {"NOT removes", {Row("OR", Keyword, "optics"), Row("NOT", Keyword, "review")}, {1, 4}},
        {"OR adds a document once", {Row("OR", Keyword, "optics"), Row("or", Keyword, "review")}, {1, 4, 2, 3}},
        {"AND first finds nothing", {Row("AND", Keyword, "optics")}, {}},
        {"NOT first finds nothing", {Row("NOT", Keyword, "optics"), Row("OR", Keyword, "review")}, {2, 3}},
        {"a row with no field is skipped, AND too", {Row("OR", Keyword, "optics"), Row("AND", -1, "x")}, {1, 4, 2}},
        {"an empty value finds nothing", {Row("OR", Name, "")}, {}},
        {"an AND row with an empty value empties the list", {Row("OR", Keyword, "optics"), Row("AND", Title, "")}, {}},
        {"an author matches exactly", {Row("OR", Author, "bohr, n."), Row("OR", Author, "Bohr, N.")}, {2}},
        {"an author listed twice is one hit", {Row("OR", Author, "Curie, M.")}, {3}},
        {"a phrase, hits in the order of the ids", {Row("OR", Phrase, "Atomic Model")}, {4, 2}},
        {"a title pattern runs over a line break", {Row("OR", Title, "ofrelativity")}, {1}},
        {"but not with a blank in it", {Row("OR", Title, "of relativity")}, {}},
        {"lower case finds capitals a-z", {Row("OR", Title, "atomic structure")}, {2}},
        {"an accented letter in another case does not match", {Row("OR", Comment, "étude")}, {}},
        {"an accented letter in its own case matches", {Row("OR", Comment, "Étude")}, {3}},
        {"a comment over a line break", {Row("OR", Comment, "lightand")}, {4}},
        {"years are text: 19 finds 1999/2000", {Row("OR", Year, "19")}, {1, 2, 3}},
        {"a year with a slash", {Row("OR", Year, "9/20")}, {3}},
        {"hits come in the order of the field", {Row("OR", Name, "e")}, {3, 1, 4}},
        {"title hits in the documents' own order, not the titles'", {Row("OR", Title, "o")}, {1, 2, 3, 4}},
        {"comment hits likewise", {Row("OR", Comment, "s")}, {3, 4}},
        {"periodical", {Row("OR", Periodical, "phil")}, {2, 4}},
        {"publisher", {Row("OR", Publisher, "society")}, {4}},
        {"directory", {Row("OR", Directory, "scans\\b")}, {2}},
        {"a value is data, never SQL", {Row("OR", Name, "') OR 1=1 --")}, {}},
    };
    // Every case must also report success; k.what names the case in any failure message.
    for (const Case& k : cases) {
        bool ok = false;
        EXPECT_EQ(c.Find(k.rows, &ok), k.ids) << k.what;
        EXPECT_TRUE(ok) << k.what;
    }
}

TEST(ConditionSearch, AFailingRowLeavesTheListAsTheRowsAboveMadeIt) {
    SearchCatalogue c;
    using namespace CondSearch;
    // With t04_keywords gone, the second row, a Keyword row, cannot run whatever its connective.
    Exec(c.db, QStringLiteral("DROP TABLE t04_keywords"));
    for (const char* how : {"AND", "OR", "NOT"}) {
        bool ok = true;
        QString error;
        const QList<Condition> rows = {Row("OR", Name, "e"), Row(how, Keyword, "optics"), Row("OR", Name, "Bohr")};
        // The first row gives 3, 1, 4 and the list stays so: the failing row changes nothing and
        // the Bohr row after it never runs, or id 2 would appear.
        EXPECT_EQ(c.Find(rows, &ok, &error), (QList<int>{3, 1, 4})) << how;
        EXPECT_FALSE(ok);
        // The error text must name the missing table.
        EXPECT_TRUE(error.contains(QStringLiteral("t04_keywords"))) << error.toStdString();
    }
}

TEST(ConditionSearch, StoppedBetweenRows) {
    SearchCatalogue c;
    using namespace CondSearch;
    TKeyList found;
    QString error = QStringLiteral("old");
    QList<int> asked;
    // Name "e" gives 3, 1, 4, and AND Year "19" leaves Curie (1999/2000) and Einstein (1905), two
    // keys.
    const QList<Condition> rows = {Row("OR", Name, "e"), Row("AND", Year, "19"), Row("OR", Name, "Bohr")};
    // The callback gets the count of rows already done before each row; returning false at 2 stops
    // the search before the third row.
    EXPECT_FALSE(CondSearch::Run(&c.db, rows, found, &error, [&asked](int done) {
        asked << done;
        return done < 2;
    }));
    EXPECT_EQ(asked, (QList<int>{0, 1, 2}));
    // A stop is not an error: the old text is cleared, not kept.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(found.size(), 2);  // the rows run so far; the caller decides
}

TEST(ConditionSearch, FieldCellsInEitherLanguage) {
    using namespace CondSearch;
    // An empty cell means no field (-1); text that names no field gives FieldCount.
    EXPECT_EQ(FieldOfText(QString()), -1);
    EXPECT_EQ(FieldOfText(QStringLiteral("Title")), Title);
    EXPECT_EQ(FieldOfText(QStringLiteral("whatever")), FieldCount);
    // LanguageCode is global, so it is saved and put back for the tests that follow.
    const quint16 before = LanguageCode;
    LanguageCode = 405;
    // Under language 405 each field's own text must map back to its index.
    for (int f = 0; f < FieldCount; ++f) EXPECT_EQ(FieldOfText(FieldText(f)), f) << FieldText(f).toStdString();
    LanguageCode = before;
}

}  // namespace
