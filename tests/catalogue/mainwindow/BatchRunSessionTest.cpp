// Run for selected with "Standardize name" and "Explore periodical" on a
// real X display under a window manager, answered as a user answers: a
// click on the author dialog's OK, Return in the periodical dialog, each a
// while after the dialog opened, when the run's progress box has come.
// Every step's dialog takes the answer and the run reaches every document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "TestSupport.h"
#include "FAuthorMod.h"
#include "FPerExplore.h"
#include "FSKey.h"
#include "MainWindowFixture.h"
#include "XSession.h"

namespace {

bool Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

// Where a window's own area starts on the screen, as the X server has it:
// Qt now and then learns a framed window's place late.
QPoint XOrigin(const QWidget* w) {
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
    p.waitForFinished(5000);
    const QString info = QString::fromLocal8Bit(p.readAllStandardOutput());
    auto number = [&info](const char* label) {
        const qsizetype at = info.indexOf(QLatin1String(label));
        return at < 0 ? 0 : info.mid(at + qstrlen(label)).section(u'\n', 0, 0).trimmed().toInt();
    };
    return {number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
}

// Answers each step's dialog as a user does, and frees the run when a
// dialog does not take the answer.
class StepAnswers : public QObject {
public:
    StepAnswers() {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    int answered = 0;  // dialogs closed by the user's answer
    QStringList stuck;
    // No dialog open, and the last one counted.
    bool Idle() const { return !current_; }

private:
    void Poll() {
        QDialog* step = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w == FormAuthorModify || w == FormPeriodicalExplore)) step = static_cast<QDialog*>(w);
        if (step != current_) {
            if (current_ && asked_) ++answered;
            current_ = step;
            asked_ = false;
            since_.start();
        }
        if (!step) return;
        // Answered a while after it opened, when the progress box would be
        // up (it is due a second after the run starts), and once the window
        // manager has framed the dialog and given it the keyboard.
        if (!asked_ && since_.elapsed() > 1800 && step->frameGeometry() != step->geometry() &&
            QApplication::activeWindow() == step) {
            asked_ = true;
            since_.start();
            if (step == FormAuthorModify) {
                auto* ok = step->findChild<QPushButton*>(QStringLiteral("BtnOK"));
                const QPoint at = XOrigin(step) + ok->mapTo(step, ok->rect().center());
                // (--sync would wait for ever when the pointer stands there already.)
                Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("click"), QStringLiteral("1")});
            } else {
                Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            }
        } else if (since_.elapsed() > (asked_ ? 30000 : 60000)) {
            // The answer went nowhere, or the dialog never came to be
            // answered: the run is freed as the user had to, saying how the
            // dialog stood.
            const QWidget* active = QApplication::activeWindow();
            stuck << QStringLiteral("%1 (%2; %3; the active window: %4)")
                         .arg(step->windowTitle(), asked_ ? QStringLiteral("answered") : QStringLiteral("never answered"),
                              step->frameGeometry() != step->geometry() ? QStringLiteral("framed")
                                                                        : QStringLiteral("not framed"),
                              active ? active->windowTitle() + u' ' + QLatin1String(active->metaObject()->className())
                                     : QStringLiteral("none"));
            // Said at once: a run that goes on sticking ends at the session's limit.
            ADD_FAILURE() << "stuck: " << stuck.last().toStdString();
            asked_ = false;
            current_ = nullptr;
            step->reject();
        }
    }
    QTimer timer_;
    QPointer<QDialog> current_;
    bool asked_ = false;
    QElapsedTimer since_;
};

}  // namespace

// Runs only on the display that the test below starts.
SESSION_TEST(BatchRunSession, EveryStepDialogTakesTheUsersAnswer) {
    MainCatalogue c;
    const int set = c.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('Set')"));
    QList<int> docs;
    for (int i = 1; i <= 3; ++i) {
        const int id = c.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Name_03, Periodical_03) "
                                               "VALUES (%1, 0, 'Report %2', 'Nature 1%2, 45')")
                                    .arg(set)
                                    .arg(i));
        c.Insert(QStringLiteral("INSERT INTO t06_author VALUES (%1, 0, 'SMITH John')").arg(id));
        docs << id;
        c.form.SelectionList << MakeFSKey(set, 0, id);
    }
    c.Reload();
    // The user answers.
    Prompt::SetResponder(nullptr);
    c.form.resize(900, 700);
    c.form.move(40, 40);
    c.form.show();
    c.form.activateWindow();
    ASSERT_TRUE(SettleFrames({&c.form}));

    for (const char* step : {"Standardizename2", "Exploreperiodical2"}) c.form.MenuItem(QLatin1String(step))->setChecked(true);
    c.form.I_EditClick();
    ASSERT_TRUE(c.form.I_Runforselected->isEnabled());
    StepAnswers answers;
    c.form.MenuItem(QStringLiteral("I_Run1"))->trigger();
    SettleUntil(10000, [&] { return answers.Idle(); });  // the last dialog seen closed

    EXPECT_TRUE(answers.stuck.isEmpty()) << answers.stuck.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(answers.answered, 6);
    EXPECT_EQ(c.Column(QStringLiteral("SELECT Author_06 FROM t06_author ORDER BY Id_03")),
              (QStringList{QStringLiteral("Smith,J."), QStringLiteral("Smith,J."), QStringLiteral("Smith,J.")}));
    delete FormAuthorModify.data();
    delete FormPeriodicalExplore.data();
}

TEST(BatchRunUnderAWindowManager, StepsAskOverTheProgress) {
    if (XSession::InChild()) GTEST_SKIP() << "the session itself";
    XSession x(true);
    if (!x.Failure().isEmpty()) GTEST_SKIP() << x.Failure().toStdString();
    QString out;
    EXPECT_TRUE(x.RunTests(QStringLiteral("BatchRunSession.*"), &out)) << out.toStdString();
}
