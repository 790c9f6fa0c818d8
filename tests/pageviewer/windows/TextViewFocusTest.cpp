// The page text window under a window manager: shown as pages change, it
// must leave the keyboard with the window the reader was using.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "FTextView.h"
#include "TestSupport.h"
#include "XSession.h"

// Runs only on the display that the test below starts.
SESSION_TEST(TextViewFocusSession, ShownTextLeavesTheKeyboardWithTheViewer) {
    TestDir dir;
    dir.write(QStringLiteral("p1.txt"), "text of page 1");
    QWidget viewer;
    viewer.setWindowTitle(QStringLiteral("Viewer"));
    viewer.setGeometry(300, 40, 300, 200);
    viewer.show();
    viewer.activateWindow();
    ASSERT_TRUE(SettleUntil(10000, [&] { return QApplication::activeWindow() == &viewer; }));

    TFormTextView text;
    text.ShowPageText(20, 300, dir.winFile(QStringLiteral("p1.txt")));
    // Framed by the window manager, which would have focused it by then.
    ASSERT_TRUE(SettleFrames({&text}));
    EXPECT_EQ(QApplication::activeWindow(), &viewer);

    // Its own command does give it the keyboard.
    text.TakeFocus();
    EXPECT_TRUE(SettleUntil(10000, [&] { return QApplication::activeWindow() == &text; }));
}

TEST(TextViewFocus, StaysInactiveUnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("TextViewFocusSession.*"), &out)) << out.toStdString();
}
