// The dictionaries as the keyword search reads them from a real catalogue
// file: every write to a dictionary, on whatever connection, is seen by
// the next search; rows that cannot match are never proposed.
#include <QSqlQuery>

#include "CatalogueFixture.h"
#include "CreateTab.h"
#include "KeywordStore.h"
#include "QtPrinters.h"

using namespace KeywordEngine;

namespace {

struct KeywordDictionary : ::testing::Test {
    TablesDirDb t;

    void SetUp() override {
        TCreateTables ct(&t.db, t.Script(ShippedScript()), nullptr);
        ASSERT_TRUE(ct.CreateMissing(t.dir.winPath()));
        Exec(t.db, QStringLiteral("INSERT INTO keyword (Kw) VALUES ('colour'), ('quantum')"));
        Exec(t.db, QStringLiteral("INSERT INTO phrases (Word, Phrase) VALUES ('quantum', 'quantum field')"));
        Exec(t.db, QStringLiteral("INSERT INTO kw_replace (Word, Kw) VALUES ('hue', 'colour')"));
        Exec(t.db, QStringLiteral("INSERT INTO ommit (Word) VALUES ('the')"));
        KeywordStore::Invalidate();
    }
    void TearDown() override { KeywordStore::Invalidate(); }

    TProposals Search(const QStringList& lines) {
        auto dict = KeywordStore::Dictionaries(&t.db);
        EXPECT_TRUE(dict);
        TWordList list;
        return dict ? KeywordEngine::Search(*dict, lines, list) : TProposals();
    }
};

}  // namespace

// A keyword corrected in place keeps the row count and the highest id; the
// search after it must not propose the old spelling.
TEST_F(KeywordDictionary, EveryWriteIsSeenByTheNextSearch) {
    const QStringList text = {QStringLiteral("The colour and the color of the quantum field")};
    ASSERT_EQ(Search(text).keywords, (QStringList{"colour", "quantum"}));

    TDatabase other;  // the table browser or the SQL console on its own connection
    other.SetDatabaseName(QStringLiteral("other"));
    other.SetPath(t.dir.winPath());
    ASSERT_TRUE(other.Open());

    struct Case {
        const char* what;
        TDatabase* on;
        const char* sql;
        QStringList keywords, phrases;
    };
    const Case cases[] = {
        {"keyword edited in place", &t.db, "UPDATE keyword SET Kw='color' WHERE Kw='colour'", {"color", "quantum"},
         {"quantum field"}},
        {"phrase edited in place", &t.db, "UPDATE phrases SET Phrase='quantum leap'", {"color", "quantum"}, {}},
        {"omitted word edited in place", &t.db, "UPDATE ommit SET Word='color'", {"quantum"}, {}},
        {"replacement edited in place", &t.db, "UPDATE kw_replace SET Word='colour', Kw='color'", {"color", "quantum"},
         {}},
        {"keyword edited on another connection", &other, "UPDATE keyword SET Kw='field' WHERE Kw='quantum'",
         {"color", "field"}, {}},
        {"all keywords deleted", &t.db, "DELETE FROM keyword", {}, {}},
        {"row replaced under its key", &t.db,
         "INSERT OR REPLACE INTO phrases (rowid, Word, Phrase) SELECT rowid, Word, 'quantum field' FROM phrases",
         {}, {"quantum field"}},
    };
    for (const Case& c : cases) {
        Exec(*c.on, QString::fromUtf8(c.sql));
        const TProposals p = Search(text);
        EXPECT_EQ(p.keywords, c.keywords) << c.what;
        EXPECT_EQ(p.phrases, c.phrases) << c.what;
    }
    // Unchanged dictionaries are not read again: the same object comes back.
    EXPECT_EQ(KeywordStore::Dictionaries(&t.db), KeywordStore::Dictionaries(&t.db));
}

TEST_F(KeywordDictionary, BlankPhrasesAreNeverProposed) {
    Exec(t.db, QStringLiteral("INSERT INTO phrases (Word, Phrase) VALUES ('quantum', ''), ('quantum', '  '), "
                              "('colour', '')"));
    EXPECT_EQ(Search({QStringLiteral("Quantum field theory in colour")}).phrases, QStringList{"quantum field"});
    EXPECT_TRUE(Search({QStringLiteral("Quantum leap")}).phrases.isEmpty());
}
