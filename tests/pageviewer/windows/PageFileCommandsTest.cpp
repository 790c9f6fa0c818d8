// The control panel's page file commands on real page files: renames that
// carry the page text and script along (all or none), a series, deleting,
// the BMP copy, the wallpaper and the OCR program; and the slide show on a
// pointer that the test moves.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <QCursor>
#include <QPlainTextEdit>

#include "AppDirs.h"
#include "FNameEdit.h"
#include "FTextView.h"
#include "PageDetail.h"
#include "PageFileOps.h"
#include "PathUnit.h"
#include "ScriptedPrompts.h"
#include "Shell.h"
#include "SpelledApart.h"
#include "UAddress.h"
#include "ViewerFixture.h"
#include "Wallpaper.h"

namespace {

// Answers the file-name dialog with a name, the list-position box set.
ScriptedPrompts::ModalScript NameAnswer(const QString& name, bool keepPosition = false) {
    // The script gets the open name dialog, fills its EditName box and its CB_ListPosition box,
    // and returns IdOK so the dialog counts as accepted. It captures both values by copy, so it
    // still holds them when it runs after NameAnswer has returned.
    return [name, keepPosition](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("EditName"))->setText(name);
        d->findChild<QCheckBox*>(QStringLiteral("CB_ListPosition"))->setChecked(keepPosition);
        return int(Prompt::IdOK);
    };
}

}  // namespace

// Fixture for the page file commands on one test folder: dir, panel and window come from
// ViewerTest. Pages fills and opens the folder, Select picks a page as a user would, and Files
// reads back what the commands left on disk.
class PageFiles_ : public ViewerTest {
protected:
    // Each name becomes a 16x8 JPEG before the folder is opened for the JPG type. The list then
    // holds an empty entry at index 0 followed by the pages.
    void Pages(const QStringList& names) {
        for (const QString& n : names) Jpeg(n, 16, 8);
        OpenQuiet(QStringLiteral("JPG"));
    }
    // Calls the list's change handler itself after moving the index, so the chosen page is loaded
    // before the test goes on. A name missing from Items() gives index -1.
    void Select(const QString& name) {
        panel->PageList->setCurrentIndex(Items().indexOf(name));
        panel->PageListChange(panel->PageList);
    }
    // Directories are listed too, sorted by name and without "." or "..". A folder standing where
    // a companion should go, or the "x" folder of the colon test, therefore shows up in the
    // comparison.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
};

TEST_F(PageFiles_, RenameCarriesTextAndScriptAlong) {
    Pages({QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")});
    dir.write(QStringLiteral("p1.txt"), "text");
    dir.write(QStringLiteral("p1.scr"), "Rotate=rtNone\r\n");
    // p1.jpg has both companions, p1.txt and p1.scr; p2.jpg has none.
    Select(QStringLiteral("p1.jpg"));
    ScriptedPrompts sp;
    sp.Modal(NameAnswer(QStringLiteral("intro.jpg")));
    // Opens the name dialog, which the queued NameAnswer fills with intro.jpg.
    panel->Rename1Click();
    EXPECT_EQ(Files(), (QStringList{"intro.jpg", "intro.scr", "intro.txt", "p2.jpg"}));
    // The empty entry stays first and the renamed page takes its sorted place among the others.
    EXPECT_EQ(Items(), (QStringList{"", "intro.jpg", "p2.jpg"}));
    EXPECT_EQ(panel->PageList->currentText(), QStringLiteral("intro.jpg"));
    EXPECT_EQ(dir.read(QStringLiteral("intro.txt")), QByteArray("text"));

    // A change of case only is the same file under its new spelling.
    sp.Modal(NameAnswer(QStringLiteral("INTRO.jpg")));
    // The new name differs from the current one only in case. It is not refused as taken, and all
    // three files take the new spelling.
    panel->Rename1Click();
    EXPECT_EQ(Files(), (QStringList{"INTRO.jpg", "INTRO.scr", "INTRO.txt", "p2.jpg"}));
    // Zero pending means every queued answer was used, and no dialog was left without an answer.
    EXPECT_EQ(sp.Pending(), 0);
}

TEST_F(PageFiles_, AnExistingPageNameAsksForAnotherName) {
    Pages({QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")});
    Select(QStringLiteral("p1.jpg"));
    ScriptedPrompts sp;
    // The answers are queued in the order the boxes appear: the name P2.JPG for the dialog, OK on
    // the warning, then the reopened dialog closed with BtnCancel.
    sp.Modal(NameAnswer(QStringLiteral("P2.JPG"))).Message(Prompt::IdOK).ModalClick(QStringLiteral("BtnCancel"));
    panel->RenamePageDialog(QPoint(400, 300));
    // Text 0 comes from the first dialog, so the warning is at index 1. P2.JPG counts as taken
    // because it differs from p2.jpg only in case.
    EXPECT_EQ(sp.Texts().at(1), QStringLiteral("File P2.JPG exists. Change it."));
    EXPECT_EQ(Files(), (QStringList{"p1.jpg", "p2.jpg"}));
    EXPECT_EQ(sp.Pending(), 0);
}

// Every companion's target is checked first, and a move that fails part-way
// puts back the files moved before it.
TEST_F(PageFiles_, ARenameMovesAllThreeFilesOrNone) {
    // Each case names its failure for the trace, adds what makes the rename fail, and gives the
    // name that is tried.
    struct Case {
        const char* name;
        std::function<void(TestDir&)> fixture;
        QString newName;
    };
    // new.TXT clashes with the text's target only in case. A folder named new.scr makes the
    // script's move fail after the page has moved. The last three names are refused before
    // anything moves.
    const Case cases[] = {
        {"a companion's target exists", [](TestDir& d) { d.write(QStringLiteral("new.TXT"), "other"); }, "new.jpg"},
        {"the script's move fails", [](TestDir& d) { d.mkdir(QStringLiteral("new.scr")); }, "new.jpg"},
        {"a backslash", [](TestDir&) {}, "sub\\new.jpg"},
        {"a slash", [](TestDir&) {}, "sub/new.jpg"},
        {"two dots", [](TestDir&) {}, ".."},
    };
    // Each case gets a fresh folder, so nothing left by one case can make the next one pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir d;
        PageFiles::WriteJpeg(d.file(QStringLiteral("p1.jpg")), PageFiles::Quadrants(16, 8));
        d.write(QStringLiteral("p1.txt"), "text");
        d.write(QStringLiteral("p1.scr"), "Rotate=rtNone\r\n");
        c.fixture(d);
        // AllEntries counts the new.scr folder too, so the snapshot also checks that the fixture's
        // own entries stay as they were.
        const QStringList before = QDir(d.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        window->ShowPagesQuiet(d.winPath(), QStringLiteral("JPG"), nullptr);
        // Shows the first page, p1.jpg, so that RenamePage has a current page to work on.
        panel->BtnFirstClick(panel->BtnFirst);
        ScriptedPrompts sp;
        // A single OK answers the "It is not possible to rename the file." box that every case
        // ends in.
        sp.Message(Prompt::IdOK);
        EXPECT_FALSE(panel->RenamePage(c.newName));
        EXPECT_TRUE(sp.Texts().value(0).startsWith(QStringLiteral("It is not possible to rename the file.")));
        // Comparing against the snapshot shows all or none: no page or companion was moved, and no
        // moved file is left behind.
        EXPECT_EQ(QDir(d.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(Items(), (QStringList{"", "p1.jpg"}));
    }
}

// With the list position kept the page that followed the old name comes
// next; without, the renamed page is selected where the list puts it.
TEST_F(PageFiles_, KeepListPosition) {
    // Four pages a to d sit at indices 1 to 4, and b at index 2 is renamed. Kept z.jpg gives a, c,
    // d, z, so c, the page after b, stays at 2. Kept 0.jpg gives 0, a, c, d, and c is at 3.
    // Without keeping, z.jpg is selected at 4 and 0.jpg at 1.
    struct Case {
        const char* newName;
        bool keep;
        QString selected;
        int index;
    };
    const Case cases[] = {
        {"z.jpg", true, "c.jpg", 2},
        {"0.jpg", true, "c.jpg", 3},
        {"z.jpg", false, "z.jpg", 4},
        {"0.jpg", false, "0.jpg", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.newName)).arg(c.keep).toStdString());
        TestDir d;
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            PageFiles::WriteJpeg(d.file(QLatin1String(n)), PageFiles::Quadrants(16, 8));
        window->ShowPagesQuiet(d.winPath(), QStringLiteral("JPG"), nullptr);
        Select(QStringLiteral("b.jpg"));
        ScriptedPrompts sp;
        sp.Modal(NameAnswer(QLatin1String(c.newName), c.keep));
        panel->RenamePageDialog(QPoint(100, 100));
        // The panel remembers the state of the check box from the dialog.
        EXPECT_EQ(panel->KeepListPosition, c.keep);
        EXPECT_EQ(panel->PageList->currentText(), c.selected);
        EXPECT_EQ(panel->PageList->currentIndex(), c.index);
        // The page label counts from the list index, so the empty entry makes the first page "Page
        // 1".
        EXPECT_EQ(panel->LabelPage->text(), QStringLiteral("Page %1").arg(c.index));
        // Only a kept position shows the page that now stands there; else
        // the page on display goes by its new name.
        EXPECT_EQ(window->windowTitle().contains(QLatin1String("[c.jpg]")), c.keep);
        if (!c.keep) {
            EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Image file [%1] 16x8").arg(QLatin1String(c.newName))))
                << window->windowTitle().toStdString();
        }
    }
}

// The open text of a renamed page goes by the page's new name, its unsaved
// edits kept: saved, they reach the text beside the page, and no file of
// the old name comes back. A series shows each page first, which offers
// the edits of the page before for saving, under the name it has then.
TEST_F(PageFiles_, AnOpenTextFollowsItsPageToItsNewName) {
    // In each case page003.jpg, the page with the open text, is renamed, either alone to
    // page009.jpg or as the third page of a "_" series.
    struct Case {
        const char* name;
        bool series;
        bool keepPosition;
        QString renamed;      // the page's text file after the rename
        QStringList answers;  // the boxes that come before the text is closed
    };
    // A plain rename leaves the edits unsaved, with no box shown. Keeping the position moves on to
    // another page, which first offers the edits under page009.txt. In a series with three pages
    // and two digits, page003 becomes _03; its edits are offered while it is still named page003.
    const Case cases[] = {
        {"Bitmap Rename", false, false, "page009.txt", {}},
        {"Bitmap Rename keeping the list position", false, true, "page009.txt",
         {"Save changes in the text file %1page009.txt?"}},
        {"Rename series of bitmaps", true, false, "_03.txt", {"Save changes in the text file %1page003.txt?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir d;
        for (const char* n : {"page001.jpg", "page002.jpg", "page003.jpg"})
            PageFiles::WriteJpeg(d.file(QLatin1String(n)), PageFiles::Quadrants(16, 8));
        // The existing text gives page003.jpg a companion, so selecting that page opens it in
        // FormTextView.
        d.write(QStringLiteral("page003.txt"), "old text\r\n");
        window->ShowPagesQuiet(d.winPath(), QStringLiteral("JPG"), nullptr);
        Select(QStringLiteral("page003.jpg"));
        ASSERT_TRUE(FormTextView && FormTextView->isVisible());
        // Replacing the whole text makes the memo modified, and this is what the later save boxes
        // test.
        FormTextView->Memo1->selectAll();
        FormTextView->Memo1->insertPlainText(QStringLiteral("edited"));

        ScriptedPrompts sp;
        if (c.series) {
            // The prefix "_" for the series, then Yes on the save box it brings up.
            sp.Input(QStringLiteral("_"));
            sp.Message(Prompt::IdYes);
            panel->RenameSeries1Click();
        } else {
            sp.Modal(NameAnswer(QStringLiteral("page009.jpg"), c.keepPosition));
            // Only a kept position shows another page and offers a save, so only that case queues
            // a Yes.
            if (c.keepPosition) sp.Message(Prompt::IdYes);
            panel->Rename1Click();
        }
        QStringList asked = sp.Texts();
        // Drops the answer to the name dialog or the prefix input, so that only the save boxes are
        // compared.
        asked.removeFirst();  // the name or the prefix
        QStringList expected;
        // The expected texts carry %1 for the folder, which winPath gives with its trailing
        // separator.
        for (const QString& a : c.answers) expected << a.arg(d.winPath());
        EXPECT_EQ(asked, expected);

        // Open on the renamed page's text, the edits still unsaved where
        // nothing offered to save them.
        ASSERT_TRUE(FormTextView);
        EXPECT_EQ(FormTextView->PageTextFile(), d.winPath() + c.renamed);
        EXPECT_EQ(FormTextView->windowTitle(), QStringLiteral("Text [%1]").arg(c.renamed));
        // The edits are still unsaved only where no box offered to save them. A Yes saved them, so
        // the view reads as unmodified.
        EXPECT_EQ(FormTextView->Modified(), c.answers.isEmpty());
        FormTextView->Memo1->selectAll();
        FormTextView->Memo1->insertPlainText(QStringLiteral("edited again"));
        // Yes on the save box that closing a modified text brings up.
        sp.Message(Prompt::IdYes);
        FormTextView->CloseText();
        EXPECT_EQ(sp.Texts().last(), QStringLiteral("Save changes in the text file %1%2?").arg(d.winPath(), c.renamed));
        // The saved text ends in CRLF, as the file written at the start did.
        EXPECT_EQ(d.read(c.renamed), QByteArray("edited again\r\n"));
        // Saving under the new name must not bring back a file under the old name.
        EXPECT_FALSE(QFile::exists(d.file(QStringLiteral("page003.txt"))));
        EXPECT_EQ(sp.Pending(), 0);
    }
}

// SeriesDigits gives 2 for both 5 and 100 pages but 3 for 101. The width only pads, so with 100
// pages the hundredth is _100.jpg beside _01.jpg and _99.jpg.
TEST_F(PageFiles_, SeriesNamesAreNumberedWithEnoughDigits) {
    struct Case {
        int pages;
        const char* prefix;
        QStringList expectedSome;
        int digits;
    };
    const Case cases[] = {
        {5, "Vol1_", {"Vol1_01.jpg", "Vol1_05.jpg"}, 2},
        {100, "_", {"_01.jpg", "_99.jpg", "_100.jpg"}, 2},
        {101, "_", {"_001.jpg", "_101.jpg"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        // The number of digits is checked on its own before any files are renamed.
        EXPECT_EQ(PageFileOps::SeriesDigits(c.pages), c.digits);
        TestDir d;
        for (int i = 0; i < c.pages; ++i)
            PageFiles::WriteJpeg(d.file(QStringLiteral("s%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), PageFiles::Quadrants(8, 8));
        // Only the first page has a text, so one companion must follow it through the series.
        d.write(QStringLiteral("s0000.txt"), "first");
        window->ShowPagesQuiet(d.winPath(), QStringLiteral("JPG"), nullptr);
        // Set beforehand so the test shows that a series clears it.
        panel->KeepListPosition = true;
        ScriptedPrompts sp;
        sp.Input(QLatin1String(c.prefix));
        panel->RenameSeries1Click();
        EXPECT_FALSE(panel->KeepListPosition);
        const QStringList files = QDir(d.path()).entryList(QDir::Files);
        // One JPEG for each page plus the single text file.
        EXPECT_EQ(files.size(), c.pages + 1);
        for (const QString& n : c.expectedSome) EXPECT_TRUE(files.contains(n)) << n.toStdString();
        // The first page's text follows it.
        const QString first = PageFileOps::SeriesName(QLatin1String(c.prefix), 1, c.digits, QStringLiteral("x.jpg"));
        EXPECT_TRUE(files.contains(first.left(first.size() - 3) + QStringLiteral("txt")));
        EXPECT_EQ(sp.Pending(), 0);
    }
}

TEST_F(PageFiles_, DeleteShowsTheFollowingPageOrTheEmptyEntry) {
    Pages({QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")});
    dir.write(QStringLiteral("p2.txt"), "stays");
    ScriptedPrompts sp;
    Select(QStringLiteral("p2.jpg"));
    // No on "Delete file p2.jpg?" leaves all four entries: the empty one and three pages.
    sp.Message(Prompt::IdNo);
    panel->PageDelete1Click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Delete file p2.jpg?"));
    EXPECT_EQ(Items().size(), 4);

    // The second attempt is confirmed. p2.txt stays on disk, so deleting a page does not take its
    // text along.
    sp.Message(Prompt::IdYes);
    panel->PageDelete1Click();
    EXPECT_EQ(Items(), (QStringList{"", "p1.jpg", "p3.jpg"}));
    EXPECT_EQ(panel->PageList->currentText(), QStringLiteral("p3.jpg"));
    EXPECT_TRUE(window->windowTitle().contains(QLatin1String("[p3.jpg]")));
    EXPECT_EQ(Files(), (QStringList{"p1.jpg", "p2.txt", "p3.jpg"}));

    // p3 was the last page, so nothing follows it. The list falls back to the empty entry at 0 and
    // nothing is shown.
    sp.Message(Prompt::IdYes);
    panel->PageDelete1Click();
    EXPECT_EQ(Items(), (QStringList{"", "p1.jpg"}));
    EXPECT_EQ(panel->PageList->currentIndex(), 0);
    EXPECT_TRUE(panel->ShownPath.isEmpty());

    // A page that cannot be deleted says why, and stays listed.
    Select(QStringLiteral("p1.jpg"));
    // The file is removed behind the panel's back, so the confirmed delete fails and its box is
    // answered with OK.
    QFile::remove(dir.file(QStringLiteral("p1.jpg")));
    sp.Message(Prompt::IdYes).Message(Prompt::IdOK);
    panel->PageDelete1Click();
    EXPECT_TRUE(sp.Texts().last().startsWith(QStringLiteral("Cannot delete ")));
    EXPECT_EQ(Items(), (QStringList{"", "p1.jpg"}));
    EXPECT_EQ(sp.Pending(), 0);
}

// Pages named as cameras and Windows archives name them: a ":" anywhere
// but after a drive letter is an ordinary character, and every command
// reaches such a page with its text and script beside it. Only names that
// would lead an address elsewhere ("C:x.jpg", "x\\p9.jpg" beside a real
// "x/p9.jpg") are left out, and the information box counts them.
TEST_F(PageFiles_, PagesNamedWithAColonAreListedAndEveryCommandReachesThem) {
    // "C:x.jpg" starts like a drive and "x\\p9.jpg" holds a backslash, so these two are left out.
    // The other three colon names are listed.
    for (const char* n : {"10:30.jpg", "IMG 2023-05-01 10:30:15.jpg", "p1.jpg", "C:x.jpg", "x\\p9.jpg", "1:30.jpg"})
        Jpeg(QLatin1String(n), 16, 8);
    dir.mkdir(QStringLiteral("x"));
    // A real x/p9.jpg of a different size gives the backslash name a file that its address could
    // wrongly reach.
    Jpeg(QStringLiteral("x/p9.jpg"), 30, 30);
    dir.write(QStringLiteral("10:30.txt"), "Harbour at half past ten\r\n");
    // The script turns the page clockwise and names 1:30.jpg as the page of its one detail.
    dir.write(QStringLiteral("10:30.scr"), "Rotate=rtClock\r\nText=False\r\nDetail=1:30.jpg,1,1,4,4\r\n");
    ScriptedPrompts sp;
    // ShowPages, unlike the quiet form, shows the information box, and this OK answers it.
    sp.Message(Prompt::IdOK);
    window->ShowPages(dir.winPath(), QStringLiteral("JPG"), nullptr);
    // "10:30.jpg" sorts before "1:30.jpg" because '0' comes before ':'.
    EXPECT_EQ(Items(), (QStringList{"", "10:30.jpg", "1:30.jpg", "IMG 2023-05-01 10:30:15.jpg", "p1.jpg"}));
    EXPECT_EQ(sp.Texts().value(0), QStringLiteral("Directory: ") + dir.winPath() +
                                       QStringLiteral("\r\nRastr type: JPG\r\nPress any key for edit panel viewing.\r\n"
                                                      "2 files were left out of the list: their names hold \"\\\" or "
                                                      "begin with a drive (\"C:\"), so their addresses would lead to "
                                                      "other files or folders."));

    // Shown turned by its script, its detail on the page of its directory.
    Select(QStringLiteral("10:30.jpg"));
    EXPECT_EQ(window->CurrentPageName(), QStringLiteral("10:30.jpg"));
    // The 16x8 page, turned by its script, is shown 8x16.
    EXPECT_EQ(window->Image1->Picture().size(), QSize(8, 16));
    ASSERT_TRUE(panel->Details && panel->Details->size() == 1);
    EXPECT_EQ(panel->Details->first()->PagePath, dir.winPath() + QStringLiteral("1:30.JPG"));  // as scripts read

    // Renamed with its text and script; deleted; no page takes a name that
    // the list would leave out.
    sp.Modal(NameAnswer(QStringLiteral("10:45.jpg")));
    panel->Rename1Click();
    EXPECT_EQ(dir.read(QStringLiteral("10:45.txt")), QByteArray("Harbour at half past ten\r\n"));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("10:45.scr"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("10:30.jpg"))));
    // The four answers for CreateHTML1Click: two empty inputs, "0", then No.
    sp.Input(QString()).Input(QString()).Input(QStringLiteral("0")).Message(Prompt::IdNo);
    panel->CreateHTML1Click();
    // The page's text reaches the HTML file, whose base name follows the renamed page.
    EXPECT_TRUE(dir.read(QStringLiteral("10:45.htm")).contains("<H2>Harbour at half past ten</H2>"));
    // "D:scan.jpg" would begin with a drive, so it gets a warning, answered OK, and the reopened
    // dialog is cancelled.
    sp.Modal(NameAnswer(QStringLiteral("D:scan.jpg"))).Message(Prompt::IdOK).Modal([](QDialog*) { return int(Prompt::IdCancel); });
    panel->Rename1Click();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("10:45.jpg"))));
    Select(QStringLiteral("IMG 2023-05-01 10:30:15.jpg"));
    sp.Message(Prompt::IdYes);
    panel->PageDelete1Click();
    EXPECT_EQ(Items(), (QStringList{"", "10:45.jpg", "1:30.jpg", "p1.jpg"}));
    // The two names left out of the list are still on disk, because no command touched them.
    EXPECT_EQ(Files(), (QStringList{"10:45.htm", "10:45.jpg", "10:45.scr", "10:45.txt", "1:30.jpg", "C:x.jpg", "p1.jpg",
                                    "x", "x\\p9.jpg"}));
    EXPECT_EQ(sp.Pending(), 0);
}

TEST_F(PageFiles_, SaveAsBmpNeverOverwritesThePageAndAsksForAnotherFile) {
    // BmpName replaces the last three characters, so "scan.jpeg" becomes "scan.jBMP".
    EXPECT_EQ(PageFileOps::BmpName(QStringLiteral("scan.jpeg")), QStringLiteral("scan.jBMP"));
    Jpeg(QStringLiteral("p1.jpg"), 40, 20);
    OpenQuiet(QStringLiteral("JPG"));
    Select(QStringLiteral("p1.jpg"));
    // The 40x20 page is shown turned, and the copy is expected at 20x40.
    panel->RBclockClick(panel->RBclock);  // the copy is the page as shown: turned
    TestDir out;
    ScriptedPrompts sp;
    // Folder answers the folder choice with the output folder; OK answers the "saved" box.
    sp.Folder(out.winPath()).Message(Prompt::IdOK);
    panel->SaveAsBMP1Click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Bitmap was saved as ") + out.winPath() + QStringLiteral("p1.BMP"));
    const QImage saved(out.file(QStringLiteral("p1.BMP")), "BMP");
    EXPECT_EQ(saved.size(), QSize(20, 40));

    // Another file of that name: asked; No keeps it, Yes replaces it.
    out.write(QStringLiteral("p1.BMP"), "old");
    sp.Folder(out.winPath()).Message(Prompt::IdNo);
    panel->SaveAsBMP1Click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("File ") + out.winPath() + QStringLiteral("p1.BMP exists. Replace it?"));
    EXPECT_EQ(out.read(QStringLiteral("p1.BMP")), QByteArray("old"));
    // Yes replaces the file, then OK answers the "saved" box, and the file is a 20x40 image again.
    sp.Folder(out.winPath()).Message(Prompt::IdYes).Message(Prompt::IdOK);
    panel->SaveAsBMP1Click();
    EXPECT_EQ(QImage(out.file(QStringLiteral("p1.BMP")), "BMP").size(), QSize(20, 40));
    EXPECT_EQ(sp.Pending(), 0);
}

// Its own folder, also by a second spelling whose entries carry file
// numbers of their own (a folder typed in another case on FUSE FAT).
TEST_F(PageFiles_, SaveAsBmpRefusesABmpPageItself) {
    // A BMP page, whose BMP copy in its own folder would have the page's own name.
    PageFiles::WriteQt(dir.file(QStringLiteral("page.bmp")), PageFiles::Quadrants(40, 20), "BMP");
    const QByteArray original = dir.read(QStringLiteral("page.bmp"));
    OpenQuiet(QStringLiteral("BMP"));
    Select(QStringLiteral("page.bmp"));
    panel->RBclockClick(panel->RBclock);
    TestDir other;
    // A link in another folder gives the page folder a second path.
    const QString alias = other.file(QStringLiteral("PAGES"));
    ASSERT_TRUE(QFile::link(dir.path(), alias));
    for (const QString& folder : {dir.winPath(), other.winFile(QStringLiteral("PAGES"))}) {
        SCOPED_TRACE(folder.toStdString());
        // Set only around this one save and cleared with an empty argument straight after it, so
        // later code runs without it.
        SpelledApart::Number(alias);
        ScriptedPrompts sp;
        sp.Folder(folder).Message(Prompt::IdOK);
        panel->SaveAsBMP1Click();
        SpelledApart::Number({});
        EXPECT_TRUE(sp.Texts().last().contains(QLatin1String("is the page itself"))) << sp.Texts().last().toStdString();
        // The bytes of the page must be unchanged after the refusal, whichever folder was chosen.
        EXPECT_EQ(dir.read(QStringLiteral("page.bmp")), original);
        EXPECT_EQ(sp.Pending(), 0);
    }
}

TEST_F(PageFiles_, WallpaperThroughGsettingsOrPlainlyNotPresent) {
    Jpeg(QStringLiteral("p1.jpg"), 40, 20);
    OpenQuiet(QStringLiteral("JPG"));
    Select(QStringLiteral("p1.jpg"));
    QList<QStringList> calls;
    // The runner records each command in place of running it and reports 0, which counts as
    // success.
    Wallpaper::SetRunner([&](const QString& program, const QStringList& args) {
        calls << (QStringList{program} + args);
        return 0;
    });
    ScriptedPrompts sp;
    // With this desktop the picture is set through gsettings.
    Wallpaper::SetDesktop(QStringLiteral("ubuntu:GNOME"));
    panel->Wall1Click();
    // The copy goes into the application's data directory as a BMP and keeps the page's 40x20
    // size.
    const QString file = PathUnit::toNative(FindAppDataDirectory(QStringLiteral("Lumivardex")) + QStringLiteral("Lumivardex.BMP"));
    EXPECT_EQ(QImage(file, "BMP").size(), QSize(40, 20));
    ASSERT_EQ(calls.size(), 2);
    // The URI is the local file fully encoded. The second call sets picture-uri-dark to it as
    // well.
    EXPECT_EQ(calls[0], (QStringList{"gsettings", "set", "org.gnome.desktop.background", "picture-uri",
                                     QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}));
    EXPECT_EQ(calls[1].at(3), QStringLiteral("picture-uri-dark"));

    // A desktop that refuses it is reported.
    Wallpaper::SetRunner([](const QString&, const QStringList&) { return 1; });
    sp.Message(Prompt::IdOK);
    panel->Wall1Click();
    EXPECT_TRUE(sp.Texts().last().startsWith(QStringLiteral("Cannot set ")));

    // A KDE desktop has no way of setting the wallpaper here, and the message says so.
    Wallpaper::SetDesktop(QStringLiteral("KDE"));
    sp.Message(Prompt::IdOK);
    panel->Wall1Click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("Setting the wallpaper is not present on this desktop."));
    // The runner and desktop are reset so that later tests get the defaults.
    Wallpaper::SetRunner({});
    Wallpaper::SetDesktop(QString());
    EXPECT_EQ(sp.Pending(), 0);
}

TEST_F(PageFiles_, OcrGetsThePageAsOneArgument) {
    TestDir blanks;
    // Spaces in both the folder and the page name test that the path is not split.
    const QString pageDir = blanks.mkdir(QStringLiteral("my scans"));
    PageFiles::WriteJpeg(pageDir + QStringLiteral("/page one.jpg"), PageFiles::Quadrants(16, 8));
    window->ShowPagesQuiet(PathUnit::fromNative(pageDir), QStringLiteral("JPG"), nullptr);
    Select(QStringLiteral("page one.jpg"));
    QList<Shell::Call> calls;
    // Records each call and reports success, so no program is started.
    Shell::SetRecorder([&](const Shell::Call& c) {
        calls << c;
        return true;
    });
    // The program path itself holds a space.
    OCRProgram = PathUnit::fromNative(dir.write(QStringLiteral("ocr tool"), "#!/bin/sh\n"));
    panel->ProcessOCR1Click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].target, OCRProgram);
    // The whole page path, spaces included, is passed as one argument.
    EXPECT_EQ(calls[0].arguments, QStringList{pageDir + QStringLiteral("/page one.jpg")});

    ScriptedPrompts sp;
    // The program file does not exist: a message is shown and no call is recorded, so the count
    // stays at 1.
    OCRProgram = dir.winFile(QStringLiteral("missing"));
    sp.Message(Prompt::IdOK);
    panel->ProcessOCR1Click();
    EXPECT_EQ(sp.Texts().last(), QStringLiteral("It is not possible to find file ") + OCRProgram);
    EXPECT_EQ(calls.size(), 1);
    Shell::SetRecorder({});
    OCRProgram.clear();
}

// ---- The slide show

class SlideShow : public PageFiles_ {
protected:
    // The panel reads the pointer through SlidePointer, so the tests move the pointer field and
    // never the real cursor.
    void SetUp() override {
        PageFiles_::SetUp();
        TFormImPanel::SlidePointer = [this] { return pointer; };
        Pages({QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")});
        // The window covers x 120 to 620 and y 80 to 480, so the starting pointer at 300,300 falls
        // inside it.
        window->setGeometry(120, 80, 500, 400);
        window->show();
        panel->show();
    }
    void TearDown() override {
        // Puts back the real cursor, so that later fixtures read the true position.
        TFormImPanel::SlidePointer = [] { return QCursor::pos(); };
        PageFiles_::TearDown();
    }
    // The period answers the input box. The prompts object goes out of scope when Start returns.
    void Start(const QString& period) {
        ScriptedPrompts sp;
        sp.Input(period);
        panel->Animate1Click();
    }
    QPoint pointer{300, 300};
};

// From p3, going forward wraps to p1 and skips the empty entry. Going backward, a negative period,
// runs p2, p1 and then wraps to p3.
TEST_F(SlideShow, PeriodsDirectionAndWrapAround) {
    struct Case {
        const char* period;
        int interval;
        QStringList steps;  // the pages shown step by step from p3
    };
    // A period of "0" gives a 2000 ms interval. Other values are seconds without their sign: 5
    // gives 5000 and -3 gives 3000.
    const Case cases[] = {
        {"0", 2000, {"p1.jpg", "p2.jpg"}},
        {"5", 5000, {"p1.jpg", "p2.jpg"}},
        {"-3", 3000, {"p2.jpg", "p1.jpg", "p3.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        Select(QStringLiteral("p3.jpg"));
        Start(QLatin1String(c.period));
        ASSERT_TRUE(panel->Timer1->isActive());
        EXPECT_EQ(panel->Timer1->interval(), c.interval);
        // During the show the panel is hidden and the window has no frame.
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        for (const QString& page : c.steps) {
            // Each step runs the timer handler directly instead of waiting for the interval.
            panel->Timer1Timer();
            EXPECT_EQ(panel->PageList->currentText(), page);
            EXPECT_TRUE(window->windowTitle().contains(u'[' + page + u']'));
        }
        panel->StopSlideShow();
    }
}

TEST_F(SlideShow, APeriodThatIsNoIntegerOrTooLongForTheTimerDoesNotStart) {
    // Times 1000, 2147484 is 2147484000 ms, which is over the int timer's limit of 2147483647. "x"
    // and 99999999999 are not int values at all.
    for (const char* period : {"x", "2147484", "-2147484", "99999999999"}) {
        SCOPED_TRACE(period);
        ScriptedPrompts sp;
        sp.Input(QLatin1String(period)).Message(Prompt::IdOK);
        panel->Animate1Click();
        // The message quotes the period exactly as it was typed.
        EXPECT_EQ(sp.Texts().last(), QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(period)));
        EXPECT_FALSE(panel->Timer1->isActive());
        EXPECT_TRUE(panel->isVisible());
    }
    // 2147483 seconds is 2147483000 ms, which still fits, so this period starts the show.
    Start(QStringLiteral("2147483"));
    EXPECT_EQ(panel->Timer1->interval(), 2147483000);
    panel->StopSlideShow();
}

TEST_F(SlideShow, MouseMovesOfMoreThan20StopItAndTheWindowKeepsItsPlace) {
    const QRect place = window->geometry();
    Start(QStringLiteral("5"));
    struct Move {
        int dx, dy;
        bool stops;
    };
    // Every move is measured from 300,300, where the show started, and not from the previous
    // pointer. Offsets summing to 20 (10+10 and 20+0) keep the show running; 15+6 = 21 stops it.
    for (const Move& m : {Move{10, 10, false}, Move{-20, 0, false}, Move{15, 6, true}}) {
        pointer = QPoint(300 + m.dx, 300 + m.dy);
        window->FormMouseMove();
        EXPECT_EQ(panel->Timer1->isActive(), !m.stops) << m.dx << "," << m.dy;
    }
    // Stopping gives back the frame, the old geometry and the visible window.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->geometry(), place);
    EXPECT_TRUE(window->isVisible());

    // Shift alone stops the show too, and does nothing else.
    pointer = QPoint(300, 300);
    Start(QStringLiteral("5"));
    const int index = Index();
    int key = Qt::Key_Shift;
    // The key is passed by reference, and the handler sets it to 0 to show that it consumed Shift.
    window->FormKeyDown(key, Qt::ShiftModifier);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(panel->Timer1->isActive());
    EXPECT_EQ(Index(), index);
    // The shown page stays the same and the panel stays hidden: the show stopped and nothing else
    // happened.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(window->geometry(), place);
}
