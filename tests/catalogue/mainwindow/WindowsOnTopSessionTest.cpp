// Windows that stay on top, under a window manager, on a small and on a
// larger screen: the Reference window opens clear of the main window's
// menu bar, and so do the viewer's panel, the page text and the "Text file
// edit" window at stored places on the bar, so that a click on File opens
// the main window's menu; the box that a Bitmap view shows opens above
// every window of ours, the windows that stay on top among them. The window
// manager's stacking order and a real click judge; a screenshot of the
// Reference window and of each box is kept in LV_SCREENSHOT_DIR when that
// is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>

#include "FReference.h"
#include "FTextView.h"
#include "MainWindowFixture.h"
#include "PagedDocument.h"
#include "SettingsStore.h"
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

// Clicks File on the main window's menu bar as a person does, once the
// main window is raised over the windows that do not stay on top: true
// when the main window's File menu opens (a window that stays on top over
// the bar would take the click). The menu is closed again.
bool OnTopFileMenuOpensOnAClick(TFormMain& main) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                  QString::number(main.internalWinId())});
    SettleUntil(10000, [&main] { return main.isActiveWindow(); });
    QAction* file = main.MenuItem(QStringLiteral("I_File"));
    const QPoint at = main.menuBar()->mapToGlobal(main.menuBar()->actionGeometry(file).center());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                                  QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    const bool opened = SettleUntil(20000, [file] { return file->menu()->isVisible(); });
    file->menu()->hide();
    return opened;
}

}  // namespace

// Runs only on the displays that the test below starts.
SESSION_TEST(WindowsOnTopSession, BoxesAboveThemAndMenuBarsUncovered) {
    MainCatalogue m;
    PagedDocument document(m);
    document.disk.write(QStringLiteral("doc1/p001.txt"), "Text of the first page\r\n");
    QFile::copy(document.disk.file(QStringLiteral("doc1/p001.jpg")), document.disk.file(QStringLiteral("doc1/p002.jpg")));
    document.disk.write(QStringLiteral("doc1/p002.txt"), "Text of the second page\r\n");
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
    // Placed where it opens, it is not placed again when the main window moves.
    MainHooks::FreeReference();

    // Stored places: the image window in the screen's corner and the main
    // window a little lower, its menu bar across the line where the panel on
    // the image window's corner ends and the page text below the panel
    // begins: both would stand on the bar.
    const int panelEnd = 1 + FormImPanel->height();
    const int barBelowFrame = bar.top() - m.form.frameGeometry().top();
    const QPoint mainAt(0, panelEnd - barBelowFrame - bar.height() / 2);
    PlaceWindowFrame(&m.form, FrameWithin(QRect(mainAt, m.form.frameGeometry().size()), area));
    SettleHolding(30000, [&] { return m.form.frameGeometry().topLeft() == mainAt; });
    const QRect storedBar(m.form.menuBar()->mapToGlobal(QPoint(0, 0)), m.form.menuBar()->size());
    PlaceWindowFrame(FormImages, QRect(0, 0, 632, 453));

    // Bitmap view: the first page's text shows, staying on top, and then
    // the box on the directory.
    bool textShown = false;
    EXPECT_EQ(PlaceOfTheBoxOf([&] { m.form.MenuItem(QStringLiteral("I_BView"))->trigger(); }, QStringLiteral("view.png"),
                              [&] { textShown = FormTextView && FormTextView->isVisible(); }),
              QStringLiteral("above"));
    EXPECT_TRUE(textShown) << "the page text window did not show";
    ASSERT_TRUE(FormTextView && FormImPanel);
    int key = Qt::Key_X;
    FormImages->FormKeyDown(key, Qt::NoModifier);
    // The next page's text: the window shown already is placed again.
    FormImPanel->BtnNextClick(FormImPanel->BtnNext);
    ASSERT_EQ(FormTextView->windowTitle(), QStringLiteral("Text [p002.txt]"));
    QRect textFrame, panelFrame;
    SettleHolding(30000, [&] {
        const bool steady = FormImPanel->isVisible() && FormTextView->frameGeometry() != FormTextView->geometry() &&
                            FormTextView->frameGeometry() == textFrame && FormImPanel->frameGeometry() == panelFrame;
        textFrame = FormTextView->frameGeometry();
        panelFrame = FormImPanel->frameGeometry();
        return steady;
    });
    for (const QWidget* w : {static_cast<QWidget*>(FormImPanel), static_cast<QWidget*>(FormTextView.data())}) {
        EXPECT_FALSE(w->frameGeometry().intersects(storedBar))
            << w->objectName().toStdString() << " " << OnTopRect(w->frameGeometry()).toStdString() << " over the menu bar "
            << OnTopRect(storedBar).toStdString();
        EXPECT_TRUE(area.contains(w->frameGeometry())) << w->objectName().toStdString();
    }
    EXPECT_TRUE(OnTopFileMenuOpensOnAClick(m.form)) << "a click on File did not open the main window's menu";

    // "Text file edit" at a stored place on the main window's menu bar, with
    // an open statement, run by Ctrl+R.
    MainHooks::WindowPlace editorPlace;
    editorPlace.left = 0;
    editorPlace.top = storedBar.top();
    MainHooks::EditTextFile(QStringLiteral("Q:\\notes.txt"), QStringLiteral("Q:\\"), editorPlace, m.form.IniList);
    ASSERT_NE(KW_search, nullptr);
    KW_search->activateWindow();
    SettleFrames({KW_search});
    EXPECT_FALSE(KW_search->frameGeometry().intersects(storedBar))
        << "the editor " << OnTopRect(KW_search->frameGeometry()).toStdString() << " over the menu bar "
        << OnTopRect(storedBar).toStdString();
    EXPECT_TRUE(OnTopFileMenuOpensOnAClick(m.form)) << "a click on File did not open the main window's menu";
    QTextCursor at = KW_search->RichEdit->textCursor();
    at.setPosition(2);
    KW_search->RichEdit->setTextCursor(at);
    EXPECT_EQ(PlaceOfTheBoxOf([] { KW_search->I_Run->trigger(); }, QStringLiteral("editor.png")),
              QStringLiteral("above"));

    delete KW_search;
    MainHooks::FreeReference();
}

// Each screen in a test of its own: a loaded machine takes minutes for each.
void WindowsOnTopOnAScreen(const QSize screen) {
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

TEST(WindowsOnTop, UnderAWindowManagerAt1024x768) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    WindowsOnTopOnAScreen(QSize(1024, 768));
}

TEST(WindowsOnTop, UnderAWindowManagerAt1600x1000) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    WindowsOnTopOnAScreen(QSize(1600, 1000));
}
