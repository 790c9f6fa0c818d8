// Windows of one instance, under a window manager with no panel to restore
// them from, used as a person uses them: chosen by clicks on the real menus
// and minimised by the window manager. A window minimised goes alone (the
// main window and the Reference window stay, with their menus) and its
// menu brings it back, shown, active and above the main window; a modal
// window does not stay minimised, since nothing else takes input while it
// waits. The window manager's state and stacking order judge.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "FBrowse.h"
#include "FCharMap.h"
#include "FHTMLdownload.h"
#include "FImPanel.h"
#include "FOpenFTP.h"
#include "FRISMain.h"
#include "FReference.h"
#include "FSQLcommand.h"
#include "MainWindowFixture.h"
#include "PagedDocument.h"
#include "XSession.h"
#include "kwsearch_v2.h"

namespace {

QString BroughtBackRun(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString Xprop(const QStringList& arguments) { return BroughtBackRun(QStringLiteral("xprop"), arguments); }

bool MinimisedById(WId id) {
    const QString state = Xprop({QStringLiteral("-id"), QString::number(id), QStringLiteral("WM_STATE"),
                                 QStringLiteral("_NET_WM_STATE")});
    return state.contains(QLatin1String("Iconic")) || state.contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

// The window as the window manager has it.
QString StateOf(const QWidget* w) {
    if (!w) return QStringLiteral("gone");
    if (!w->isVisible() || !w->internalWinId()) return QStringLiteral("hidden");
    if (MinimisedById(w->internalWinId())) return QStringLiteral("minimised");
    bool ok = false;
    const WId active = Xprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
                           .section(u'#', 1)
                           .trimmed()
                           .section(u',', 0, 0)
                           .toULongLong(&ok, 16);
    return ok && active == w->internalWinId() ? QStringLiteral("shown and active") : QStringLiteral("not active");
}

// Whether the window manager stacks upper above lower.
bool StackedAbove(const QWidget* upper, const QWidget* lower) {
    const QList<WId> stack = XSession::StackingOrder();
    const qsizetype u = stack.indexOf(upper->internalWinId()), l = stack.indexOf(lower->internalWinId());
    return u >= 0 && l >= 0 && u > l;
}

void ClickAt(const QPoint& global) {
    BroughtBackRun(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                                               QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void Key(const QString& key) { BroughtBackRun(QStringLiteral("xdotool"), {QStringLiteral("key"), key}); }

// The menu that holds an action, and the chain of menu titles above it:
// from the menu bar's title down to the item itself.
QMenu* MenuHolding(const QAction* action) {
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) return menu;
    return nullptr;
}

// Steps run one after another from timers of the event loop, each until
// it is done or its time is up, so that they go on while a modal window
// holds the loop. The first step whose time runs out ends the run and is
// named, with what the window manager had then.
class Steps : public QObject {
public:
    using Step = std::function<bool()>;
    void Add(const QString& name, Step step, int timeoutMs = 30000) { steps_.append({name, std::move(step), timeoutMs}); }
    // Clicks the real menus down to the item: the main window is raised
    // first, as a click on a visible part of it does.
    void Choose(const QString& name, QMainWindow* main, QAction* item) {
        QList<QAction*> path{item};
        for (QMenu* menu = MenuHolding(item); menu && !main->menuBar()->actions().contains(path.first());
             menu = MenuHolding(path.first()))
            path.prepend(menu->menuAction());
        Add(name + QStringLiteral(": the main window raised"), [main] {
            BroughtBackRun(QStringLiteral("xdotool"),
                           {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->internalWinId())});
            return StateOf(main) == QLatin1String("shown and active");
        });
        Add(name + QStringLiteral(": ") + path.first()->text(), [main, title = path.first()] {
            QMenuBar* bar = main->menuBar();
            ClickAt(bar->mapToGlobal(bar->actionGeometry(title).center()));
            return true;
        });
        for (int i = 1; i < path.size(); ++i)
            Add(name + QStringLiteral(": ") + path[i]->text(), [menu = MenuHolding(path[i]), action = path[i]] {
                if (!menu->isVisible()) return false;
                ClickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
                return true;
            });
    }
    void Run() {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(100);
        since_.start();
    }
    bool Finished() const { return next_ >= steps_.size() || !failed_.isEmpty(); }
    QString Failed() const { return failed_; }

private:
    struct Entry {
        QString name;
        Step step;
        int timeoutMs;
    };
    void Tick() {
        if (Finished() || busy_) return;
        // A step may open a modal window whose loop runs the timer again.
        busy_ = true;
        const bool done = steps_[next_].step();
        busy_ = false;
        if (done) {
            ++next_;
            since_.start();
        } else if (since_.elapsed() > steps_[next_].timeoutMs) {
            failed_ = steps_[next_].name;
            // Whatever still waits for an answer is closed, so that the
            // loops it holds end and the test can say what went wrong.
            QStringList shown;
            for (const QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->windowTitle().isEmpty()) shown << w->windowTitle();
            failed_ += QStringLiteral(" (windows: %1)").arg(shown.join(QStringLiteral(", ")));
            while (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                else modal->close();
                if (QApplication::activeModalWidget() == modal) break;
            }
        }
        if (Finished()) timer_.stop();
    }
    QList<Entry> steps_;
    qsizetype next_ = 0;
    QString failed_;
    bool busy_ = false;
    QTimer timer_;
    QElapsedTimer since_;
};

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(WindowsBroughtBackSession, EachGoesAloneAndComesBackFromItsMenu) {
    MainCatalogue m;
    PagedDocument document(m, QStringLiteral("Q:\\doc1\\notes.txt"));
    document.disk.write(QStringLiteral("doc1/notes.txt"), "Notes on the document\r\n");
    // A title for the keyword search to search.
    m.Insert(QStringLiteral("UPDATE t03_files SET Title_03 = 'Harbour at half past ten'"));
    m.Reload();
    for (const char* value : {"KWsearchTop", "KWsearchLeft"}) m.form.SetIniValue(QLatin1String(value), QStringLiteral("80"));
    m.form.SetIniValue(QStringLiteral("KWsearchHeight"), QStringLiteral("400"));
    m.form.SetIniValue(QStringLiteral("KWsearchWidth"), QStringLiteral("600"));
    // The boxes are answered by keys, as a person answers them.
    Prompt::SetResponder(nullptr);
    m.form.show();
    m.form.activateWindow();
    SettleFrames({&m.form});

    QMainWindow* main = &m.form;
    const auto item = [&m](const char* name) { return m.form.MenuItem(QLatin1String(name)); };
    const auto minimise = [](QWidget* w) {
        BroughtBackRun(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(w->internalWinId())});
    };
    Steps steps;
    // Neither the main window nor Reference goes with another window.
    const auto othersStay = [main](const QWidget* minimised) {
        if (MinimisedById(main->internalWinId())) return false;
        return !FormReference || FormReference == minimised || !FormReference->isVisible() ||
               !MinimisedById(FormReference->internalWinId());
    };

    struct Window {
        const char* name;
        std::function<void()> choose;
        std::function<QWidget*()> window;
    };
    const auto menu = [&](const char* name, const char* action) {
        return [&steps, main, &item, name, action] { steps.Choose(QLatin1String(name), main, item(action)); };
    };
    const Window windows[] = {
        {"Reference", menu("Reference", "I_RefView"), [] { return FormReference.data(); }},
        {"RIS tags", menu("RIS tags", "I_RISTag"), [] { return FormRISMain.data(); }},
        {"SQL console", menu("SQL console", "I_SQLcommand"), [] { return FormSQLcommand.data(); }},
        {"Browse", menu("Browse", "I_BrowseShow"), [] { return FormBrowse.data(); }},
        {"HTML download", menu("HTML download", "I_HTMLdownload"), [] { return FormHTMLdownload.data(); }},
        {"map of characters", menu("map of characters", "I_CharMap"), [] { return FormCharMap.data(); }},
        {"Text file edit", menu("Text file edit", "I_FileView"), [] { return static_cast<QWidget*>(KW_search); }},
        {"image window",
         [&] {
             menu("image window", "I_BView")();
             // The box on the directory, answered once it has the keys.
             steps.Add(QStringLiteral("image window: the box on the directory"),
                       [] { return QApplication::activeModalWidget() != nullptr; });
             steps.Add(QStringLiteral("image window: the box answered"), [pressed = QElapsedTimer()]() mutable {
                 QWidget* box = QApplication::activeModalWidget();
                 if (!box) return true;
                 // Once, and again only when it was not taken.
                 if (QApplication::activeWindow() == box && (!pressed.isValid() || pressed.elapsed() > 3000)) {
                     Key(QStringLiteral("Return"));
                     pressed.start();
                 }
                 return false;
             });
         },
         [] { return FormImages.data(); }},
        {"FTP session",
         [&] {
             // Any key on the image window brings its panel, whose
             // Activity menu holds the session.
             steps.Add(QStringLiteral("FTP session: the image window raised"), [] {
                 BroughtBackRun(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                            QString::number(FormImages->internalWinId())});
                 return StateOf(FormImages.data()) == QLatin1String("shown and active");
             });
             steps.Add(QStringLiteral("FTP session: the panel"), [] {
                 if (FormImPanel->isVisible()) return true;
                 Key(QStringLiteral("x"));
                 return false;
             });
             steps.Add(QStringLiteral("FTP session: Activity"), [] {
                 ClickAt(FormImPanel->ShowMenu->mapToGlobal(FormImPanel->ShowMenu->rect().center()));
                 return true;
             });
             steps.Add(QStringLiteral("FTP session: Open FTP"), [] {
                 QMenu* menu = FormImPanel->PopupActivity;
                 if (!menu->isVisible()) return false;
                 ClickAt(menu->mapToGlobal(menu->actionGeometry(FormImPanel->OpenFTP1).center()));
                 return true;
             });
         },
         [] { return FormOpenFTP.data(); }},
    };
    for (const Window& w : windows) {
        const QString name = QLatin1String(w.name);
        w.choose();
        steps.Add(name + QStringLiteral(" shown"), [&w] { return StateOf(w.window()) == QLatin1String("shown and active"); });
        steps.Add(name + QStringLiteral(" minimised by the window manager"), [&w, minimise] {
            minimise(w.window());
            return true;
        });
        steps.Add(name + QStringLiteral(" minimised alone"),
                  [&w, othersStay] { return StateOf(w.window()) == QLatin1String("minimised") && othersStay(w.window()); });
        w.choose();
        steps.Add(name + QStringLiteral(" back from its menu, above the main window"), [&w, main, othersStay] {
            QWidget* window = w.window();
            return StateOf(window) == QLatin1String("shown and active") && !window->isMinimized() && othersStay(window) &&
                   (window == main || StackedAbove(window, main));
        });
    }
    // The keyword search waits for its answer: minimised, it is back at
    // once, and it takes the keys (Esc closes it); the main window's menu
    // answers again after it.
    steps.Add(QStringLiteral("the text editor closed"), [] {
        if (KW_search) KW_search->close();
        return !KWSearchActive;
    });
    steps.Choose(QStringLiteral("Keyword search"), main, item("I_kwSearchInternal"));
    // The words the search found for review come first: the review is left
    // by Esc, as a person who reviews nothing leaves it.
    steps.Add(QStringLiteral("Keyword search shown"), [pressed = QElapsedTimer()]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != KW_search && QApplication::activeWindow() == modal &&
            (!pressed.isValid() || pressed.elapsed() > 3000)) {
            Key(QStringLiteral("Escape"));
            pressed.start();
        }
        return KW_search && modal == KW_search && StateOf(KW_search) == QLatin1String("shown and active");
    });
    steps.Add(QStringLiteral("Keyword search minimised by the window manager"), [minimise] {
        minimise(KW_search);
        return true;
    });
    steps.Add(QStringLiteral("Keyword search back by itself, above the main window"), [main, othersStay] {
        return KW_search && StateOf(KW_search) == QLatin1String("shown and active") && othersStay(KW_search) &&
               StackedAbove(KW_search, main);
    });
    steps.Add(QStringLiteral("Keyword search closed by Esc"), [] {
        if (!KWSearchActive) return true;
        Key(QStringLiteral("Escape"));
        return false;
    });
    steps.Choose(QStringLiteral("after the keyword search"), main, item("I_RISTag"));
    steps.Add(QStringLiteral("RIS tags chosen after the keyword search"),
              [] { return StateOf(FormRISMain.data()) == QLatin1String("shown and active"); });

    steps.Run();
    SettleUntil(200000, [&] { return steps.Finished(); });
    EXPECT_TRUE(steps.Finished()) << "the steps did not end";
    EXPECT_TRUE(steps.Failed().isEmpty())
        << "did not happen: " << steps.Failed().toStdString() << "; main window " << StateOf(main).toStdString()
        << ", RIS tags " << StateOf(FormRISMain.data()).toStdString() << ", Reference "
        << StateOf(FormReference.data()).toStdString() << ", keyword search "
        << StateOf(static_cast<QWidget*>(KW_search)).toStdString();

    // One by one: a window made while another was active may be its child.
    delete FormOpenFTP.data();
    delete KW_search;
    MainHooks::FreeReference();
    delete FormSQLcommand.data();
    delete FormBrowse.data();
    delete FormHTMLdownload.data();
    delete FormCharMap.data();
    delete FormRISMain.data();
}

TEST(WindowsBroughtBack, UnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("WindowsBroughtBackSession.*"), &out)) << out.toStdString();
}
