// The page text window as the viewer program builds it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>

#include "AppDirs.h"
#include "FTextView.h"
#include "PathUnit.h"
#include "QtPrinters.h"
#include "ScriptedPrompts.h"

// The viewer reads the main program's row of insert buttons but never
// writes the file, whatever is changed in its window.
TEST(ViewerTextView, MemoPanelIsReadAndLeftAsItIs) {
    const QString dir = PathUnit::toNative(FindAppDataDirectory(QStringLiteral("Lumivardex")));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/MemoPanel.ini");
    const QByteArray bytes("visible=1\nbtncount=7\nbtn1=#169;\n");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ScriptedPrompts sp;  // nothing scripted: no prompt may come
    {
        TFormTextView v;
        EXPECT_FALSE(v.BtnPanel->isHidden());
        ASSERT_EQ(v.InsertButtons().size(), 1);
        EXPECT_EQ(v.InsertButtons()[0]->InsertText(), QStringLiteral("#169;"));
        v.AddInsertButton(QStringLiteral("ab"));
        v.Showbuttonpanel1Click();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}
