// The control panel's rotation buttons, and the commands that the printing,
// page-table, HTML, overlay-server and page-text
// units carry out. Until a unit is in place its command says that it is not
// present; each handler here is the one place where that unit is called.
#include <QComboBox>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>

#include "FImPanel.h"
#include "FOpenFTP.h"
#include "HtmlPage.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "TextFile.h"

#ifndef LUMIVARDEX_VIEWER
#include <QFileInfo>

#include "DbfFile.h"
#include "DbfRebuild.h"
#include "FDBTable.h"
#include "FImageDB.h"
#endif

// A command whose unit is not in this program says so instead of doing nothing.
static void notPresent(const QString& what) {
    // Shows an information box with a single OK button, worded by NotPresentText from the name of
    // the missing unit.
    Prompt::MessageBox(NotPresentText(what), Prompt::DlgType::Information, Prompt::Buttons::OK);
}

// ---- Rotation

namespace {

// The chosen button's background takes the palette's Dark colour and every other listed button
// takes its Button colour, so at most one of the four looks marked as the default.
void markDefault(TRadioButton* chosen, std::initializer_list<TRadioButton*> all) {
    for (TRadioButton* b : all) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Window, pal.color(b == chosen ? QPalette::Dark : QPalette::Button));
        b->setPalette(pal);
    }
}

}  // namespace

// Shared by the four single-click handlers. While printing, the click is ignored entirely:
// Rotation, the check marks and the page are all left as they were.
void TFormImPanel::rotationClick(quint8 value, TRadioButton* button, QObject* Sender) {
    if (Printing) return;
    Rotation = value;
    // All four check marks are set here, so only the button passed in is checked. This also holds
    // when the call comes from a keypad key rather than a click.
    for (TRadioButton* b : {RBnormal, RBcounter, RBclock, RBhalfround}) b->setChecked(b == button);
    // Focus goes back to the page list, but only while the panel is visible.
    if (isVisible()) PageList->setFocus();
    // A user's click shows the page again in the new rotation.
    if (Sender) ShowCurrentPage(nullptr);
}

// A double click sets DefaultRotation instead of Rotation. The check marks stay as they are and
// the page is not shown again; only the default mark moves.
void TFormImPanel::rotationDblClick(quint8 value, TRadioButton* button) {
    if (Printing) return;
    DefaultRotation = value;
    markDefault(button, {RBnormal, RBcounter, RBclock, RBhalfround});
}

// The handlers pass the codes 0 for RBnormal, 1 for RBcounter, 2 for RBclock and 3 for
// RBhalfround. FormKeyDown calls them with the button itself as Sender, so a keypad key also shows
// the page again.
void TFormImPanel::RBnormalClick(QObject* Sender) { rotationClick(0, RBnormal, Sender); }
void TFormImPanel::RBcounterClick(QObject* Sender) { rotationClick(1, RBcounter, Sender); }
void TFormImPanel::RBclockClick(QObject* Sender) { rotationClick(2, RBclock, Sender); }
void TFormImPanel::RBhalfroundClick(QObject* Sender) { rotationClick(3, RBhalfround, Sender); }
// The double-click handlers use the same four codes to set DefaultRotation.
void TFormImPanel::RBnormalDblClick() { rotationDblClick(0, RBnormal); }
void TFormImPanel::RBcounterDblClick() { rotationDblClick(1, RBcounter); }
void TFormImPanel::RBclockDblClick() { rotationDblClick(2, RBclock); }
void TFormImPanel::RBhalfroundDblClick() { rotationDblClick(3, RBhalfround); }

// ---- Page text

void TFormImPanel::Text1Click() {
    // Without a page there is no text file to name.
    const QString name = selectedName();
    if (name.isEmpty()) return;
    // The text window is made on first use through the PageTextView::Create hook. If the hook is
    // unset or yields nothing, the user is told and TextView stays null, so the next call tries
    // again.
    if (!TextView) {
        if (PageTextView::Create) TextView = PageTextView::Create();
        if (!TextView) {
            notPresent(QStringLiteral("The page text window"));
            return;
        }
    }
    // The text window is placed at the panel's left edge just below it (y plus height). It is
    // given the path of the page's .txt companion file.
    TextView->ShowPageText(x(), y() + height(), PageList::CompanionFile(PageDirectory + name, QStringLiteral("txt")));
    // Asked for by its own command, the text is meant to be typed into.
    TextView->TakeFocus();
}

// ---- Printing

void TFormImPanel::Setup1Click() { notPresent(QStringLiteral("Printer setup")); }
// Printer setup and printing only report that their unit is absent; the S and P keys reach these
// handlers as well.
void TFormImPanel::Print1Click() { notPresent(QStringLiteral("Printing")); }

// ---- HTML pages

namespace {

// The HTML page of the page selected in the panel; false after telling the
// user that it could not be written.
bool WritePageHtml(TFormImPanel* panel, const HtmlPage::PageSettings& settings) {
    // Index -1 means nothing is selected. The name is then empty and true is returned, so an
    // unselected page counts as no error and does not stop the batch loop.
    const int index = panel->PageList->currentIndex();
    const QString name = index >= 0 ? panel->PageList->currentText() : QString();
    if (name.isEmpty()) return true;
    const QString page = panel->PageDirectory + name;
    const QString textFile = PageList::CompanionFile(page, QStringLiteral("txt"));
    // A page without a text file still gets an HTML page, written with an empty text.
    const QStringList text = PathUnit::fileExists(textFile) ? TextFile::readLines(textFile) : QStringList();
    // The width is that of the image now displayed, which is why the batch loop shows each page
    // before writing it. With no image, 0 is passed.
    const int width = panel->Image ? panel->Image->width() : 0;
    const QString target = PageList::CompanionFile(page, QStringLiteral("htm"));
    QString error;
    // The lines from HtmlPage::PageLines are encoded to bytes and written to the page's .htm
    // companion; on failure, error receives the reason.
    if (TextFile::writeBytes(target, HtmlPage::EncodeLines(HtmlPage::PageLines(name, index, text, width, settings)),
                             &error))
        return true;
    Prompt::MessageBox(QStringLiteral("Cannot write file \"%1\": %2").arg(target, error), Prompt::DlgType::Error,
                       Prompt::Buttons::OK);
    // Returning false lets the batch loop in CreateHTML1Click stop at the first write that fails.
    return false;
}

}  // namespace

// Asks for the H1 text, the CSS and a width limit, then writes the HTML of either the selected
// page or, after a Yes, every page in the list.
void TFormImPanel::CreateHTML1Click() {
    HtmlPage::PageSettings settings;
    settings.h1 = Prompt::InputBox(LangMessage(1741, lfUpperFirst), QStringLiteral("H1 HTML tag"), QString());
    settings.css = Prompt::InputBox(LangMessage(1775, lfUpperFirst | lfQuestion), LangMessage(1765, lfUpperFirst),
                                    QString());
    const QString limit =
        Prompt::InputBox(LangMessage(1874, lfUpperFirst), LangMessage(1197, lfUpperFirst), QStringLiteral("0"));
    bool ok = false;
    // Blanks are trimmed before parsing, so " 800 " gives 800. An entry such as "80px" or an empty
    // one fails, and nothing is written.
    settings.widthLimit = limit.trimmed().toInt(&ok);
    if (!ok) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(limit), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return;
    }
    // Any answer other than Yes writes only the selected page.
    if (Prompt::MessageBox(LangMessage(1875, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) != Prompt::IdYes) {
        WritePageHtml(this, settings);
        return;
    }
    // Each page is shown before its HTML is written: the width written is
    // the one it is displayed with.
    const int last = PageList->count() - 1;
    // The range is 0..last, and setValue(i - 1) runs before page i. With 5 entries (the blank one
    // plus 4 pages), last is 4 and pages 1 to 4 are written.
    QProgressDialog progress(QStringLiteral("Writing HTML pages"), QStringLiteral("Cancel"), 0, last, this);
    progress.setObjectName(QStringLiteral("HtmlProgress"));
    progress.setWindowTitle(QStringLiteral("Create HTML"));
    // The dialog appears only if the run lasts longer than one second. Auto-reset is off, so the
    // dialog is not reset when its value reaches the maximum.
    progress.setMinimumDuration(1000);
    progress.setAutoReset(false);
    // Starts at 1 because entry 0 of the list is the blank entry that names no page.
    for (int i = 1; i <= last; ++i) {
        progress.setValue(i - 1);
        if (progress.wasCanceled()) break;
        // Each page is selected and shown in turn, so the last page handled stays selected after
        // the loop.
        PageList->setCurrentIndex(i);
        ShowCurrentPage(CreateHTML1);
        if (!WritePageHtml(this, settings)) break;
    }
}

// ---- The page table (a no-op in the viewer program)

#ifdef LUMIVARDEX_VIEWER
void TFormImPanel::CreateDBtable1Click() {}
// In the viewer build every page-table entry point does nothing. RenamePageRecord reports success
// and PageTableGridActive reports no grid, so callers behave as if no table were open.
void TFormImPanel::ModifyDBtable1Click() {}
void TFormImPanel::ShowDBtable1Click() {}
void TFormImPanel::ExportAccess1Click() {}
void TFormImPanel::PackDBtable1Click() {}
void TFormImPanel::OpenPageTable(const QString&) {}
void TFormImPanel::ClosePageTable() {}
void TFormImPanel::PostPageRecord() {}
void TFormImPanel::SyncPageRecord(const QString&) {}
void TFormImPanel::SetPageRecordFollowing(bool) {}
bool TFormImPanel::RenamePageRecord(const QString&) { return true; }
void TFormImPanel::DeletePageRecord() {}
void TFormImPanel::SetFieldPanelsVisible(bool) {}
void TFormImPanel::ClosePageTableGrid() {}
bool TFormImPanel::PageTableGridActive() const { return false; }
#else
// Passes CreatePageTable the length of the longest list entry; names of 8 and 12 characters give
// 12, and the blank entry adds 0.
void TFormImPanel::CreateDBtable1Click() {
    int longest = 0;
    for (int i = 0; i < PageList->count(); ++i) longest = std::max(longest, static_cast<int>(PageList->itemText(i).size()));
    const QString table = PageDirectory + QStringLiteral("images.dbf");
    // If creation fails, PageTable and the menu stay unchanged.
    if (!::CreatePageTable(table, longest)) return;
    PageTable = table;
    ::SetFieldPanelsVisible(FormImageDB, !selectedName().isEmpty());
    // Once a table exists, modifying, showing and exporting it become available; the create and
    // pack items are left as they were.
    for (QAction* a : {ModifyDBtable1, ShowDBtable1, ExportAccess1}) a->setEnabled(true);
    if (ImageWindow) ImageWindow->activateWindow();
}

// Modifies the open table, or the directory's images.dbf when none is open.
void TFormImPanel::ModifyDBtable1Click() {
    ::ModifyPageTable(PageTable.isEmpty() ? PageDirectory + QStringLiteral("images.dbf") : PageTable);
}

// Opens images.dbf of the page directory and makes it the current table. As after creation, the
// field panels show only when a page is selected.
void TFormImPanel::ShowDBtable1Click() {
    const QString table = PageDirectory + QStringLiteral("images.dbf");
    ::OpenPageTable(table);
    PageTable = table;
    ::SetFieldPanelsVisible(FormImageDB, !selectedName().isEmpty());
    if (ImageWindow) ImageWindow->activateWindow();
}

// The open dialog starts in the page directory; cancelling it leaves without exporting.
void TFormImPanel::ExportAccess1Click() {
    OpenDlgMdb.initialDir = PageDirectory;
    QString file;
    if (!Prompt::OpenFile(OpenDlgMdb, file)) return;
    ::ExportPageTable(file);
    if (ImageWindow) ImageWindow->activateWindow();
}

void TFormImPanel::PackDBtable1Click() {
    // Packing runs only while a table is open.
    if (PageTable.isEmpty()) return;
    const QString table = PageDirectory + QStringLiteral("images.dbf");
    int copied = 0;
    // If the file is missing, only a warning is given, and the count message that follows reports
    // 0.
    if (!PathUnit::fileExists(table)) {
        Prompt::MessageBox(QStringLiteral("File ") + table + QStringLiteral(" does not exist!"), Prompt::DlgType::Warning,
                           Prompt::Buttons::OK);
    } else {
        ::ClosePageTable();
        // The table is closed and forgotten before the rebuild, and it is not reopened afterwards,
        // so PageTable stays empty after packing.
        PageTable.clear();
        // Rebuilt sorted by name under unused names, then switched in.
        const QString native = PathUnit::toNative(table);
        // The table is opened only to read its column definitions and is closed again before the
        // rebuild.
        Dbf::Table t;
        if (!t.Open(native, false)) {
            Prompt::MessageBox(t.Error(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        const QList<Dbf::Column> columns = Dbf::SameColumns(t.Fields());
        t.Close();
        Dbf::RebuildOptions pack;
        // The rebuild orders records by FILE_NAME and drops deleted ones; copied receives the
        // count that the final message reports.
        pack.orderBy = QStringLiteral("FILE_NAME");
        pack.dropDeleted = true;
        QString error;
        if (!Dbf::RebuildTable(native, columns, pack, &copied, &error)) {
            Prompt::MessageBox(error, Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
    }
    Prompt::MessageBox(QStringLiteral("Total records packed ") + QString::number(copied), Prompt::DlgType::Information,
                       Prompt::Buttons::OK);
}

// These members forward to the page-table unit's free functions, so callers use the same members
// in both builds.
void TFormImPanel::OpenPageTable(const QString& TableFile) { ::OpenPageTable(TableFile); }
void TFormImPanel::ClosePageTable() { ::ClosePageTable(); }
void TFormImPanel::PostPageRecord() { ::PostPageRecord(); }
void TFormImPanel::SyncPageRecord(const QString& PageName) { ::SyncPageRecord(PageName); }
void TFormImPanel::SetPageRecordFollowing(bool Following) {
    // The flag is set only when the table form exists.
    if (FormImageDB) FormImageDB->Following = Following;
}
bool TFormImPanel::RenamePageRecord(const QString& NewName) { return ::RenamePageRecord(NewName); }
void TFormImPanel::DeletePageRecord() { ::DeletePageRecord(); }
void TFormImPanel::SetFieldPanelsVisible(bool Visible) { ::SetFieldPanelsVisible(FormImageDB, Visible); }
void TFormImPanel::ClosePageTableGrid() { ::ClosePageTableGrid(); }
bool TFormImPanel::PageTableGridActive() const { return ::PageTableGridActive(); }

// The search starts at 1 to skip the blank first entry, and the comparison is exact and
// case-sensitive.
bool TFormImPanel::PageListed(const QString& Name) const {
    for (int i = 1; i < PageList->count(); ++i)
        if (PageList->itemText(i) == Name) return true;
    return false;
}

// Modified is always set, to an invalid date-time when the file does not exist. The size returned
// is 0 for a missing file.
qint64 TFormImPanel::PageFileInfo(QDateTime& Modified) const {
    const QFileInfo fi(PathUnit::toNative(PageDirectory + selectedName()));
    Modified = fi.lastModified();
    return fi.exists() ? fi.size() : 0;
}

qint64 TFormImPanel::PagePixelCount() const {
    if (!Image) return 0;
    const QSize s = Image->Picture().size();
    // The picture's size is scaled back by JpegDivisor in each direction: a 1000x750 picture with
    // divisor 2 gives 1000*750*2*2 = 3,000,000. The width is widened to 64 bits first, so the
    // product does not overflow int.
    return static_cast<qint64>(s.width()) * s.height() * JpegDivisor * JpegDivisor;
}

// Prepares the list to be filled in table order. Self-sorting is switched off, SortMode is set to
// 4, and only the blank first entry is left.
void TFormImPanel::BeginTableOrder() {
    setPageListSorted(false);
    SortMode = 4;
    PageList->clear();
    PageList->addItem(QString());
}

void TFormImPanel::PostPageTable() {
    // The current record is written only while a table is open.
    if (!PageTable.isEmpty()) ::PostPageRecord();
}
#endif

// ---- The overlay server (main program only)

bool TFormImPanel::OverlayCallOk(const VellumcastResult& Result) {
    // A failed result is shown with its message or, when that is empty, with its code. The return
    // value lets callers stop a chain of calls at the first failure.
    if (!Result.Failed()) return true;
    Prompt::MessageBox(Result.message.isEmpty() ? QStringLiteral("Error code %1").arg(Result.code) : Result.message,
                       Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

#ifdef LUMIVARDEX_VIEWER
// The viewer program has no overlay server; its items are hidden.
void TFormImPanel::Vellumcast1Click() {}
void TFormImPanel::AddtoVellumcast1Click() {}
void TFormImPanel::ReplaceinVellumcast1Click() {}
#else
// Toggles the connection. Without a server, one is created and pointed at the page directory; with
// one, it is disconnected and dropped.
void TFormImPanel::Vellumcast1Click() {
    if (!OverlayServer) {
        QString error;
        OverlayServer = Vellumcast::CreateServer(error);
        // The check mark follows whether creation succeeded.
        Vellumcast1->setChecked(OverlayServer != nullptr);
        if (!OverlayServer) {
            Prompt::MessageBox(error, Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        // A failed SetDirectory is reported, but the server is kept and its item stays checked.
        OverlayCallOk(OverlayServer->SetDirectory(PageDirectory));
        return;
    }
    // If disconnecting fails, the server is kept and the item stays checked, so the command can be
    // tried again.
    if (!OverlayCallOk(OverlayServer->Disconnect())) {
        Vellumcast1->setChecked(true);
        return;
    }
    OverlayServer.reset();
    Vellumcast1->setChecked(false);
}

void TFormImPanel::AddtoVellumcast1Click() {
    const QString name = selectedName();
    // Both a server and a selected page are needed; otherwise nothing happens and no message is
    // shown.
    if (!OverlayServer || name.isEmpty()) return;
    OverlayCallOk(OverlayServer->AddPage(PageDirectory + name));
}

void TFormImPanel::ReplaceinVellumcast1Click() {
    const QString name = selectedName();
    if (!OverlayServer || name.isEmpty()) return;
    // The page is added between BeginReplace and EndReplace. The first failure is reported and
    // ends the sequence, so EndReplace is not sent after a failed AddPage.
    if (!OverlayCallOk(OverlayServer->BeginReplace())) return;
    if (!OverlayCallOk(OverlayServer->AddPage(PageDirectory + name))) return;
    OverlayCallOk(OverlayServer->EndReplace());
}
#endif

// ---- The FTP session that opened the viewer

void TFormImPanel::OpenFTP1Click() { ShowOpenFTP(); }

namespace {

QString lastComponent(const QString& fileName) {
    // Takes the text after the last backslash or slash: "dir\sub/p1.jpg" gives "p1.jpg". With
    // neither separator, lastIndexOf gives -1 and the whole name is returned.
    const int slash = std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'));
    return fileName.mid(slash + 1);
}

}  // namespace

void TFormImPanel::UploadToSession(const QString& FileName) {
    // Acts only while the session is synchronizing, and names the remote file by its bare name.
    if (FTPSession && FTPSession->Synchronizing()) FTPSession->UploadMatching(lastComponent(FileName));
}

void TFormImPanel::DeleteInSession(const QString& FileName) {
    if (FTPSession && FTPSession->Synchronizing()) FTPSession->DeleteRemote(lastComponent(FileName));
}

void TFormImPanel::MarkSessionChanged() {
    // Marks the session's table as changed whether or not the session is synchronizing.
    if (FTPSession) FTPSession->SetTableChanged(true);
}
