// The block list of row ids against a plain vector doing the same.
#include <gtest/gtest.h>

#include <QVector>
#include <random>

#include "RowKeyList.h"

TEST(RowKeyList, InsertsAndRemovesAnywhereLikeAPlainList) {
    TRowKeyList list;
    QVector<qint64> model;
    std::mt19937 rnd(7);
    qint64 next = 1;
    // Enough rows for several block splits, then removals that empty blocks.
    for (int step = 0; step < 12000; ++step) {
        const bool add = step < 9000 ? rnd() % 5 != 0 : rnd() % 5 == 0;
        if (add || model.isEmpty()) {
            const int at = static_cast<int>(rnd() % (model.size() + 1));
            list.insert(at, next);
            model.insert(at, next++);
        } else {
            const int at = static_cast<int>(rnd() % model.size());
            list.remove(at);
            model.remove(at);
        }
        if (step % 997 == 0) {
            ASSERT_EQ(list.size(), model.size());
            for (int i = 0; i < model.size(); ++i) ASSERT_EQ(list[i], model[i]) << "row " << i;
            for (int i = 0; i < model.size(); i += 37) ASSERT_EQ(list.indexOf(model[i]), i);
        }
    }
    ASSERT_EQ(list.size(), model.size());
    for (int i = 0; i < model.size(); ++i) ASSERT_EQ(list.indexOf(model[i]), i);
    EXPECT_EQ(list.indexOf(next + 5), -1);
    EXPECT_EQ(list.value(model.size(), -1), -1);
    EXPECT_EQ(list.value(-1, -1), -1);
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.indexOf(model.value(0)), -1);
    list.append(3);
    EXPECT_EQ(list[0], 3);
}

TEST(RowKeyList, AssignedInOnePassThenChangedLikeAPlainList) {
    for (int n : {0, 1, 255, 256, 257, 5000}) {
        std::vector<qint64> ids;
        for (int i = 0; i < n; ++i) ids.push_back(10 + 3 * i);
        TRowKeyList list;
        list.append(999);  // replaced whole
        list.assign(ids);
        QVector<qint64> model(ids.cbegin(), ids.cend());
        ASSERT_EQ(list.size(), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(list[i], model[i]) << n << " row " << i;
        EXPECT_EQ(list.indexOf(999), -1);
        // Changes after the assignment keep every place right.
        std::mt19937 rnd(n);
        for (int step = 0; step < 600; ++step) {
            if (rnd() % 3 || model.isEmpty()) {
                const int at = static_cast<int>(rnd() % (model.size() + 1));
                list.insert(at, 100000 + step);
                model.insert(at, 100000 + step);
            } else {
                const int at = static_cast<int>(rnd() % model.size());
                list.remove(at);
                model.remove(at);
            }
        }
        ASSERT_EQ(list.size(), model.size());
        for (int i = 0; i < model.size(); ++i) ASSERT_EQ(list.indexOf(model[i]), i) << n << " row " << i;
    }
}

// Ids that run without a gap, then changed at the ends (the run goes on)
// and in the middle (the blocks are made), against a plain list.
TEST(RowKeyList, ARunOfIdsChangedAtItsEndsAndInItsMiddleLikeAPlainList) {
    struct Step {
        bool insert;
        int at;  // -1: the end
        qint64 key;
    };
    const QVector<QVector<Step>> cases = {
        {{true, -1, 1007}, {false, 0, 0}, {false, -1, 0}},  // the ends only
        {{false, 500, 0}, {true, -1, 1007}},               // a gap, then a new id after the last
        {{true, 3, 99999}, {false, 0, 0}},                 // an id put in the middle
        {{true, -1, 5000}},                                // an id after the last but not next
        {{true, 0, 6}},                                    // an id before the first
    };
    for (int ci = 0; ci < cases.size(); ++ci) {
        TRowKeyList list;
        list.assignRun(7, 1000);
        QVector<qint64> model;
        for (qint64 k = 7; k < 1007; ++k) model << k;
        for (const Step& s : cases[ci]) {
            const int at = s.at < 0 ? (s.insert ? static_cast<int>(model.size()) : static_cast<int>(model.size()) - 1) : s.at;
            if (s.insert) {
                list.insert(at, s.key);
                model.insert(at, s.key);
            } else {
                list.remove(at);
                model.remove(at);
            }
        }
        ASSERT_EQ(list.size(), model.size()) << "case " << ci;
        for (int i = 0; i < model.size(); ++i) {
            ASSERT_EQ(list[i], model[i]) << "case " << ci << " row " << i;
            ASSERT_EQ(list.indexOf(model[i]), i) << "case " << ci << " row " << i;
        }
        EXPECT_EQ(list.indexOf(5), -1);
        EXPECT_EQ(list.indexOf(100000), -1);
        EXPECT_EQ(list.value(static_cast<int>(model.size()), -1), -1);
    }
    // A run emptied from its ends is empty, and takes ids again.
    TRowKeyList list;
    list.assignRun(1, 2);
    list.remove(1);
    list.remove(0);
    EXPECT_TRUE(list.isEmpty());
    list.append(42);
    EXPECT_EQ(list[0], 42);
    EXPECT_EQ(list.indexOf(42), 0);
    list.assignRun(1, 0);
    EXPECT_TRUE(list.isEmpty());
}
