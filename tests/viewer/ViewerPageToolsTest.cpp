// The page viewer's dialogs as the viewer program builds them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include "FNameEdit.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"

// The viewer has no catalogue: P is hidden and its click and right press
// do nothing, even while a standard name could be had.
TEST(ViewerFileNameEdit, PeriodicalButtonIsHiddenAndDoesNothing) {
    int asked = 0;
    NameEditHooks::BuildStandardFileName = [&asked](int, int) {
        ++asked;
        return QStringLiteral("ABC_05_012");
    };
    ScriptedPrompts sp;  // nothing scripted: no prompt may come
    TFileNameEdit dialog;
    EXPECT_TRUE(dialog.BtnFileForPeriodical->isHidden());
    EXPECT_TRUE(dialog.BtnDir->isHidden());
    dialog.EditName->setText(QStringLiteral("D:\\scan\\p12.jpg"));
    dialog.BtnFileForPeriodicalClick();
    dialog.BtnFileForPeriodicalMouseDown(Qt::RightButton);
    EXPECT_EQ(dialog.EditName->text(), QStringLiteral("D:\\scan\\p12.jpg"));
    EXPECT_EQ(asked, 0);
    NameEditHooks::BuildStandardFileName = nullptr;
}
