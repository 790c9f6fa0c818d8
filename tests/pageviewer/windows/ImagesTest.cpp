// The image window: its entry points, the selection rectangle and the
// region commands, and the mouse on the page area.
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <QPointer>

#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "ViewerFixture.h"

namespace {

// A caller form of its own class, as the keyword-search window is.
class TCallerForm : public QDialog {
    Q_OBJECT
};

}  // namespace

// A window showing the page p1.jpg (200 x 100) at 100 %.
class ShownPage : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Jpeg(QStringLiteral("p1.jpg"), 200, 100);
        Jpeg(QStringLiteral("p2.jpg"), 200, 100);
        OpenQuiet(QStringLiteral("JPG"));
        panel->BtnFirstClick(panel->BtnFirst);
        ASSERT_EQ(window->Image1->size(), QSize(200, 100));
        window->Image1->move(20, 30);
    }
    QRect Selection() const {
        return window->SelRectangle->isVisible() ? window->SelRectangle->geometry() : QRect();
    }
};

// Press and release on the image make the rectangle: either direction gives
// the same one, it stops at the image's edges, and a release on the press
// point's row or column makes none and clears a shown one.
TEST_F(ShownPage, SelectionRule) {
    struct Case {
        const char* what;
        QPoint press, release;
        QRect expected;  // null: no rectangle
    };
    const Case cases[] = {
        {"down right", {10, 20}, {60, 70}, QRect(30, 50, 50, 50)},
        {"up left", {60, 70}, {10, 20}, QRect(30, 50, 50, 50)},
        {"past the image", {150, 50}, {400, 300}, QRect(170, 80, 50, 50)},
        {"before the image", {50, 40}, {-30, -10}, QRect(20, 30, 50, 40)},
        {"same column", {10, 20}, {10, 90}, QRect()},
        {"same row", {10, 20}, {90, 20}, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->ShowSelection(true, QPoint(1, 1), QPoint(5, 5));  // a rectangle already shown
        window->Image1MouseDown(Qt::LeftButton, c.press.x(), c.press.y());
        window->Image1MouseUp(Qt::LeftButton, c.release.x(), c.release.y());
        EXPECT_EQ(Selection(), c.expected);
        EXPECT_EQ(window->SelectionShown, !c.expected.isNull());
        if (c.expected.isNull()) {
            EXPECT_EQ(window->SelRectangle->geometry(), QRect(0, 0, 0, 0));
        }
    }
}

// Without a page the image takes no presses.
TEST_F(ShownPage, ImageNeedsAShownPage) {
    panel->PageList->setCurrentIndex(0);
    window->PressPoint = QPoint(3, 3);
    window->Image1MouseDown(Qt::LeftButton, 40, 40);
    EXPECT_EQ(window->PressPoint, QPoint(3, 3));
}

// Dragging the rectangle: the press chooses the edge or the whole.
TEST_F(ShownPage, DraggingTheSelection) {
    struct Case {
        QPoint press, move;
        int mode;
        QRect expected;
    };
    const Case cases[] = {
        {{2, 40}, {12, 40}, 1, QRect(62, 70, 88, 80)},    // left edge
        {{40, 2}, {40, 12}, 2, QRect(50, 82, 100, 68)},   // top edge
        {{98, 40}, {120, 40}, 3, QRect(50, 70, 120, 80)}, // right edge
        {{40, 78}, {40, 60}, 4, QRect(50, 70, 100, 60)},  // bottom edge
        {{40, 40}, {50, 45}, 0, QRect(60, 75, 100, 80)},  // the whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        window->SelRectangle->setGeometry(50, 70, 100, 80);
        window->SelRectangle->show();
        window->SelRectangleMouseDown(Qt::LeftButton, c.press.x(), c.press.y());
        EXPECT_EQ(window->DragMode, c.mode);
        // Another button or a key held moves nothing.
        window->SelRectangleMouseMove(Qt::LeftButton, Qt::ShiftModifier, c.move.x(), c.move.y());
        EXPECT_EQ(window->SelRectangle->geometry(), QRect(50, 70, 100, 80));
        window->SelRectangleMouseMove(Qt::LeftButton, Qt::NoModifier, c.move.x(), c.move.y());
        EXPECT_EQ(window->SelRectangle->geometry(), c.expected);
        window->SelRectangleMouseUp();
        EXPECT_EQ(window->DragMode, 0);
    }
    window->SelRectangleMouseMove(Qt::NoButton, Qt::NoModifier, 2, 40);
    EXPECT_EQ(window->SelRectangle->cursor().shape(), Qt::SizeHorCursor);
    window->SelRectangleMouseMove(Qt::NoButton, Qt::NoModifier, 40, 2);
    EXPECT_EQ(window->SelRectangle->cursor().shape(), Qt::SizeVerCursor);
    window->SelRectangleMouseMove(Qt::NoButton, Qt::NoModifier, 40, 40);
    EXPECT_EQ(window->SelRectangle->cursor().shape(), Qt::ArrowCursor);
}

// The rectangle maps to bitmap pixels by the zoom, clamped into the bitmap;
// the region goes to the clipboard or into a BMP file.
TEST_F(ShownPage, RegionCommands) {
    EXPECT_EQ(window->SelectionToBitmap(50, 40), QPoint(50, 40));
    panel->ComboPrc->setCurrentText(QStringLiteral("50"));
    panel->ComboPrcChange();
    EXPECT_EQ(window->Image1->size(), QSize(100, 50));
    EXPECT_EQ(window->SelectionToBitmap(50, 40), QPoint(100, 80));
    EXPECT_EQ(window->SelectionToBitmap(-4, 500), QPoint(0, 99));

    // The top-left quadrant is red, the top-right yellow.
    const QPoint at = window->Image1->pos();
    window->SelRectangle->setGeometry(at.x() + 40, at.y() + 5, 20, 10);  // bitmap 80,10 .. 120,30
    window->CopytoclipboardClick();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(41, 21));
    EXPECT_GT(qRed(copied.pixel(2, 10)), 200);
    EXPECT_LT(qGreen(copied.pixel(2, 10)), 60);
    EXPECT_GT(qGreen(copied.pixel(38, 10)), 200);

    ScriptedPrompts sp;
    sp.SaveFile(dir.winPath() + QStringLiteral("slice.bmp")).Message(Prompt::IdOK);
    window->SaveasbitmapClick();
    QImage saved(dir.file(QStringLiteral("slice.bmp")));
    EXPECT_EQ(saved.size(), QSize(41, 21));
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Bitmap slice was saved as ") + dir.winPath() + QStringLiteral("slice.bmp"));
    // Cancelled: nothing is written.
    sp.FileCancel(ScriptedPrompts::Kind::SaveFile);
    QFile::remove(dir.file(QStringLiteral("slice.bmp")));
    window->SaveasbitmapClick();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("slice.bmp"))));

    window->Maximize1Click();
    EXPECT_EQ(window->SelRectangle->geometry(), window->Image1->geometry());
    window->Clearselection1Click();
    EXPECT_FALSE(window->SelRectangle->isVisible());
}

// Page names are found without regard to case; an unknown one is reported
// and the page stays.
TEST_F(ShownPage, GoToPage) {
    ScriptedPrompts sp;
    sp.Message(Prompt::IdOK);
    window->GoToPage(QStringLiteral("p9.jpg"));
    ASSERT_EQ(sp.Records().size(), 1);
    EXPECT_EQ(sp.Texts()[0], QStringLiteral("File p9.jpg is not available"));
    EXPECT_EQ(window->CurrentPageName(), QStringLiteral("p1.jpg"));

    window->GoToPage(QStringLiteral("P2.JPG"));
    EXPECT_EQ(window->CurrentPageName(), QStringLiteral("p2.jpg"));
    EXPECT_EQ(panel->ShownIndex, 2);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Image file [p2.jpg] 200x100")));
}

// Showing pages on a visible window keeps the panel's place and objects but
// replaces the raster type and caller and re-lists the directory.
TEST_F(ShownPage, ShowPagesOnAVisibleWindow) {
    ASSERT_TRUE(window->isVisible());
    panel->move(300, 200);
    TScrollBox* box = panel->ScrollBox;
    panel->Image = nullptr;  // would be handed over again on a first show
    TCallerForm caller;
    PageFiles::WriteQt(dir.file(QStringLiteral("x.png")), PageFiles::Quadrants(30, 20), "PNG");
    window->ShowPagesQuiet(dir.winPath(), QStringLiteral("PNG"), &caller);
    EXPECT_EQ(panel->pos(), QPoint(300, 200));
    EXPECT_EQ(panel->Image, nullptr);
    EXPECT_EQ(panel->ScrollBox, box);
    EXPECT_EQ(panel->RasterType, QStringLiteral("PNG"));
    EXPECT_EQ(Items(), (QStringList{QString(), QStringLiteral("x.png")}));
    EXPECT_EQ(window->CallerClassName(), QStringLiteral("TCallerForm"));
    window->SetCaller(nullptr);
    EXPECT_EQ(window->CallerClassName(), QString());
}

// Another document opened while a page is on display: its first page
// replaces that page, or an empty image when it has none, so that no page
// of the first document stays on the screen.
TEST_F(ShownPage, ASecondDocumentReplacesTheShownPage) {
    struct Case {
        const char* what;
        QStringList pages;
        QString shown;
        QSize size;
    };
    const Case cases[] = {
        {"pages there", {QStringLiteral("q2.jpg"), QStringLiteral("q1.jpg")}, QStringLiteral("q1.jpg"), QSize(60, 40)},
        {"no pages there", {}, QString(), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->BtnFirstClick(panel->BtnFirst);
        ASSERT_EQ(window->CurrentPageName(), QStringLiteral("p1.jpg"));
        TestDir second;
        for (const QString& name : c.pages) PageFiles::WriteJpeg(second.file(name), PageFiles::Quadrants(60, 40));
        window->ShowPagesQuiet(second.winPath(), QStringLiteral("JPG"), nullptr);
        EXPECT_EQ(window->CurrentPageName(), c.shown);
        EXPECT_EQ(panel->ShownIndex, c.shown.isEmpty() ? 0 : 1);
        EXPECT_EQ(window->Image1->Picture().size(), c.size);
        window->ShowPagesQuiet(dir.winPath(), QStringLiteral("JPG"), nullptr);
    }
}

TEST_F(ViewerTest, FirstShowHandsTheWindowToThePanel) {
    ASSERT_FALSE(window->isVisible());
    EXPECT_EQ(panel->Image, nullptr);
    window->move(40, 50);
    window->MainForm = window.get();
    OpenQuiet(QStringLiteral("JPG"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(panel->isVisible());  // any key brings it
    EXPECT_EQ(panel->Image, window->Image1);
    EXPECT_EQ(panel->ImageWindow, window.get());
    EXPECT_EQ(panel->ScrollBox, window->ScrollBox1);
    EXPECT_EQ(panel->MainForm, window.get());
    // The panel clears the window's selection.
    window->SelRectangle->setGeometry(1, 1, 20, 20);
    window->SelRectangle->show();
    window->SelectionShown = true;
    panel->ClearSelection();
    EXPECT_FALSE(window->SelectionShown);
    EXPECT_TRUE(window->SelRectangle->isHidden());
}

TEST_F(ViewerTest, EditableHidesTheEditingCommands) {
    const QList<QAction*> items = {window->Createdetail1, panel->Rename1, panel->Savescript, panel->DeleteScript,
                                   panel->PageDelete1, panel->Text1};
    window->setProperty("Editable", false);
    EXPECT_FALSE(window->Editable);
    for (QAction* a : items) EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_TRUE(panel->RenameSeries1->isVisible());
    window->SetEditable(true);
    for (QAction* a : items) EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
}

// The main program's title offers "Create HTML".
TEST_F(ViewerTest, CreateHtmlFollowsTheTitle) {
    EXPECT_TRUE(panel->CreateHTML1->isVisible());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("vLumivardex"));
    TFormImages viewer;
    EXPECT_FALSE(FormImPanel->CreateHTML1->isVisible());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Lumivardex"));
    EXPECT_FALSE(viewer.isMaximized());  // this program is not the viewer
}

// Freeing an image window frees its own panel only: the panel of a window
// made after it stays.
TEST(ImagesLifetime, FreeingAWindowLeavesAnotherWindowsPanel) {
    auto first = std::make_unique<TFormImages>();
    QPointer<TFormImPanel> firstPanel = FormImPanel;
    TFormImages second;
    QPointer<TFormImPanel> secondPanel = FormImPanel;
    ASSERT_NE(firstPanel, secondPanel);
    first.reset();
    EXPECT_TRUE(firstPanel.isNull());
    ASSERT_FALSE(secondPanel.isNull());
    EXPECT_EQ(FormImPanel, secondPanel.data());
    EXPECT_EQ(FormImages, &second);
}

// Each window commands its own panel, whichever panel was made last, and a
// window whose panel is gone leaves it alone.
TEST(ImagesLifetime, EachWindowWorksOnItsOwnPanel) {
    TFormImages first;
    QPointer<TFormImPanel> firstPanel = first.Panel;
    auto second = std::make_unique<TFormImages>();
    ASSERT_TRUE(firstPanel && second->Panel);
    ASSERT_NE(second->Panel.data(), firstPanel.data());
    QWidget caller;
    first.SetCaller(&caller);
    first.SetEditable(false);
    EXPECT_EQ(firstPanel->CallerForm, &caller);
    EXPECT_FALSE(firstPanel->Rename1->isVisible());
    EXPECT_EQ(second->Panel->CallerForm, nullptr);
    EXPECT_TRUE(second->Panel->Rename1->isVisible());

    second.reset();
    first.SetEditable(true);
    EXPECT_TRUE(firstPanel->Rename1->isVisible());

    delete firstPanel.data();
    EXPECT_TRUE(first.Panel.isNull());
    first.SetCaller(&caller);
    first.GoToPage(QStringLiteral("p1.jpg"));
    first.Createdetail1Click();
    first.CopytoclipboardClick();
    first.FormClose();
    EXPECT_EQ(first.CurrentPageName(), QString());
    // Shown again, it makes itself a new panel.
    first.PrepareViewer();
    EXPECT_TRUE(first.Panel);
    first.hide();
}

// A left click on the background brings the hidden panel back; a right
// click changes the background colour only.
TEST_F(ShownPage, BackgroundClicks) {
    panel->hide();
    ScriptedPrompts sp;
    sp.Modal([](QDialog* d) {
        static_cast<QColorDialog*>(d)->setCurrentColor(QColor(0, 0, 128));
        return int(QDialog::Accepted);
    });
    window->ScrollBox1MouseDown(Qt::RightButton, 5, 5);
    EXPECT_EQ(window->ScrollBox1->Color(), QColor(0, 0, 128));
    EXPECT_FALSE(panel->isVisible());
    window->ScrollBox1MouseDown(Qt::LeftButton, 5, 5);
    EXPECT_TRUE(panel->isVisible());
}

// Keys of the image window reach the panel.
TEST_F(ShownPage, KeysGoToThePanel) {
    int key = Qt::Key_PageDown;
    window->FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(window->CurrentPageName(), QStringLiteral("p2.jpg"));
    // Esc closes the viewer: both windows hidden, their state kept.
    key = Qt::Key_Escape;
    window->FormKeyDown(key, Qt::NoModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(window->CurrentPageName(), QStringLiteral("p2.jpg"));
}

// A page larger than the window opens at its top left corner, where
// reading starts, not scrolled to its middle.
TEST_F(ViewerTest, ALargePageOpensAtItsTopLeft) {
    Jpeg(QStringLiteral("p1.jpg"), 1600, 1200);
    OpenQuiet(QStringLiteral("JPG"));
    window->resize(400, 300);
    panel->BtnFirstClick(panel->BtnFirst);
    QApplication::processEvents();
    TScrollBox* box = window->ScrollBox1;
    ASSERT_GT(box->horizontalScrollBar()->maximum(), 100);
    EXPECT_EQ(box->HorzPosition(), 0);
    EXPECT_EQ(box->VertPosition(), 0);
}

// Esc leaves the keyboard with the window the pages were opened from.
TEST_F(ShownPage, EscGivesTheKeyboardBackToTheCaller) {
    QWidget caller;
    caller.setWindowTitle(QStringLiteral("Caller"));
    caller.show();
    QWidget other;
    other.show();
    panel->CallerForm = &caller;
    window->activateWindow();
    QApplication::processEvents();
    int key = Qt::Key_Escape;
    window->FormKeyDown(key, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &caller);
}

#include "ImagesTest.moc"
