// Showing pages as their scripts say: rotation, the page text window,
// details and their return button, page script commands, and the mends of
// saving details into the right page.
#include <QLocale>
#include <QPushButton>
#include <QThread>

#include "LangVer.h"
#include "PageDetail.h"
#include "PageScript.h"
#include "ScriptedPrompts.h"
#include "ViewerFixture.h"

namespace {

// The page text window as a log of what the panel asked of it.
struct TextLog {
    QStringList events;
    bool visible = false;
};

class RecordingTextView : public IPageTextView {
public:
    explicit RecordingTextView(TextLog* log) : log_(log) { log_->events << QStringLiteral("create"); }
    ~RecordingTextView() override {
        log_->events << QStringLiteral("free");
        log_->visible = false;
    }
    void ShowPageText(int X, int Y, const QString& FileName) override {
        log_->events << QStringLiteral("show %1,%2 %3").arg(X).arg(Y).arg(FileName);
        log_->visible = true;
    }
    void CloseText() override {
        log_->events << QStringLiteral("close");
        log_->visible = false;
    }
    bool IsVisible() const override { return log_->visible; }
    void TakeFocus() override { log_->events << QStringLiteral("focus"); }

private:
    TextLog* log_;
};

QString Detail(const TDetail* d) {
    return QStringLiteral("%1,%2 %3x%4 %5").arg(d->Left).arg(d->Top).arg(d->Width).arg(d->Height).arg(QLatin1String(d->Frame ? "frame" : "no frame"));
}

}  // namespace

class PageShow : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        PageTextView::Create = [this] { return std::make_unique<RecordingTextView>(&log); };
    }
    void TearDown() override {
        ViewerTest::TearDown();
        PageTextView::Create = nullptr;
    }
    void Script(const char* page, const QByteArray& lines) {
        dir.write(QString::fromLatin1(page).replace(QStringLiteral(".jpg"), QStringLiteral(".scr")), lines);
    }
    void Show(int index) {
        panel->PageList->setCurrentIndex(index);
        panel->PageListChange(panel->PageList);
    }
    QString At() const { return QStringLiteral("show %1,%2 ").arg(panel->x()).arg(panel->y() + panel->height()); }
    // The quadrant colour in the top-left corner (JPEG shifts them a little).
    QString TopLeft() const {
        const QColor c = window->Image1->Picture().pixelColor(2, 2);
        const bool r = c.red() > 128, g = c.green() > 128, b = c.blue() > 128;
        return r && g && b ? QStringLiteral("white") : r && g ? QStringLiteral("yellow") : r ? QStringLiteral("red")
               : b ? QStringLiteral("blue") : c.name();
    }

    TextLog log;
};

// The colours of the quadrants: red top left, yellow top right, blue bottom
// left, white bottom right; a turned page shows another one top left.
TEST_F(PageShow, ScriptTurnsThePageAndSwitchesTheText) {
    Jpeg(QStringLiteral("p1.jpg"), 200, 100);
    Jpeg(QStringLiteral("p2.jpg"), 200, 100);
    Jpeg(QStringLiteral("p3.jpg"), 200, 100);
    dir.write(QStringLiteral("p1.txt"), "text of page 1");
    dir.write(QStringLiteral("p2.txt"), "text of page 2");
    Script("p2.jpg", "Text=FALSE\r\nRotate=rtclock\r\n");
    Script("p3.jpg", "Rotate=rtCounterClock\r\n");
    // The directory opens on p1, a page with a text file and no script: the
    // window is made and shown, and the keyboard stays with the viewer.
    OpenQuiet(QStringLiteral("JPG"));
    EXPECT_EQ(panel->PageList->currentIndex(), 1);
    EXPECT_EQ(window->Image1->Picture().size(), QSize(200, 100));
    EXPECT_EQ(log.events, QStringList({QStringLiteral("create"), At() + dir.winFile(QStringLiteral("p1.txt"))}));
    // Text=FALSE closes and frees it although the page has a text; the page turns clockwise.
    log.events.clear();
    Show(2);
    EXPECT_EQ(panel->Rotation, 2);
    EXPECT_TRUE(panel->RBclock->isChecked());
    EXPECT_EQ(window->Image1->Picture().size(), QSize(100, 200));
    EXPECT_EQ(TopLeft(), QStringLiteral("blue"));
    EXPECT_EQ(log.events, QStringList({QStringLiteral("close"), QStringLiteral("free")}));
    EXPECT_FALSE(panel->TextView);
    // No Text line and no window: none is made.
    log.events.clear();
    Show(3);
    EXPECT_EQ(TopLeft(), QStringLiteral("yellow"));
    EXPECT_TRUE(log.events.isEmpty());
    // Its own command makes the window and gives it the keyboard.
    panel->Text1Click();
    EXPECT_EQ(log.events, QStringList({QStringLiteral("create"), At() + dir.winFile(QStringLiteral("p3.txt")),
                                       QStringLiteral("focus")}));
    // No Text line while the window exists: shown, empty, for a page without text.
    log.events.clear();
    Show(3);
    EXPECT_EQ(log.events, QStringList({QStringLiteral("close"), At() + dir.winFile(QStringLiteral("p3.txt"))}));
    // Shown again with no Sender, a page without script keeps the rotation;
    // chosen in the list it takes the default one.
    panel->PageList->setCurrentIndex(1);
    panel->ShowCurrentPage(nullptr);
    EXPECT_EQ(panel->Rotation, 1);
    Show(1);
    EXPECT_EQ(panel->Rotation, 0);
}

TEST_F(PageShow, DefaultRotationForPagesWithoutScript) {
    Jpeg(QStringLiteral("p1.jpg"), 200, 100);
    Jpeg(QStringLiteral("p2.jpg"), 200, 100);
    OpenQuiet(QStringLiteral("JPG"));
    panel->RBhalfroundDblClick();
    EXPECT_EQ(panel->DefaultRotation, 3);
    panel->BtnFirstClick(panel->BtnFirst);
    EXPECT_EQ(panel->Rotation, 3);
    EXPECT_EQ(TopLeft(), QStringLiteral("white"));
    // A rotation button (or its key) shows the page again its own way.
    int key = Qt::Key_Minus;
    panel->FormKeyDown(key, Qt::KeypadModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(panel->Rotation, 2);
    EXPECT_EQ(TopLeft(), QStringLiteral("blue"));
    // Shown with no Sender the default does not apply; with one it does.
    panel->ShowCurrentPage(nullptr);
    EXPECT_EQ(panel->Rotation, 2);
    panel->BtnNextClick(panel->BtnNext);
    EXPECT_EQ(panel->Rotation, 3);
}

// The caption's time is the locale's long format without a time zone.
TEST_F(PageShow, CaptionTimeHasNoZone) {
    Jpeg(QStringLiteral("p1.jpg"), 20, 10);
    const QDateTime t(QDate(2021, 6, 5), QTime(14, 3, 9));
    QFile f(dir.file(QStringLiteral("p1.jpg")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(t, QFileDevice::FileModificationTime);
    f.close();
    OpenQuiet(QStringLiteral("JPG"));
    panel->BtnFirstClick(panel->BtnFirst);
    const QString title = window->windowTitle();
    EXPECT_TRUE(title.endsWith(QLocale().toString(t.date(), QLocale::ShortFormat) + QStringLiteral(" 14:03:09")))
        << title.toStdString();
}

// Numbers no page can have count as none: the sums of a detail's corners
// never overflow.
TEST_F(PageShow, DetailNumbersOutOfRangeCountAsZero) {
    Jpeg(QStringLiteral("p1.jpg"), 200, 100);
    Jpeg(QStringLiteral("p2.jpg"), 60, 40);
    Script("p1.jpg", "Detail=p2.jpg,2147483647,2147483647,2147483647,-2147483648;p2.jpg,4,6,1e9,12abc\r\n");
    OpenQuiet(QStringLiteral("JPG"));
    panel->BtnFirstClick(panel->BtnFirst);
    ASSERT_TRUE(panel->Details);
    ASSERT_EQ(panel->Details->size(), 2);
    const int l = window->Image1->x(), t = window->Image1->y();
    EXPECT_EQ(Detail(panel->Details->at(0)), QStringLiteral("%1,%2 0x0 no frame").arg(l).arg(t));
    EXPECT_EQ(Detail(panel->Details->at(1)), QStringLiteral("%1,%2 0x0 no frame").arg(l + 4).arg(t + 6));
}

// Two details from the script: a frame where the rectangle has a size, the
// button alone where it has none; the button shows the detail page, and
// the return button the page with its details again.
TEST_F(PageShow, DetailsFromTheScript) {
    Jpeg(QStringLiteral("p1.jpg"), 200, 100);
    Jpeg(QStringLiteral("p2.jpg"), 60, 40);
    Script("p1.jpg", "Detail=p2.jpg,10,20,0,50;;P2.JPG,20,10,40,30\r\n");
    OpenQuiet(QStringLiteral("JPG"));
    panel->ComboPrc->setCurrentText(QStringLiteral("50"));
    panel->BtnFirstClick(panel->BtnFirst);
    ASSERT_TRUE(panel->Details);
    ASSERT_EQ(panel->Details->size(), 2);
    const int l = window->Image1->x(), t = window->Image1->y();
    EXPECT_EQ(Detail(panel->Details->at(0)), QStringLiteral("%1,%2 0x25 no frame").arg(l + 5).arg(t + 10));
    EXPECT_EQ(Detail(panel->Details->at(1)), QStringLiteral("%1,%2 20x15 frame").arg(l + 10).arg(t + 5));
    QPushButton* button = panel->Details->at(1)->Button;
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Detail"));
    EXPECT_EQ(button->parentWidget(), window->ScrollBox1->Canvas());
    EXPECT_TRUE(button->isVisibleTo(window.get()));
    EXPECT_FALSE(panel->BtnRefresh->isVisibleTo(panel));

    button->click();
    EXPECT_EQ(window->Image1->Picture().size(), QSize(60, 40));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Image file [p2.jpg] 60x40 ")));
    EXPECT_TRUE(panel->BtnRefresh->isVisibleTo(panel));
    ASSERT_TRUE(panel->Details);
    EXPECT_FALSE(button->isVisibleTo(window.get()));
    EXPECT_EQ(panel->PageList->currentText(), QStringLiteral("p1.jpg"));

    panel->BtnRefreshClick();
    EXPECT_EQ(window->Image1->Picture().size(), QSize(200, 100));
    EXPECT_FALSE(panel->BtnRefresh->isVisibleTo(panel));
    ASSERT_TRUE(panel->Details);
    EXPECT_EQ(panel->Details->size(), 2);
    EXPECT_TRUE(panel->Details->at(1)->Button->isVisibleTo(window.get()));
    // The next page frees them.
    panel->BtnNextClick(panel->BtnNext);
    EXPECT_FALSE(panel->Details);
    EXPECT_TRUE(window->ScrollBox1->Canvas()->findChildren<QPushButton*>().isEmpty());
}

// A detail drawn at 50 % on a page turned each way: its definition in page
// pixels, saved into the script when the page is left, and put back in the
// same place when the page returns.
TEST_F(PageShow, DetailsCreatedAtHalfZoomInEveryRotation) {
    Jpeg(QStringLiteral("p1.jpg"), 400, 200);
    Jpeg(QStringLiteral("p2.jpg"), 40, 40);
    OpenQuiet(QStringLiteral("JPG"));
    panel->ComboPrc->setCurrentText(QStringLiteral("50"));
    const char* expected[] = {"p2.jpg,20,10,120,80", "p2.jpg,310,20,80,120", "p2.jpg,10,60,80,120",
                              "p2.jpg,260,110,120,80"};
    for (int rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        Script("p1.jpg", PageScript::RotateLine(rotation).toLatin1() + "\r\n");
        Show(1);
        const int l = window->Image1->x(), t = window->Image1->y();
        ScriptedPrompts sp;
        sp.OpenFile(dir.winFile(QStringLiteral("p2.jpg")));
        panel->CreateDetail(l + 10, t + 5, 40, 60);
        EXPECT_EQ(sp.Records().value(0).caption, QStringLiteral("Select image detail"));
        EXPECT_EQ(sp.Records().value(0).text, dir.winPath());
        EXPECT_EQ(panel->OpenDlgDetail.filter, QStringLiteral("JPG image (*.jpg)"));
        ASSERT_TRUE(panel->Details);
        EXPECT_EQ(panel->Details->last()->Definition, QLatin1String(expected[rotation]));
        EXPECT_TRUE(panel->DetailsChanged);
        Show(2);  // leaving the page saves its details
        EXPECT_EQ(dir.read(QStringLiteral("p1.scr")), PageScript::RotateLine(rotation).toLatin1() + "\r\nDetail=" +
                                                          QByteArray(expected[rotation]) + "\r\n");
        Show(1);
        ASSERT_TRUE(panel->Details);
        EXPECT_EQ(Detail(panel->Details->at(0)), QStringLiteral("%1,%2 60x40 frame").arg(l + 10).arg(t + 5));
    }
}

// Details belong to the page they were made on: after the list is read
// again and the same index names another page, they still go into theirs.
TEST_F(PageShow, DetailsAreSavedIntoTheirOwnPage) {
    Jpeg(QStringLiteral("p1.jpg"));
    Jpeg(QStringLiteral("p2.jpg"));
    OpenQuiet(QStringLiteral("JPG"));
    Show(1);
    ScriptedPrompts sp;
    sp.OpenFile(dir.winFile(QStringLiteral("p2.jpg")));
    panel->CreateDetail(window->Image1->x(), window->Image1->y(), 10, 10);
    Jpeg(QStringLiteral("p0.jpg"));
    panel->Actualizelist1Click(panel->Actualizelist1);  // the index shown before now names p0.jpg
    EXPECT_TRUE(dir.read(QStringLiteral("p1.scr")).contains("Detail=p2.jpg,0,0,10,10"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("p0.scr"))));
}

// Save page script writes rotation, text switch and the page's details,
// changed or not; Delete removes it; both need a selected page.
TEST_F(PageShow, SaveAndDeletePageScript) {
    Jpeg(QStringLiteral("p1.jpg"));
    Jpeg(QStringLiteral("p2.jpg"));
    Script("p1.jpg", "Detail=p2.jpg,1,2,3,4\r\nExtra=kept only by detail saving\r\n");
    OpenQuiet(QStringLiteral("JPG"));
    Show(0);
    panel->SaveScriptClick();  // the empty entry: nothing
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("p2.scr"))));
    EXPECT_EQ(dir.read(QStringLiteral("p1.scr")), QByteArray("Detail=p2.jpg,1,2,3,4\r\nExtra=kept only by detail saving\r\n"));
    Show(1);
    panel->RBcounterClick(panel->RBcounter);
    panel->Text1Click();
    panel->SaveScriptClick();
    EXPECT_EQ(dir.read(QStringLiteral("p1.scr")),
              QByteArray("Rotate=rtCounterClock\r\nText=True\r\nDetail=P2.JPG,1,2,3,4\r\n"));
    Show(2);
    EXPECT_FALSE(panel->TextView);  // p2 has no text: the window went
    panel->SaveScriptClick();
    EXPECT_EQ(dir.read(QStringLiteral("p2.scr")), QByteArray("Rotate=rtNone\r\nText=False\r\n"));
    panel->DeleteScriptClick();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("p2.scr"))));
}

// While a detail page is shown no detail is made (nothing is even asked),
// and page text needs a selected page.
TEST_F(PageShow, NoDetailOnADetailPageAndNoTextWithoutPage) {
    Jpeg(QStringLiteral("p1.jpg"));
    Jpeg(QStringLiteral("p2.jpg"));
    Script("p1.jpg", "Detail=p2.jpg,1,2,30,40\r\n");
    OpenQuiet(QStringLiteral("JPG"));
    Show(0);
    panel->Text1Click();
    EXPECT_TRUE(log.events.isEmpty());
    Show(1);
    panel->Details->at(0)->Button->click();
    ScriptedPrompts sp;  // nothing scripted: no prompt may come
    panel->CreateDetail(window->Image1->x(), window->Image1->y(), 10, 10);
    EXPECT_EQ(panel->Details->size(), 1);
    EXPECT_FALSE(panel->DetailsChanged);

    // Without the page text unit the command says so.
    PageTextView::Create = nullptr;
    sp.Message(Prompt::IdOK);
    panel->Text1Click();
    EXPECT_EQ(sp.Texts().value(0), QStringLiteral("The page text window is not present in this program."));
}

// A zoom of 0 or less is refused like a text that is not a number.
TEST_F(PageShow, ZoomMustBePositive) {
    Jpeg(QStringLiteral("p1.jpg"), 200, 100);
    OpenQuiet(QStringLiteral("JPG"));
    panel->BtnFirstClick(panel->BtnFirst);
    ScriptedPrompts sp;
    for (const char* text : {"0", "-5"}) {
        sp.Message(Prompt::IdOK);
        panel->ComboPrc->setCurrentText(QLatin1String(text));
        panel->ComboPrcChange();
        EXPECT_EQ(sp.Texts().last(), QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        EXPECT_DOUBLE_EQ(panel->Zoom, 1.0);
        EXPECT_EQ(window->Image1->size(), QSize(200, 100));
    }
}

// Region copies keep a bilevel page at one bit.
TEST_F(PageShow, RegionOfABilevelPageSavedAsBitmap) {
    QImage page = PageFiles::Quadrants(64, 32);
    PageFiles::WriteTiff(dir.file(QStringLiteral("s1.tif")), page, PageFiles::TiffKind::BilevelG4);
    OpenQuiet(QStringLiteral("TIF"));
    panel->BtnFirstClick(panel->BtnFirst);
    ASSERT_EQ(window->Image1->Picture().format(), QImage::Format_Mono);
    ScriptedPrompts sp;
    sp.SaveFile(dir.winFile(QStringLiteral("cut.bmp"))).Message(Prompt::IdOK);
    panel->CopyRegion(QPoint(3, 1), QPoint(40, 20), true);
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Bitmap slice was saved as ") + dir.winFile(QStringLiteral("cut.bmp")));
    const QImage cut(dir.file(QStringLiteral("cut.bmp")));
    EXPECT_EQ(cut.size(), QSize(38, 20));
    EXPECT_EQ(cut.depth(), 1);
    EXPECT_EQ(cut.pixelColor(37, 19), window->Image1->Picture().pixelColor(40, 20));
}

// The next page is decoded while the user looks at this one: Next after a
// pause decodes nothing itself.
TEST_F(PageShow, NextPageIsDecodedInTheBackground) {
    Jpeg(QStringLiteral("p1.jpg"), 300, 200);
    Jpeg(QStringLiteral("p2.jpg"), 320, 200);
    Jpeg(QStringLiteral("p3.jpg"), 340, 200);
    OpenQuiet(QStringLiteral("JPG"));
    panel->BtnFirstClick(panel->BtnFirst);
    const int atOnce = panel->Prefetch.decodedAtOnce;
    const QString next = PageDecoder::NativePageFile(dir.winFile(QStringLiteral("p2.jpg")));
    for (int i = 0; i < 500 && !panel->Prefetch.Ready(next); ++i) QThread::msleep(5);
    ASSERT_TRUE(panel->Prefetch.Ready(next));
    panel->BtnNextClick(panel->BtnNext);
    EXPECT_EQ(panel->Prefetch.decodedAtOnce, atOnce);
    EXPECT_EQ(window->Image1->Picture().size(), QSize(320, 200));
    // Turning elsewhere drops it and decodes the page asked for.
    panel->BtnPriorClick(panel->BtnPrior);
    EXPECT_EQ(panel->Prefetch.decodedAtOnce, atOnce + 1);
    EXPECT_EQ(window->Image1->Picture().size(), QSize(300, 200));
    // A page its script turns is turned in the background as well.
    Script("p2.jpg", "Rotate=rtHalfRound\r\n");
    panel->BtnPriorClick(panel->BtnPrior);  // p3, and p1 after it
    panel->BtnFirstClick(panel->BtnFirst);  // p1: p2 is decoded and turned meanwhile
    for (int i = 0; i < 500 && !panel->Prefetch.Ready(next); ++i) QThread::msleep(5);
    const int before = panel->Prefetch.decodedAtOnce;
    panel->BtnNextClick(panel->BtnNext);
    EXPECT_EQ(panel->Prefetch.decodedAtOnce, before);
    EXPECT_EQ(panel->Rotation, 3);
    EXPECT_EQ(TopLeft(), QStringLiteral("white"));
    QFile::remove(dir.file(QStringLiteral("p2.scr")));
    panel->BtnFirstClick(panel->BtnFirst);
    // A page changed since it was decoded is decoded again.
    for (int i = 0; i < 500 && !panel->Prefetch.Ready(next); ++i) QThread::msleep(5);
    QThread::msleep(20);
    Jpeg(QStringLiteral("p2.jpg"), 360, 200);
    panel->BtnNextClick(panel->BtnNext);
    EXPECT_EQ(window->Image1->Picture().size(), QSize(360, 200));
}
