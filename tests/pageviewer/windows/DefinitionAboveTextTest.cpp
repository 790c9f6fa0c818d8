// The page table's definition dialog under a window manager, asked while
// the page text window (which stays on top of the viewer) is shown: the
// dialog that waits for the user is above it, not hidden behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include "FTextView.h"
#include "Prompt.h"
#include "TestSupport.h"
#include "WDBFfile.h"
#include "XSession.h"

// Runs only on the display that the test below starts.
SESSION_TEST(DefinitionAboveTextSession, TheDefinitionIsAboveThePageText) {
    Prompt::SetResponder(nullptr);
    TestDir dir;
    dir.write(QStringLiteral("p001.txt"), "text of page 1");
    QWidget viewer;
    viewer.setWindowTitle(QStringLiteral("View Image Files"));
    viewer.setGeometry(60, 60, 700, 500);
    viewer.show();
    viewer.activateWindow();
    TFormTextView text;
    text.ShowPageText(200, 160, dir.winFile(QStringLiteral("p001.txt")));
    ASSERT_TRUE(SettleFrames({&viewer, &text}));

    // As "Modify page table" makes it: without a parent, run by the prompt
    // service for the viewer that asked.
    TFDBFfile definition;
    FDBFfile = &definition;
    const QString seen = XSession::JudgePrompt(
        [&] { definition.ShowDefinition(dir.winPath()); },
        [&](QWidget* prompt) {
            if (prompt != &definition) return QStringLiteral("another window waits");
            const QList<WId> stack = XSession::StackingOrder();
            const qsizetype t = stack.indexOf(text.winId()), d = stack.indexOf(definition.winId());
            return t < 0 || d < 0 ? QStringLiteral("not stacked") : d > t ? QStringLiteral("above") : QStringLiteral("below");
        },
        QStringLiteral("above"));
    FDBFfile = nullptr;
    EXPECT_EQ(seen, QStringLiteral("above"));
}

TEST(DefinitionAboveText, UnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("DefinitionAboveTextSession.*"), &out)) << out.toStdString();
}
