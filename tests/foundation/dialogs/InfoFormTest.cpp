// The program information window: its memo and labels, the start-up notice,
// the memo toggle and the links.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "QtPrinters.h"
#include "AppDirs.h"
#include "DialogAnswers.h"
#include "FInfo.h"
#include "Shell.h"
#include "UCommon.h"

namespace {

// Tests TFormInfo. SetInfo fills the memo with "name=value" lines from the program's version data
// and fills the labels from its four arguments, or from defaults when they are empty. SetInfoValue
// and InfoValue change and read those lines. ShowFor runs the window modally or shows it on a
// timer, depending on the time given or InfoAutoCloseTime, and BtnMore toggles the memo. The app
// data button and the two link labels call Shell, whose calls ShellCalls captures while it lives;
// labelText reads a named label's text.
QString labelText(QWidget* w, const char* name) { return w->findChild<QLabel*>(QLatin1String(name))->text(); }

// While alive, every Shell call is appended to calls and reported as done. The destructor removes
// the recorder, so it must not outlive the test.
struct ShellCalls {
    QList<Shell::Call> calls;
    ShellCalls() {
        Shell::SetRecorder([this](const Shell::Call& c) {
            calls << c;
            return true;
        });
    }
    ~ShellCalls() { Shell::SetRecorder({}); }
};

}  // namespace

TEST(InfoForm, SetInfoFillsMemoAndLabelsFromTheVersion) {
    TFormInfo info;
    // BtnMore stays hidden until SetInfo. isVisibleTo judges this on a form that was never shown.
    EXPECT_FALSE(info.findChild<QPushButton*>(QStringLiteral("BtnMore"))->isVisibleTo(&info));
    info.SetInfo({}, {}, {}, {});
    const QStringList names = [&] {
        QStringList n;
        // Keeps only the name, the part before the first '=', of each memo line.
        for (const QString& l : info.InfoLines()) n << l.section(u'=', 0, 0);
        return n;
    }();
    EXPECT_EQ(names, QStringList({"CompanyName", "FileDescription", "FileVersion", "InternalName", "OriginalFileName",
                                  "ProductName", "ProductVersion", "Application path", "SID"}));
    EXPECT_EQ(info.InfoValue(QStringLiteral("SID")), GetCurrentUserSid());
    EXPECT_TRUE(info.InfoValue(QStringLiteral("Application path")).endsWith(u'\\'));
    EXPECT_EQ(labelText(&info, "LblTitle"), QStringLiteral("Program Lumivardex"));
    EXPECT_EQ(labelText(&info, "LblComment"), QStringLiteral("Text and bitmap database"));
    EXPECT_EQ(labelText(&info, "LblVersion"), QStringLiteral("Version 1.1.2023.2"));
    EXPECT_TRUE(labelText(&info, "LblCopyright").endsWith(QStringLiteral("()")));
    EXPECT_EQ(info.ShortVersion(), QStringLiteral("1.1.0.0"));
    EXPECT_TRUE(info.findChild<QPushButton*>(QStringLiteral("BtnMore"))->isVisibleTo(&info));

    info.SetInfo(QStringLiteral("Viewer"), QStringLiteral("About"), QStringLiteral("2"), QStringLiteral("2023"));
    EXPECT_EQ(labelText(&info, "LblTitle"), QStringLiteral("Viewer"));
    EXPECT_EQ(labelText(&info, "LblComment"), QStringLiteral("About"));
    // A given version is put before the full version number.
    EXPECT_EQ(labelText(&info, "LblVersion"), QStringLiteral("Version 2 1.1.2023.2"));
    EXPECT_TRUE(labelText(&info, "LblCopyright").endsWith(QStringLiteral("(2023)")));
    EXPECT_EQ(labelText(&info, "LabelUser"), QString());
}

TEST(InfoForm, SetInfoValueReplacesOrAdds) {
    TFormInfo info;
    info.SetInfo({}, {}, {}, {});
    const auto before = info.InfoLines().size();
    info.SetInfoValue(QStringLiteral("AppDataDirectory"), QStringLiteral("C:\\a\\"));
    // Names match regardless of case. The second call replaces the first line and keeps its
    // spelling, so only one line is added. The value may hold '=', and InfoValue returns
    // everything after the first one.
    info.SetInfoValue(QStringLiteral("appdatadirectory"), QStringLiteral("C:\\b=c\\"));
    EXPECT_EQ(info.InfoLines().size(), before + 1);
    EXPECT_EQ(info.InfoLines().last(), QStringLiteral("AppDataDirectory=C:\\b=c\\"));
    EXPECT_EQ(info.InfoValue(QStringLiteral("AppDataDirectory")), QStringLiteral("C:\\b=c\\"));
}

TEST(InfoForm, NoticeBelowOneSecondIsModal) {
    TFormInfo info;
    info.SetInfo({}, {}, {}, {});
    // Stored time 0 and time 0: ShowFor runs the window modally and returns false. The script's
    // BtnOK click leaves it Accepted.
    InfoAutoCloseTime = 0;
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("BtnOK"));
    EXPECT_FALSE(info.ShowFor(0));
    ASSERT_EQ(sp.Records().size(), 1);
    EXPECT_EQ(sp.Records()[0].text, QStringLiteral("FormInfo"));
    EXPECT_EQ(info.result(), QDialog::Accepted);
}

TEST(InfoForm, NoticeClosesItselfAfterTheAutoCloseTime) {
    TFormInfo info;
    info.SetInfo({}, {}, {}, {});
    // A stored 1 second becomes a 1000 ms timer. ShowFor shows the window without blocking,
    // returns true, and the timer hides it and stops.
    InfoAutoCloseTime = 1;
    EXPECT_TRUE(info.ShowFor(0));
    auto* timer = info.findChild<QTimer*>(QStringLiteral("Timer1"));
    EXPECT_TRUE(info.isVisible());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !info.isVisible(); }, 5000));
    EXPECT_FALSE(timer->isActive());

    // An explicit time wins over the stored one; OK stops the timer.
    EXPECT_TRUE(info.ShowFor(30));
    // 30 seconds become 30000 ms.
    EXPECT_EQ(timer->interval(), 30000);
    info.findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    EXPECT_FALSE(info.isVisible());
    EXPECT_FALSE(timer->isActive());
}

TEST(InfoForm, MoreShowsTheMemoWithTheCommonPath) {
    TFormInfo info;
    info.SetInfo({}, {}, {}, {});
    // Set before the memo is opened. The More click then adds CommonQRXPath, grows the form and
    // flips the button text.
    CommonPath = QStringLiteral("C:\\Prog\\CommonFilesQRX\\");
    info.show();
    auto* more = info.findChild<QPushButton*>(QStringLiteral("BtnMore"));
    auto* memo = info.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_FALSE(memo->isVisible());
    const int small = info.height();
    more->click();
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(more->text(), QStringLiteral("<< Info"));
    EXPECT_EQ(info.InfoValue(QStringLiteral("CommonQRXPath")), CommonPath);
    EXPECT_GT(info.height(), small);
    more->click();
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(more->text(), QStringLiteral("More Info >>"));
}

TEST(InfoForm, AppDataButtonAndLinksGoThroughTheShell) {
    TFormInfo info;
    info.SetInfo({}, {}, {}, {});
    ShellCalls shell;
    auto* appData = info.findChild<QPushButton*>(QStringLiteral("BtnAppDataDir"));
    info.show();
    // With no AppDataDirectory value the button stays hidden. The value is set while the form is
    // hidden, and the button appears at the next show.
    EXPECT_FALSE(appData->isVisible());
    info.hide();
    info.SetInfoValue(QStringLiteral("AppDataDirectory"), QStringLiteral("Z:\\data\\Lumivardex\\"));
    info.show();
    ASSERT_TRUE(appData->isVisible());
    appData->click();
    QTest::mouseClick(info.findChild<QLabel*>(QStringLiteral("LblAddress")), Qt::LeftButton);
    QTest::mouseClick(info.findChild<QLabel*>(QStringLiteral("LabelWeb")), Qt::LeftButton);
    // Three calls in order: the app data directory, a mailto with a subject, and the web address.
    ASSERT_EQ(shell.calls.size(), 3);
    EXPECT_EQ(shell.calls[0].target, QStringLiteral("Z:\\data\\Lumivardex\\"));
    EXPECT_EQ(shell.calls[1].target, QStringLiteral("mailto:") + QLatin1String(MakerMailAddress) +
                                         QStringLiteral("?Subject=Program Lumivardex: User request"));
    EXPECT_EQ(shell.calls[2].target, QLatin1String(MakerWebAddress));
}

TEST(InfoForm, LongTitleShrinksDownToEightPoints) {
    TFormInfo info;
    info.SetInfo(QStringLiteral("Short"), {}, {}, {});
    auto* title = info.findChild<QLabel*>(QStringLiteral("LblTitle"));
    const int designed = title->font().pointSize();
    info.show();
    EXPECT_EQ(title->font().pointSize(), designed);
    info.hide();
    // A 200-character title shrinks the label font at show time to 8 points. A short title keeps
    // the size it was designed with.
    info.SetInfo(QString(200, u'W'), {}, {}, {});
    info.show();
    EXPECT_EQ(title->font().pointSize(), 8);
}
