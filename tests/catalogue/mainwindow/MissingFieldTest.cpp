// A catalogue made by an older version lacks fields that the main window's
// controls are bound to: typing into such a control offers the field, and
// what was typed is stored once it exists; declined, the control says why
// it takes nothing. Typed text is never dropped without a word.
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include "CatalogueFields.h"
#include "DBControls.h"
#include "MainWindowFixture.h"

namespace {

// One set with one document, whose table lacks the field.
struct OlderCatalogue : MainCatalogue {
    explicit OlderCatalogue(const QString& table, const QString& field) {
        Insert(QStringLiteral("INSERT INTO t01_set (Id_01, SetName_01) VALUES (1, 's')"));
        Insert(QStringLiteral("INSERT INTO t02_disk (Id_02, Driver_02) VALUES (1, 'E:')"));
        Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Id_03, Name_03) VALUES (1, 1, 1, 'doc')"));
        EXPECT_TRUE(form.PostAndCloseTables());
        // Indexes on the field go with it, as an older catalogue never had them.
        for (const QString& index :
             Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' AND "
                                   "sql LIKE '%%2%'")
                        .arg(table, field)))
            Insert(QStringLiteral("DROP INDEX \"%1\"").arg(index));
        // A field in a key of today's table: the older table is made anew
        // without it.
        QSqlQuery drop(form.DatabaseWords->Connection());
        if (!drop.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, field))) {
            QStringList kept = Column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
            kept.removeAll(field);
            Insert(QStringLiteral("CREATE TABLE older AS SELECT %1 FROM %2").arg(kept.join(u','), table));
            Insert(QStringLiteral("DROP TABLE %1").arg(table));
            Insert(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM older").arg(table));
            Insert(QStringLiteral("DROP TABLE older"));
        }
        EXPECT_TRUE(form.OpenCatalogueTables());
    }
};

// The SQL table a control's data source reads.
QString TableOf(TDataSource* source) {
    auto* t = source ? qobject_cast<TSqlTable*>(source->DataSet()) : nullptr;
    return t ? t->SqlName() : QString();
}

}  // namespace

TEST(MissingField, TypedDoiIsStoredOnceTheOfferedFieldExists) {
    OlderCatalogue c(QStringLiteral("t03_files"), Fld::DOI_03);
    c.form.show();
    c.guard.Input(QStringLiteral("VARCHAR(128)"));
    c.form.DBEdit8->setFocus();
    QTest::keyClicks(c.form.DBEdit8, QStringLiteral("10.1002/cpp.2398"));
    EXPECT_EQ(c.form.DBEdit8->text(), QStringLiteral("10.1002/cpp.2398"));
    c.form.DBEditFileName->setFocus();
    EXPECT_TRUE(c.form.TableFile->CheckBrowseMode());
    EXPECT_EQ(c.guard.Texts(), QStringList{QStringLiteral("Table t03_files.db Field DOI_03: SQL specification")});
    EXPECT_EQ(c.Value(QStringLiteral("SELECT DOI_03 FROM t03_files WHERE Id_03 = 1")).toString(),
              QStringLiteral("10.1002/cpp.2398"));
}

// Every bound control of the window, against a catalogue without its field:
// the change offers the field; declined, the control is disabled with the
// reason in its hint and the record is left as it was.
TEST(MissingField, EveryBoundControlOffersItsFieldOrSaysWhy) {
    struct Bound {
        QString control, table, field;
    };
    QList<Bound> bound;
    {
        MainCatalogue probe;
        // Stored fields only: a field the window computes is in no table.
        const auto add = [&](QWidget* w, TDataSource* source, const QString& field) {
            const QString table = TableOf(source);
            if (!field.isEmpty() && !table.isEmpty() &&
                probe.Value(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2'")
                                .arg(table, field))
                        .toInt() == 1)
                bound.append({w->objectName(), table, field});
        };
        for (auto* e : probe.form.findChildren<TDBEdit*>()) add(e, e->DataSource(), e->DataField());
        for (auto* m : probe.form.findChildren<TDBMemo*>()) add(m, m->DataSource(), m->DataField());
        for (auto* b : probe.form.findChildren<TDBComboBox*>()) add(b, b->DataSource(), b->DataField());
        for (auto* b : probe.form.findChildren<TDBCheckBox*>()) add(b, b->DataSource(), b->DataField());
    }
    ASSERT_GE(bound.size(), 15);
    for (const Bound& b : bound) {
        SCOPED_TRACE((b.control + u' ' + b.table + u'.' + b.field).toStdString());
        OlderCatalogue c(b.table, b.field);
        c.form.show();
        auto* w = c.form.findChild<QWidget*>(b.control);
        ASSERT_TRUE(w);
        c.guard.InputCancel().Message(Prompt::IdOK);
        w->setFocus();
        if (auto* box = qobject_cast<TDBComboBox*>(w)) {
            if (box->isEditable()) QTest::keyClicks(box->lineEdit(), QStringLiteral("x"));
            else {
                const int other = box->currentIndex() == 1 ? 2 : 1;
                box->setCurrentIndex(other);
                emit box->activated(other);
            }
        } else if (auto* check = qobject_cast<TDBCheckBox*>(w)) {
            check->click();
        } else {
            QTest::keyClicks(w, QStringLiteral("x"));
        }
        EXPECT_EQ(c.guard.Pending(), 0);
        EXPECT_TRUE(c.guard.Texts().contains(QStringLiteral("Table %1.db Field %2: SQL specification").arg(b.table, b.field)))
            << c.guard.Texts().join(u'|').toStdString();
        EXPECT_FALSE(w->isEnabled());
        EXPECT_TRUE(w->toolTip().contains(b.field)) << w->toolTip().toStdString();
        c.form.DBEditFileName->setFocus();
        EXPECT_TRUE(c.form.TableFile->CheckBrowseMode() && c.form.TableSet->CheckBrowseMode() &&
                    c.form.TableDisk->CheckBrowseMode());
    }
}
