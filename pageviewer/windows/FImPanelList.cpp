// The control panel's page list: opening a page directory, listing and
// ordering its page files, navigation, and re-reading the directory.
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QRandomGenerator>
#include <QToolButton>

#include "FImPanel.h"
#include "FRastrType.h"
#include "LangVer.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "PathUnit.h"
#include "ProgramVariant.h"
#include "Prompt.h"
#include "UCommon.h"

namespace {

// A generator seeded afresh from the system's timer, as each random order is.
QRandomGenerator freshRandom() {
    // The millisecond clock is folded to 32 bits by XORing its high half into the low half.
    return QRandomGenerator(quint32(QDateTime::currentMSecsSinceEpoch() ^ (QDateTime::currentMSecsSinceEpoch() >> 32)));
}

}  // namespace

QStringList TFormImPanel::pageItems() const {
    QStringList items;
    // Every entry is returned, including the blank first one.
    for (int i = 0; i < PageList->count(); ++i) items << PageList->itemText(i);
    return items;
}

void TFormImPanel::setPageItems(const QStringList& items) {
    // Signals are blocked, so refilling does not fire the change handler and show a page; the list
    // ends with no selection.
    const QSignalBlocker block(PageList);
    PageList->clear();
    PageList->addItems(items);
    PageList->setCurrentIndex(-1);
}

// A list that sorts itself puts its items in order at once; the selected
// page stays selected.
void TFormImPanel::setPageListSorted(bool sorted) {
    pageListSorted_ = sorted;
    // The flag only records the state; turning sorting off leaves the order as it is.
    if (!sorted) return;
    const QString selected = PageList->currentIndex() >= 0 ? PageList->currentText() : QString();
    const bool hadSelection = PageList->currentIndex() >= 0;
    QStringList items = pageItems();
    PageList::SortTexts(items);
    setPageItems(items);
    // The selection is restored by its text rather than its index, since sorting moves it.
    if (hadSelection) selectPage(PageList::IndexOfText(items, selected));
}

void TFormImPanel::selectPage(int index) {
    const QSignalBlocker block(PageList);
    // An index out of range, such as 5 in a list of 3, clears the selection to -1. Signals are
    // blocked, so selecting does not itself show a page.
    PageList->setCurrentIndex(index >= 0 && index < PageList->count() ? index : -1);
}

QString TFormImPanel::PageMask() const { return PageDirectory + QStringLiteral("*.") + RasterType; }

// Opens a directory and shows its first page.
void TFormImPanel::SetPageDirectory(const QString& Dir, bool Quiet) { openPageDirectory(Dir, Quiet, true); }

void TFormImPanel::openPageDirectory(const QString& Dir, bool Quiet, bool ShowFirst) {
    // Any table of the old directory is closed before the directory changes.
    if (!ProgramVariant::IsViewer() && !PageTable.isEmpty()) {
        ClosePageTable();
        PageTable.clear();
    }
    PageDirectory = AddBackslash(Dir);
    LabelTitle->setText(LangMessage(460, lfUpperFirst | lfColon | lfBlankAfter) + PageList::ShortTitle(PageDirectory));
    LabelTitle->setToolTip(PageDirectory);
    setPageItems({});
    // With no directory, the list stays empty and nothing more is read.
    if (PageDirectory.isEmpty()) return;

    // The raster type is asked for only when none is set; Directory1Click clears it, so a newly
    // picked directory asks again.
    if (RasterType.isEmpty()) RasterType = SelectRasterType(true);
    // Sizes apply only to JPG pages. For other types, the combo is reset to its first entry and
    // disabled.
    const bool jpeg = RasterType.toUpper() == QLatin1String("JPG");
    ComboSize->setEnabled(jpeg);
    if (!jpeg) ComboSize->setCurrentIndex(0);
    FillPageList(PageMask());
    // Index 0 is the blank entry, so no page is selected yet.
    selectPage(0);

    if (!ProgramVariant::IsViewer()) {
        QString table;
        // images.dbf is preferred over images.db when both exist.
        if (PathUnit::fileExists(PageDirectory + QStringLiteral("images.dbf"))) table = PageDirectory + QStringLiteral("images.dbf");
        else if (PathUnit::fileExists(PageDirectory + QStringLiteral("images.db"))) table = PageDirectory + QStringLiteral("images.db");
        if (!table.isEmpty()) {
            PageTable = table;
            OpenPageTable(table);
            SetFieldPanelsVisible(false);
            // With a table, create is disabled and the other table commands are enabled; without
            // one, it is the reverse.
            CreateDBtable1->setEnabled(false);
            for (QAction* a : {ModifyDBtable1, ShowDBtable1, ExportAccess1, PackDBtable1}) a->setEnabled(true);
            if (ImageWindow) ImageWindow->activateWindow();
        } else {
            CreateDBtable1->setEnabled(true);
            for (QAction* a : {ModifyDBtable1, ShowDBtable1, ExportAccess1, PackDBtable1}) a->setEnabled(false);
        }
    }
    // A directory opens on its first page, on the first open of a run as on
    // every later one; a page of the directory left behind must never pass
    // for one of this directory, so a directory without pages clears it.
    if (ShowFirst && (PageList->count() > 1 || !ShownPath.isEmpty())) {
        // With only the blank entry, index 0 is selected and shown.
        selectPage(PageList->count() > 1 ? 1 : 0);
        ShowCurrentPage(nullptr);
    }
    // If pointing the overlay server at the new directory fails, the error is reported and the
    // information box is skipped.
    if (!ProgramVariant::IsViewer() && OverlayServer && !OverlayCallOk(OverlayServer->SetDirectory(PageDirectory))) return;

    // The box tells how to use the image window, which has just been shown:
    // it opens over that window, which has the keys once the box is closed.
    Prompt::ParentScope overImages(ImageWindow);
    // Pages that the list leaves out are counted here, once.
    const QString leftOut =
        LeftOutPages == 0 ? QString()
                          : QStringLiteral("\r\n") +
                                PathUnit::leftOutNote(LeftOutPages, QStringLiteral("file"), QStringLiteral("files"),
                                                      QStringLiteral("left out of the list")) +
                                u'.';
    // Quiet suppresses only the box; LabelPageClick and Directory1Click open directories this way.
    if (!Quiet)
        Prompt::MessageBox(LangMessage(480, lfUpperFirst | lfColon | lfBlankAfter) + PageDirectory + QStringLiteral("\r\n") +
                               LangMessage(1350, lfUpperFirst | lfColon | lfBlankAfter) + RasterType +
                               QStringLiteral("\r\n") + LangMessage(1280, lfUpperFirst | lfPeriod) + leftOut,
                           Prompt::DlgType::Information, Prompt::Buttons::OK);
}

// Rebuilds the list from the disk or the FTP session in SortMode order, blank entry first, then
// selects the previous page again by its name.
void TFormImPanel::FillPageList(const QString& Mask) {
    const QString remembered = PageList->currentIndex() >= 0 ? PageList->currentText() : QString();
    setPageItems({});
    QStringList items;
    {
        WaitCursor wait;
        // Out-of-range modes fall back to name order, as does index order when IndexPosition is
        // below 2.
        if (SortMode > PageList::Unsorted) SortMode = PageList::ByName;
        if (SortMode == PageList::ByIndex && IndexPosition < 2) SortMode = PageList::ByName;
        QString dir, nameMask;
        PageList::SplitMask(Mask, dir, nameMask);
        if (SortMode == PageList::ByName || SortMode == PageList::Unsorted) {
            pageListSorted_ = SortMode == PageList::ByName;
            QStringList names;
            if (FTPSession) {
                FTPSession->ListRemotePages(RasterType, names);
                // The FTP listing drops names that fail isAddressableName, and removeIf's count
                // becomes LeftOutPages.
                LeftOutPages = int(names.removeIf([](const QString& n) { return !PathUnit::isAddressableName(n); }));
            } else {
                for (const PageList::PageFile& f : PageList::ListPageFiles(dir, nameMask, false, &LeftOutPages))
                    names << f.name;
            }
            if (SortMode == PageList::ByName) {
                PageList::SortTexts(names);
                items = names;
            } else {
                QRandomGenerator random = freshRandom();
                // Each name is inserted at a random position in 0..size. The third name, for
                // example, lands at 0, 1 or 2, since generateDouble stays below 1.
                for (const QString& n : names) items.insert(int(random.generateDouble() * (items.size() + 1)), n);
            }
        } else {
            // Size, date and index orders come from SortKeyed over the listing, and the list does
            // not sort itself.
            items = PageList::SortKeyed(PageList::ListPageFiles(dir, nameMask, true, &LeftOutPages), SortMode,
                                        IndexPosition);
            pageListSorted_ = false;
        }
        // Every list starts with the blank entry; navigation and HTML writing skip index 0.
        items.prepend(QString());
        setPageItems(items);
    }
    // If the old page is still listed, it is selected again without being redrawn. Otherwise the
    // blank entry is selected and shown.
    const int again = PageList::IndexOfText(items, remembered);
    if (again >= 0) {
        selectPage(again);
    } else {
        selectPage(0);
        ShowCurrentPage(nullptr);
    }
}

// ---- Sort commands

void TFormImPanel::OrderbyNameClick() {
    // Sorts the entries already listed rather than reading the directory again.
    SortMode = PageList::ByName;
    setPageListSorted(true);
}

void TFormImPanel::OrderbySizeClick() {
    SortMode = PageList::BySize;
    // Size and date orders read the directory again.
    FillPageList(PageMask());
}

void TFormImPanel::OrderbyDateClick() {
    SortMode = PageList::ByDate;
    FillPageList(PageMask());
}

void TFormImPanel::OrderbyIndexClick() {
    SortMode = PageList::ByIndex;
    // The default answer is the current position.
    const QString answer = Prompt::InputBox(LangMessage(1610, lfUpperFirst), LangMessage(120),
                                            QString::number(IndexPosition));
    bool ok = false;
    const int position = answer.trimmed().toInt(&ok);
    // An answer that is not a whole number is reported, and the list is left as it is.
    if (!ok) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(answer), Prompt::DlgType::Error);
        return;
    }
    IndexPosition = position;
    // A position of 1 or less is stored as 1, and the list is sorted by name instead.
    if (IndexPosition <= 1) {
        IndexPosition = 1;
        SortMode = PageList::ByName;
        setPageListSorted(true);
        return;
    }
    QStringList names = pageItems();
    // The blank entry is taken off before sorting by the character at IndexPosition, then put back
    // first.
    if (!names.isEmpty()) names.removeFirst();
    QStringList items = PageList::SortByCharAt(names, IndexPosition);
    items.prepend(QString());
    pageListSorted_ = false;
    setPageItems(items);
}

void TFormImPanel::Randomly1Click() {
    SortMode = PageList::Unsorted;
    pageListSorted_ = false;
    // With two entries or fewer (the blank one plus at most one page), there is nothing to
    // shuffle.
    if (PageList->count() <= 2) return;
    QStringList names = pageItems();
    names.removeFirst();
    QRandomGenerator random = freshRandom();
    QStringList items;
    while (!names.isEmpty()) items << names.takeAt(int(random.generateDouble() * names.size()));
    items.prepend(QString());
    setPageItems(items);
}

// ---- Navigation

void TFormImPanel::BtnFirstClick(QObject* Sender) {
    // The first page is index 1; with no pages, the current entry is shown again.
    if (PageList->count() > 1) selectPage(1);
    ShowCurrentPage(Sender);
}

void TFormImPanel::BtnPriorClick(QObject* Sender) {
    if (PageList->count() > 0) {
        const int i = PageList->currentIndex();
        // Moving back wraps from page 1 or the blank entry to the last page: with 4 entries, index
        // 1 goes to 3.
        selectPage(i <= 1 ? PageList->count() - 1 : i - 1);
    }
    ShowCurrentPage(Sender);
}

void TFormImPanel::BtnNextClick(QObject* Sender) {
    if (PageList->count() > 0) {
        const int i = PageList->currentIndex();
        // Moving forward wraps from the last page to page 1; from the blank entry it moves to 1.
        selectPage(i == PageList->count() - 1 ? 1 : i + 1);
    }
    ShowCurrentPage(Sender);
}

void TFormImPanel::BtnLastClick(QObject* Sender) {
    if (PageList->count() > 0) selectPage(PageList->count() - 1);
    ShowCurrentPage(Sender);
}

void TFormImPanel::PageListChange(QObject* Sender) { ShowCurrentPage(Sender); }

void TFormImPanel::ComboSizeChange() { ShowCurrentPage(nullptr); }

// ---- Re-reading the directory

void TFormImPanel::LabelPageClick(QObject* Sender) {
    if (!ProgramVariant::IsViewer()) {
        // In the main program, the current record is written and the grid closed before the
        // directory is read again.
        if (!PageTable.isEmpty()) PostPageRecord();
        ClosePageTableGrid();
    }
    const int kept = PageList->currentIndex();
    const QString dir = PageDirectory;
    // The kept page is shown below: the first page need not be read first.
    SetPageDirectory(QString(), true);
    // The directory is reopened quietly without showing its first page; the chosen page is shown
    // after it.
    openPageDirectory(dir, true, false);
    if (kept < PageList->count()) {
        // GoToLastPage, set by a right click on the label, picks the last page instead of the kept
        // index. If the list has shrunk below the kept index, no page is shown.
        selectPage(GoToLastPage ? PageList->count() - 1 : kept);
        ShowCurrentPage(Sender);
    }
    focusPageList();
}

void TFormImPanel::LabelPageMouseDown(Qt::MouseButton Button) {
    if (Button != Qt::RightButton) return;
    // A right click asks which page a later click on the label should go to.
    GoToLastPage = Prompt::MessageBox(QStringLiteral("On click go to the last page (Yes) or stay on the actual page (No)?"),
                                      Prompt::DlgType::Confirmation, Prompt::Buttons::YesNo) == Prompt::IdYes;
}

void TFormImPanel::Actualizelist1Click(QObject* Sender) {
    const int kept = PageList->currentIndex();
    const QString name = PageList->currentText();
    setPageItems({});
    FillPageList(PageMask());
    const int again = name.isEmpty() ? -1 : PageList::IndexOfText(pageItems(), name);
    // The page is kept by name if it is still listed; otherwise the old index is clamped to the
    // new list, so index 7 in a list of 5 becomes 4.
    selectPage(again >= 0 ? again : std::min(kept, PageList->count() - 1));
    ShowCurrentPage(Sender);
}

void TFormImPanel::Directory1Click() {
    const QString kept = PageDirectory;
    SetPageDirectory(QString(), true);
    // With RasterType cleared, the next open asks for the type again.
    RasterType.clear();
    // The folder dialog starts at the directory that was open; cancelling it leaves the panel
    // cleared.
    const QString chosen = Prompt::SelectFolder(LangMessage(480, lfUpperFirst), kept);
    if (!chosen.isEmpty()) {
        // A directory picked here is listed from the disk, not by the FTP
        // session that opened the viewer on its mirror.
        FTPSession = nullptr;
        SetPageDirectory(chosen, true);
    }
    focusPageList();
}

void TFormImPanel::focusPageList() {
    // Focus is given only while the panel is visible.
    if (isVisible()) PageList->setFocus();
}
