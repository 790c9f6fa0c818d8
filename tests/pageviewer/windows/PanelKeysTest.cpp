// The control panel's keys, the commands not in this program yet, its
// captions in Czech, its layout in both languages, and its options kept
// when it closes.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QScreen>
#include <QTimer>
#include <QScrollBar>
#include <functional>

#include "FInfo.h"
#include "LangVer.h"
#include "PageList.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "Wallpaper.h"
#include "ViewerFixture.h"

namespace {

int Press(TFormImPanel* panel, int key, Qt::KeyboardModifiers shift = Qt::NoModifier) {
    panel->FormKeyDown(key, shift);
    return key;
}

}  // namespace

TEST_F(ViewerTest, KeyTable) {
    Jpeg(QStringLiteral("p1.jpg"), 300, 1600);
    Jpeg(QStringLiteral("p2.jpg"), 300, 1600);
    OpenQuiet(QStringLiteral("JPG"));
    window->resize(400, 300);
    panel->BtnFirstClick(panel->BtnFirst);
    TScrollBox* box = window->ScrollBox1;
    ASSERT_GT(box->verticalScrollBar()->maximum(), 100);

    // While the slide show runs a key only stops it.
    panel->Timer1->start(100000);
    EXPECT_EQ(Press(panel, Qt::Key_Right), 0);
    EXPECT_FALSE(panel->Timer1->isActive());
    EXPECT_EQ(Index(), 1);

    // Up and Down scroll by 5, with Shift to the ends, never past them.
    EXPECT_EQ(Press(panel, Qt::Key_Down), 0);
    EXPECT_EQ(box->VertPosition(), 5);
    Press(panel, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(box->VertPosition(), box->verticalScrollBar()->maximum());
    Press(panel, Qt::Key_Up);
    EXPECT_EQ(box->VertPosition(), box->verticalScrollBar()->maximum() - 5);
    Press(panel, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(box->VertPosition(), 0);
    Press(panel, Qt::Key_Up);
    EXPECT_EQ(box->VertPosition(), 0);

    // The keypad turns the page; the digits of the main keyboard are passed on.
    struct Turn {
        int key;
        int rotation;
    };
    for (const Turn& t : {Turn{Qt::Key_Plus, 1}, Turn{Qt::Key_Minus, 2}, Turn{Qt::Key_1, 3}, Turn{Qt::Key_0, 0}}) {
        SCOPED_TRACE(t.key);
        EXPECT_EQ(Press(panel, t.key, Qt::KeypadModifier), 0);
        EXPECT_EQ(panel->Rotation, t.rotation);
        EXPECT_EQ(window->Image1->Picture().width(), t.rotation == 1 || t.rotation == 2 ? 1600 : 300);
    }
    EXPECT_EQ(Press(panel, Qt::Key_1), Qt::Key_1);
    EXPECT_EQ(panel->Rotation, 0);
    EXPECT_EQ(Press(panel, Qt::Key_Delete), 0);  // bare Del: consumed, nothing done

    // Letters act whatever the Shift state; commands not in this program say so.
    ScriptedPrompts sp;
    Wallpaper::SetDesktop(QStringLiteral("LXDE"));
    struct Letter {
        int key;
        Qt::KeyboardModifiers shift;
        std::function<void()> answer;
        QString text;  // the last prompt's text
    };
    const Letter letters[] = {
        {Qt::Key_A, Qt::ShiftModifier, [&] { sp.Input(QStringLiteral("x")).Message(Prompt::IdOK); },
         QStringLiteral("'x' is not a valid integer value")},
        {Qt::Key_P, Qt::NoModifier, [&] { sp.Modal([](QDialog*) { return 0; }); }, QStringLiteral("PrintDialog1")},
        {Qt::Key_S, Qt::NoModifier, [&] { sp.Modal([](QDialog*) { return 0; }); }, QStringLiteral("PrinterSetupDialog1")},
        {Qt::Key_B, Qt::ShiftModifier, [&] { sp.Folder(QString()); }, dir.winPath()},
        {Qt::Key_W, Qt::NoModifier, [&] { sp.Message(Prompt::IdOK); },
         QStringLiteral("Setting the wallpaper is not present on this desktop.")},
        {Qt::Key_R, Qt::NoModifier, [&] { sp.ModalClick(QStringLiteral("BtnCancel")); }, QStringLiteral("FileNameEdit")},
        {Qt::Key_Delete, Qt::ControlModifier, [&] { sp.Message(Prompt::IdNo); }, QStringLiteral("Delete file p1.jpg?")},
    };
    for (const Letter& l : letters) {
        l.answer();
        EXPECT_EQ(Press(panel, l.key, l.shift), 0);
        EXPECT_EQ(sp.Texts().last(), l.text);
    }
    Wallpaper::SetDesktop(QString());
    EXPECT_FALSE(panel->Timer1->isActive());
    EXPECT_TRUE(PathUnit::fileExists(dir.winFile(QStringLiteral("p1.jpg"))));
    // The export asks for the database file first; without the data tools
    // the export itself is not present.
    for (QAction* a : {panel->ExportAccess1}) {
        sp.OpenFile(dir.winFile(QStringLiteral("pages.mdb"))).Message(Prompt::IdOK);
        a->setEnabled(true);
        a->trigger();
        EXPECT_TRUE(sp.Texts().last().endsWith(QStringLiteral(" is not present in this program."))) << a->objectName().toStdString();
    }
    EXPECT_EQ(sp.Pending(), 0);
    // T opens the page text window.
    EXPECT_EQ(Press(panel, Qt::Key_T), 0);
    ASSERT_TRUE(panel->TextView);
    EXPECT_TRUE(panel->TextView->IsVisible());

    // H hides the panel; F5 brings it back with the activity menu open.
    EXPECT_EQ(Press(panel, Qt::Key_H), 0);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(Press(panel, Qt::Key_F5), 0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->PopupActivity->isVisible());
    panel->PopupActivity->close();
}

// F2 and F3 bring the caller's window and the main window forward, restoring
// a minimised one and showing a hidden one.
TEST_F(ViewerTest, F2AndF3BringTheCallersWindowsBack) {
    QWidget caller, main;
    caller.setObjectName(QStringLiteral("caller"));
    main.showMinimized();
    window->SetCaller(&caller);
    window->MainForm = &main;
    panel->MainForm = &main;
    EXPECT_EQ(Press(panel, Qt::Key_F3), 0);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(Press(panel, Qt::Key_F2), 0);
    EXPECT_TRUE(caller.isVisible());
}

// Activation in another language re-captions the panel once.
TEST_F(ViewerTest, CzechCaptionsAreSetOnce) {
    LanguageCode = 405;
    panel->FormActivate();
    EXPECT_EQ(panel->ShowMenu->text(), QStringLiteral("Činnost (F5)"));
    EXPECT_EQ(panel->LabelSiz->text(), QStringLiteral("Velikost"));
    EXPECT_EQ(panel->BtnCancel->text(), QStringLiteral("Zavřít"));
    EXPECT_EQ(panel->DeleteScript->text(), QStringLiteral("Vymazat skript strany"));
    EXPECT_EQ(panel->CaptionLanguage, 405);
    panel->ShowMenu->setText(QStringLiteral("changed"));
    panel->FormActivate();
    EXPECT_EQ(panel->ShowMenu->text(), QStringLiteral("changed"));
    LanguageCode = 409;
}

// Every caption of the panel shows whole in both languages, and the
// directory title does not run under the Close button.
TEST_F(ViewerTest, PanelLayoutInBothLanguages) {
    const QString deep = dir.mkdir(QStringLiteral("a-rather-long-directory-name/and-another-one"));
    Q_UNUSED(deep);
    window->ShowPagesQuiet(dir.winPath() + QStringLiteral("a-rather-long-directory-name\\and-another-one"),
                           QStringLiteral("JPG"), nullptr);
    panel->show();
    for (quint16 code : {quint16(409), quint16(405)}) {
        SCOPED_TRACE(code);
        LanguageCode = code;
        panel->FormActivate();
        panel->SetPageDirectory(panel->PageDirectory, true);
        panel->LabelPage->setText(LangMessage(1230, lfUpperFirst | lfBlankAfter) + QStringLiteral("999"));
        QApplication::processEvents();
        QStringList cramped;
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->isVisibleTo(panel) && l->width() < l->minimumSizeHint().width())
                cramped << l->objectName() + u'(' + l->text() + u')';
        // Buttons: the text with the radio's mark, or a little room at the sides.
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>()) {
            if (b->text().isEmpty() || !b->isVisibleTo(panel)) continue;
            const int text = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(u'&'));
            const int extra = qobject_cast<QRadioButton*>(b)
                                  ? b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                                        b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b)
                                  : 4;
            if (b->width() < text + extra) cramped << b->objectName() + u'(' + b->text() + u')';
        }
        EXPECT_TRUE(cramped.isEmpty()) << cramped.join(u' ').toStdString();
        EXPECT_LE(panel->LabelTitle->geometry().right(), panel->BtnCancel->x());
        for (QWidget* w : panel->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(panel->Panel1->rect().contains(w->geometry())) << w->objectName().toStdString() << " " << w->geometry().right() << "," << w->geometry().bottom();
    }
    LanguageCode = 409;
}

// The options are written when the panel closes, not when it is freed.
TEST(ImPanelSettings, WrittenWhenThePanelCloses) {
    TFormInfo info;
    FormInfo = &info;
    ASSERT_TRUE(info.OpenSettingsKey(QStringLiteral("Lumivardex"), QStringLiteral("1.1.0.0")));
    auto* panel = new TFormImPanel;
    panel->ComboPrc->setCurrentText(QStringLiteral("150"));
    panel->ComboSize->setCurrentIndex(3);
    panel->close();
    int value = 0;
    EXPECT_TRUE(info.RegReadInt(QStringLiteral("ImageSizeFactor"), value));
    EXPECT_EQ(value, 150);
    EXPECT_TRUE(info.RegReadInt(QStringLiteral("JpegSize"), value));
    EXPECT_EQ(value, 3);
    // Freeing writes nothing more (the program's exit frees nothing anyway).
    panel->ComboPrc->setCurrentText(QStringLiteral("25"));
    delete panel;
    EXPECT_TRUE(info.RegReadInt(QStringLiteral("ImageSizeFactor"), value));
    EXPECT_EQ(value, 150);
    FormInfo = nullptr;
}

// Typing "20" in the zoom box leaves 20, not the "200" of its list.
TEST_F(ViewerTest, ZoomBoxDoesNotComplete) {
    EXPECT_EQ(panel->ComboPrc->completer(), nullptr);
}

// A stored place below or beside the screen: the window opens on it, and
// the panel on the window's corner.
TEST_F(ViewerTest, ImageWindowOpensOnTheScreenWithItsPanel) {
    window->move(20000, 15000);
    OpenQuiet(QStringLiteral("JPG"));
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().x() << "," << window->frameGeometry().y();
    EXPECT_EQ(panel->pos(), QPoint(std::max(window->x(), 1), std::max(window->y(), 1)));
}

// The first page shown can be scrolled at once: the scroll bars follow the
// page without the window being resized first.
TEST_F(ViewerTest, ScrollBarsFollowTheFirstPage) {
    window->resize(400, 300);
    Jpeg(QStringLiteral("p1.jpg"), 300, 1600);
    OpenQuiet(QStringLiteral("JPG"));
    QApplication::processEvents();
    panel->BtnFirstClick(panel->BtnFirst);
    EXPECT_GE(window->ScrollBox1->verticalScrollBar()->maximum(), 1600 - window->ScrollBox1->viewport()->height());
}
