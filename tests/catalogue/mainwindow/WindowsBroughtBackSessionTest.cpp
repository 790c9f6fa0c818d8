// Windows of one instance that a menu brings back, under a window manager
// with no panel to restore them from: each, minimised and chosen again
// from its menu, is shown, no longer minimised, and active, as the window
// manager has it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProcess>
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

QString BroughtBackXprop(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xprop"), arguments);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The window as the window manager has it.
QString StateOf(const QWidget* w) {
    if (!w) return QStringLiteral("gone");
    if (!w->isVisible() || !w->internalWinId()) return QStringLiteral("hidden");
    const QString id = QString::number(w->internalWinId());
    if (BroughtBackXprop({QStringLiteral("-id"), id, QStringLiteral("WM_STATE")}).contains(QLatin1String("Iconic")))
        return QStringLiteral("minimised");
    bool ok = false;
    const WId active = BroughtBackXprop({QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
                           .section(u'#', 1)
                           .trimmed()
                           .section(u',', 0, 0)
                           .toULongLong(&ok, 16);
    return ok && active == w->internalWinId() ? QStringLiteral("shown and active") : QStringLiteral("not active");
}

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(WindowsBroughtBackSession, EachComesBackRestoredAndActive) {
    MainCatalogue m;
    PagedDocument document(m, QStringLiteral("Q:\\doc1\\notes.txt"));
    document.disk.write(QStringLiteral("doc1/notes.txt"), "Notes on the document\r\n");
    for (const char* value : {"KWsearchTop", "KWsearchLeft"}) m.form.SetIniValue(QLatin1String(value), QStringLiteral("80"));
    m.form.SetIniValue(QStringLiteral("KWsearchHeight"), QStringLiteral("400"));
    m.form.SetIniValue(QStringLiteral("KWsearchWidth"), QStringLiteral("600"));
    m.form.show();
    m.form.activateWindow();
    Settle(1000);

    const auto menu = [&m](const char* item) {
        return [&m, item] { m.form.MenuItem(QLatin1String(item))->trigger(); };
    };
    struct Window {
        const char* name;
        std::function<void()> choose;
        std::function<QWidget*()> window;
    };
    const Window windows[] = {
        {"SQL console", menu("I_SQLcommand"), [] { return FormSQLcommand.data(); }},
        {"Browse", menu("I_BrowseShow"), [] { return FormBrowse.data(); }},
        {"HTML download", menu("I_HTMLdownload"), [] { return FormHTMLdownload.data(); }},
        {"map of characters", menu("I_CharMap"), [] { return FormCharMap.data(); }},
        {"RIS tags", menu("I_RISTag"), [] { return FormRISMain.data(); }},
        {"Reference", menu("I_RefView"), [] { return FormReference.data(); }},
        {"Text file edit", menu("I_FileView"), [] { return static_cast<QWidget*>(KW_search); }},
        {"image window",
         [&] {
             m.guard.Message(Prompt::IdOK);  // the box on the directory
             menu("I_BView")();
         },
         [] { return FormImages.data(); }},
        {"FTP session", [] { FormImPanel->OpenFTP1->trigger(); }, [] { return FormOpenFTP.data(); }},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        w.choose();
        QWidget* window = w.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(SettleUntil(8000, [&] { return StateOf(window) != QLatin1String("hidden"); }));
        Settle(300);
        window->showMinimized();
        ASSERT_TRUE(SettleUntil(8000, [&] { return StateOf(window) == QLatin1String("minimised"); }))
            << StateOf(window).toStdString();
        w.choose();
        SettleUntil(8000, [&] { return StateOf(window) == QLatin1String("shown and active") && !window->isMinimized(); });
        EXPECT_EQ(StateOf(window), QStringLiteral("shown and active"));
        EXPECT_FALSE(window->isMinimized());
        EXPECT_EQ(m.guard.Pending(), 0);
    }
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
