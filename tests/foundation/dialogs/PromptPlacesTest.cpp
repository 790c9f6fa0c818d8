// Where prompts open on a real X display under a window manager: over the
// window that asked (over its dialog while one is open), also when the
// window's own dialog or picker has closed a moment before and another
// window of the program stays on top elsewhere, and in the
// middle of the screen while no window of the program is shown yet (the
// first start's choice of the application data directory).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <functional>

#include "FSelectCase.h"
#include "Prompt.h"
#include "TestSupport.h"
#include "XSession.h"

namespace {

constexpr const char* kShotVariable = "LV_PROMPT_PLACES_SHOT";
constexpr const char* kShotName = "prompt-over-asker-1600x1000.png";

// A window's frame as the X server has it: Qt now and then learns a
// frame's margins late, or not at all.
QRect XFrame(const QWidget* w) {
    if (!w->isVisible()) return {};
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(args.first(), args.mid(1));
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    };
    const QString id = QString::number(w->winId());
    const QString info = run({QStringLiteral("xwininfo"), QStringLiteral("-id"), id});
    const QString extents = run({QStringLiteral("xprop"), QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    auto number = [&info](const char* label) {
        const qsizetype at = info.indexOf(QLatin1String(label));
        return at < 0 ? -1 : info.mid(at + qstrlen(label)).section(u'\n', 0, 0).trimmed().toInt();
    };
    const QStringList m = extents.section(u'=', 1).split(u',');
    if (m.size() != 4) return {};
    const QRect client(number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                       number("Height:"));
    return client.marginsAdded(QMargins(m[0].toInt(), m[2].toInt(), m[1].toInt(), m[3].toInt()));
}

QString PlaceText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// The prompt's frame is centred over the frame of over, give or take the
// odd pixel of halving.
bool CentredOver(const QRect& prompt, const QRect& over) {
    return (prompt.center() - over.center()).manhattanLength() <= 3;
}

// Watches for the next prompt to be shown, notes its frame once the window
// manager has framed it and it stands still centred over the frame of
// over (a busy window manager carries out the prompt's centring some time
// after it framed the prompt elsewhere), or, when it does not come there,
// where it stands after 20 seconds; and closes it.
class PromptWatch : public QObject {
public:
    // shot: a file that keeps a picture of the screen with the prompt on it.
    PromptWatch(const QList<QWidget*>& known, const std::function<QRect()>& over, const QString& shot = QString())
        : known_(known), over_(over), shot_(shot) {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    QRect Frame() const { return frame_; }
    QRect Over() const { return overFrame_; }

private:
    void Poll() {
        QWidget* prompt = QApplication::activeModalWidget();
        // The pickers and dialogs that come before the prompt are left to
        // those who close them.
        if (!prompt || known_.contains(prompt) || qobject_cast<QFileDialog*>(prompt)) return;
        const QRect now = XFrame(prompt);
        if (now.isNull()) return;
        if (!seen_.isValid()) {
            seen_.start();
            overFrame_ = over_();
        }
        steady_ = now == last_ ? steady_ + 1 : 0;
        last_ = now;
        if (steady_ < 4 || (!CentredOver(now, overFrame_) && seen_.elapsed() < 20000)) return;
        frame_ = now;
        timer_.stop();
        if (!shot_.isEmpty()) {
            EXPECT_TRUE(prompt->screen()->grabWindow(0).save(shot_, "PNG"));
        }
        static_cast<QDialog*>(prompt)->reject();
    }
    QList<QWidget*> known_;
    std::function<QRect()> over_;
    QString shot_;
    QTimer timer_;
    QElapsedTimer seen_;
    QRect last_, frame_, overFrame_;
    int steady_ = 0;
};

// Asks, and expects the prompt that comes centred over the frame of over.
void ExpectAskedOver(const QList<QWidget*>& known, const std::function<QRect()>& over, const char* what,
                     const std::function<void()>& ask, const QString& shot = QString()) {
    PromptWatch watch(known, over, shot);
    ask();
    const QRect prompt = watch.Frame();
    EXPECT_FALSE(prompt.isNull()) << what << ": no prompt came";
    EXPECT_TRUE(CentredOver(prompt, watch.Over()))
        << what << ": " << PlaceText(prompt).toStdString() << " over " << PlaceText(watch.Over()).toStdString();
}

// A dialog of the window that closes itself, as a user's OK closes it.
void RunAndClose(QDialog* dialog) {
    QTimer::singleShot(600, dialog, [dialog] { dialog->accept(); });
    Prompt::RunModal(dialog);
}

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(PromptPlacesSession, PromptsOpenOverTheWindowThatAsked) {
    Prompt::SetResponder(nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // The first start: the information window that the choice belongs to
    // has not been shown yet, nor has any other.
    {
        QWidget info;
        info.setWindowTitle(QStringLiteral("Information"));
        info.resize(300, 200);
        ExpectAskedOver({}, [&] { return area; }, "the first start's choice", [&] {
            SelectCase(&info, QStringLiteral("Application data directory"), QStringLiteral("/nowhere/Lumivardex/"),
                       QStringLiteral("\"Create\",\"Select\",\"Application terminate\""), 0);
        });
        delete FormSelectCase.data();
    }

    // A window of ours that stays on top, in the lower right corner, as the
    // Reference window may stand: prompts of the main window do not go there.
    QWidget reference(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    reference.setWindowTitle(QStringLiteral("Reference"));
    reference.setGeometry(area.width() - 420, area.height() - 240, 400, 200);
    reference.show();
    QWidget main;
    main.setWindowTitle(QStringLiteral("Main"));
    main.setGeometry(80, 90, 640, 460);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(SettleFrames({&main, &reference}));
    ASSERT_FALSE(XFrame(&main).isNull());
    const QList<QWidget*> known{&main, &reference};
    const auto overMain = [&main] { return XFrame(&main); };

    ExpectAskedOver(known, overMain, "a message box of the window",
                    [] { Prompt::MessageBox(QStringLiteral("No file is opened")); });
    ExpectAskedOver(known, overMain, "an input box of the window", [] {
        Prompt::InputBox(QStringLiteral("Name"), QStringLiteral("new name"), QStringLiteral("a"));
    });
    ExpectAskedOver(known, overMain, "a dialog made without a parent", [] {
        QDialog own;
        own.setWindowTitle(QStringLiteral("Raster type"));
        own.resize(260, 140);
        Prompt::RunModal(&own);
    });

    // The answer to the window's own dialog, or to its file picker, comes
    // before the window manager has given the window the keyboard back.
    {
        QDialog dialog(&main);
        dialog.setWindowTitle(QStringLiteral("Import"));
        dialog.resize(300, 160);
        ExpectAskedOver({&main, &reference, &dialog}, overMain, "a message box after the window's dialog closed", [&] {
            RunAndClose(&dialog);
            Prompt::MessageBox(QStringLiteral("3 files imported"));
        });
    }
    ExpectAskedOver(
        known, overMain, "a message box after a file picker closed",
        [&] {
            QTimer::singleShot(800, [] {
                if (QWidget* picker = QApplication::activeModalWidget()) static_cast<QDialog*>(picker)->reject();
            });
            Prompt::FileRequest request;
            request.caption = QStringLiteral("Open a file list");
            QStringList names;
            Prompt::OpenFiles(request, names);
            Prompt::MessageBox(QStringLiteral("Nothing was imported"));
        },
        qEnvironmentVariable(kShotVariable));

    // While the window's dialog is open, its prompts open over the dialog.
    QDialog builder(&main);
    builder.setWindowTitle(QStringLiteral("Selection builder"));
    builder.setGeometry(area.width() - 560, area.height() - 420, 420, 300);
    builder.setModal(true);
    builder.show();
    ASSERT_TRUE(SettleFrames({&builder}));
    ASSERT_FALSE(XFrame(&builder).isNull());
    ExpectAskedOver({&main, &reference, &builder}, [&builder] { return XFrame(&builder); },
                    "a message box of the window's dialog", [] { Prompt::MessageBox(QStringLiteral("Syntax error")); });
}

TEST(PromptPlaces, CentredOverTheAskerUnderAWindowManager) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true, QSize(1600, 1000));
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    TestDir dir;
    const QString shot = dir.file(QLatin1String(kShotName));
    qputenv(kShotVariable, shot.toLocal8Bit());
    QString out;
    const bool passed = x.RunTests(QStringLiteral("PromptPlacesSession.*"), &out);
    qunsetenv(kShotVariable);
    EXPECT_TRUE(passed) << out.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
    const QString keep = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        const QString target = keep + u'/' + QLatin1String(kShotName);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(shot, target));
    }
}
