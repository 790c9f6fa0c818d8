// Windows that stay on top, under a window manager, on a small and on a
// larger screen: the Reference window opens clear of the main window's
// menu bar, and the box that a Bitmap view shows opens above every window
// of ours, the page text window that stays on top and the "Text file edit"
// window among them. The window manager's stacking order judges; a
// screenshot of the Reference window and of each box is kept in
// LV_SCREENSHOT_DIR when that is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>

#include "FReference.h"
#include "FTextView.h"
#include "MainWindowFixture.h"
#include "PagedDocument.h"
#include "RichEdit.h"
#include "XSession.h"
#include "kwsearch_v2.h"

namespace {

constexpr const char* kOnTopShotVariable = "LV_ONTOP_SHOT";

QString OnTopRect(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// Where the box that waits for an answer stands: "above" when the window
// manager stacks it over every other shown window of ours, else the
// windows over it.
QString PlaceOfTheBox() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return QStringLiteral("no box");
    const QList<WId> stack = XSession::StackingOrder();
    const qsizetype at = stack.indexOf(box->internalWinId());
    if (at < 0) return QStringLiteral("the box is not stacked");
    QStringList over;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != box && w->isVisible() && w->internalWinId() && stack.indexOf(w->internalWinId()) > at)
            over << w->windowTitle();
    return over.isEmpty() ? QStringLiteral("above") : QStringLiteral("below ") + over.join(QStringLiteral(", "));
}

// Runs command, which shows a box and waits for it. The box is looked at
// until it stands above our windows, for ten seconds at most (a busy
// machine maps and stacks it late), and then answered.
QString PlaceOfTheBoxOf(const std::function<void()>& command, const QString& shotName,
                        const std::function<void()>& whileUp = {}) {
    QString seen = QStringLiteral("no box");
    QElapsedTimer since;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        seen = PlaceOfTheBox();
        if (seen != QLatin1String("above") && since.elapsed() < 10000) return;
        look.stop();
        if (whileUp) whileUp();
        if (const QString shot = qEnvironmentVariable(kOnTopShotVariable); !shot.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot + shotName, "PNG");
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    since.start();
    look.start(1000);
    command();
    look.stop();
    return seen;
}

}  // namespace

// Runs only on the displays that the test below starts.
SESSION_TEST(WindowsOnTopSession, BoxesAboveThemAndMenuBarsUncovered) {
    MainCatalogue m;
    PagedDocument document(m);
    document.disk.write(QStringLiteral("doc1/p001.txt"), "Text of the first page\r\n");
    document.disk.write(QStringLiteral("notes.txt"), "[open \xc2\xb7 'Q:\\doc1\\','JPG']\r\n");
    // The user answers.
    Prompt::SetResponder(nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // A fresh start: the window manager places the main window.
    m.form.show();
    m.form.activateWindow();
    SettleFrames({&m.form});
    const QRect bar(m.form.menuBar()->mapToGlobal(QPoint(0, 0)), m.form.menuBar()->size());

    m.form.MenuItem(QStringLiteral("I_RefView"))->trigger();
    ASSERT_TRUE(FormReference);
    SettleFrames({&m.form, FormReference});
    if (const QString shot = qEnvironmentVariable(kOnTopShotVariable); !shot.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot + QStringLiteral("reference.png"), "PNG");
    EXPECT_FALSE(FormReference->frameGeometry().intersects(bar))
        << "Reference " << OnTopRect(FormReference->frameGeometry()).toStdString() << " over the menu bar "
        << OnTopRect(bar).toStdString();
    EXPECT_TRUE(area.contains(FormReference->frameGeometry())) << OnTopRect(FormReference->frameGeometry()).toStdString();

    // Bitmap view: the first page's text shows, staying on top, and then
    // the box on the directory.
    bool textShown = false;
    EXPECT_EQ(PlaceOfTheBoxOf([&] { m.form.MenuItem(QStringLiteral("I_BView"))->trigger(); }, QStringLiteral("view.png"),
                              [&] { textShown = FormTextView && FormTextView->isVisible(); }),
              QStringLiteral("above"));
    EXPECT_TRUE(textShown) << "the page text window did not show";

    // "Text file edit" with an open statement, run by Ctrl+R.
    MainHooks::EditTextFile(QStringLiteral("Q:\\notes.txt"), QStringLiteral("Q:\\"), {}, m.form.IniList);
    ASSERT_NE(KW_search, nullptr);
    KW_search->activateWindow();
    SettleFrames({KW_search});
    QTextCursor at = KW_search->RichEdit->textCursor();
    at.setPosition(2);
    KW_search->RichEdit->setTextCursor(at);
    EXPECT_EQ(PlaceOfTheBoxOf([] { KW_search->I_Run->trigger(); }, QStringLiteral("editor.png")),
              QStringLiteral("above"));

    delete KW_search;
    MainHooks::FreeReference();
}

TEST(WindowsOnTop, UnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    for (const QSize screen : {QSize(1024, 768), QSize(1600, 1000)}) {
        SCOPED_TRACE(screen.width());
        XSession x(true, screen);
        if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
        TestDir dir;
        const QString prefix = QStringLiteral("windows-on-top-%1x%2-").arg(screen.width()).arg(screen.height());
        qputenv(kOnTopShotVariable, dir.file(prefix).toLocal8Bit());
        QString out;
        EXPECT_TRUE(x.RunTests(QStringLiteral("WindowsOnTopSession.*"), &out)) << out.toStdString();
        qunsetenv(kOnTopShotVariable);
        const QString keep = qEnvironmentVariable("LV_SCREENSHOT_DIR");
        for (const char* name : {"reference.png", "view.png", "editor.png"}) {
            const QString shot = dir.file(prefix + QLatin1String(name));
            EXPECT_EQ(QImage(shot).size(), screen) << name;
            if (!keep.isEmpty()) {
                QFile::remove(keep + u'/' + prefix + QLatin1String(name));
                QFile::copy(shot, keep + u'/' + prefix + QLatin1String(name));
            }
        }
    }
}
