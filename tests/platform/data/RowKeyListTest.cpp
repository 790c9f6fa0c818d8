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
