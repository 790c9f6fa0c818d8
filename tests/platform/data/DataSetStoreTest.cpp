// The data-set layer over a store of its own kind: a store that closes
// nothing when it goes, as a new store may well be written.
#include <gtest/gtest.h>

#include <QPointer>

#include "QtPrinters.h"
#include "DBControls.h"
#include "DataSet.h"

namespace {

// Rows in memory; its destructor leaves closing to whoever wants it.
class TMemoryStore : public TDataSet {
public:
    explicit TMemoryStore(bool* closed) : closed_(closed) {}
    QVector<QVector<QVariant>> rows{{1, QStringLiteral("one")}, {2, QStringLiteral("two")}};

protected:
    bool InternalOpen(QList<TFieldDef>& defs) override {
        defs = {TFieldDef{QStringLiteral("Id"), TFieldType::Integer, 0, true, false},
                TFieldDef{QStringLiteral("Name"), TFieldType::String, 20, false, false}};
        return true;
    }
    void InternalClose() override { *closed_ = true; }
    bool InternalRequery() override { return true; }
    int InternalRecordCount() const override { return static_cast<int>(rows.size()); }
    FetchResult InternalFetch(int row, QVector<QVariant>& values, int) override {
        if (row < 0 || row >= rows.size()) return FetchResult::Missing;
        values = rows[row];
        return FetchResult::Ok;
    }

private:
    bool* closed_;
};

}  // namespace

TEST(DataSetStore, AStoreThatClosesNothingInItsDestructorGoesSafely) {
    bool closed = false;
    auto* store = new TMemoryStore(&closed);
    TDataSource source;
    source.SetDataSet(store);
    TDBEdit edit;
    edit.SetDataSource(&source);
    edit.SetDataField(QStringLiteral("Name"));
    ASSERT_TRUE(store->Open());
    store->Next();
    EXPECT_EQ(edit.text(), QStringLiteral("two"));
    ASSERT_TRUE(store->Edit());
    store->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));

    // Gone while open and editing: the controls let go of it, and the
    // store's own part (already destroyed) is not called.
    delete store;
    EXPECT_FALSE(closed);
    EXPECT_EQ(source.DataSet(), nullptr);
}

TEST(DataSetStore, ClosingReachesTheStoreAndTheControlsEmpty) {
    bool closed = false;
    TMemoryStore store(&closed);
    TDataSource source;
    source.SetDataSet(&store);
    TDBEdit edit;
    edit.SetDataSource(&source);
    edit.SetDataField(QStringLiteral("Name"));
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(edit.text(), QStringLiteral("one"));
    store.Close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(store.Active());
    EXPECT_TRUE(edit.text().isEmpty());
}
