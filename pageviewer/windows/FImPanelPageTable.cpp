// The control panel's page table in the main program: the commands of its
// menu and what the shared panel asks of the table (the viewer has none; its
// answers are in FImPanelNoPageTable.cpp).
#include <QAction>
#include <QComboBox>
#include <QFileInfo>

#include "DbfFile.h"
#include "DbfRebuild.h"
#include "FDBTable.h"
#include "FImPanel.h"
#include "FImageDB.h"
#include "LangVer.h"
#include "PageWidgets.h"
#include "PathUnit.h"
#include "Prompt.h"

// The FILE_NAME width offered is based on the longest listed name; CreatePageTable adds 5 to it,
// so a longest name of 9 characters gives a field of 14. When creation fails or is cancelled,
// PageTable and the menu stay as they were.
void TFormImPanel::CreateDBtable1Click() {
    int longest = 0;
    for (int i = 0; i < PageList->count(); ++i) longest = std::max(longest, static_cast<int>(PageList->itemText(i).size()));
    const QString table = PageDirectory + QStringLiteral("images.dbf");
    if (!::CreatePageTable(table, longest)) return;
    PageTable = table;
    ::SetFieldPanelsVisible(FormImageDB, !selectedName().isEmpty());
    // The other table commands are enabled only once a table has been created.
    for (QAction* a : {ModifyDBtable1, ShowDBtable1, ExportAccess1}) a->setEnabled(true);
    if (ImageWindow) ImageWindow->activateWindow();
}

// With no table open, the default images.dbf in the page directory is the one modified.
void TFormImPanel::ModifyDBtable1Click() {
    ::ModifyPageTable(PageTable.isEmpty() ? PageDirectory + QStringLiteral("images.dbf") : PageTable);
}

// OpenPageTable closes any table already open before opening this one.
void TFormImPanel::ShowDBtable1Click() {
    const QString table = PageDirectory + QStringLiteral("images.dbf");
    ::OpenPageTable(table);
    PageTable = table;
    ::SetFieldPanelsVisible(FormImageDB, !selectedName().isEmpty());
    if (ImageWindow) ImageWindow->activateWindow();
}

// ExportPageTable warns when no export is present and does nothing when no query is open.
void TFormImPanel::ExportAccess1Click() {
    OpenDlgMdb.initialDir = PageDirectory;
    QString file;
    if (!Prompt::OpenFile(OpenDlgMdb, file)) return;
    ::ExportPageTable(file);
    if (ImageWindow) ImageWindow->activateWindow();
}

// Runs only while a table is open.
void TFormImPanel::PackDBtable1Click() {
    if (PageTable.isEmpty()) return;
    const QString table = PageDirectory + QStringLiteral("images.dbf");
    int copied = 0;
    // When the file is missing, copied stays 0, and the count message at the end still shows it.
    if (!PathUnit::fileExists(table)) {
        Prompt::MessageBox(QStringLiteral("File ") + table + QStringLiteral(" does not exist!"), Prompt::DlgType::Warning,
                           Prompt::Buttons::OK);
    } else {
        ::ClosePageTable();
        // The table is closed first because the rebuild writes the file again. Nothing reopens it
        // here, so afterwards the panel sees no table.
        PageTable.clear();
        // Rebuilt sorted by name under unused names, then switched in.
        const QString native = PathUnit::toNative(table);
        Dbf::Table t;
        if (!t.Open(native, false)) {
            Prompt::MessageBox(t.Error(), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return;
        }
        // The columns are taken from the old table, which is closed before RebuildTable replaces
        // it under the same native path.
        const QList<Dbf::Column> columns = Dbf::SameColumns(t.Fields());
        t.Close();
        // The new file holds the records sorted by FILE_NAME, without deleted ones; copied
        // receives the number written.
        Dbf::RebuildOptions pack;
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

// These members forward to the free functions of FImageDB.cpp, which act on the single form in
// FormImageDB.
void TFormImPanel::OpenPageTable(const QString& TableFile) { ::OpenPageTable(TableFile); }
void TFormImPanel::ClosePageTable() { ::ClosePageTable(); }
void TFormImPanel::PostPageRecord() { ::PostPageRecord(); }
bool TFormImPanel::SyncPageRecord(const QString& PageName) { return ::SyncPageRecord(PageName); }
// Following decides whether moving between records also moves the image window to the record's
// page.
void TFormImPanel::SetPageRecordFollowing(bool Following) {
    if (FormImageDB) FormImageDB->Following = Following;
}
bool TFormImPanel::RenamePageRecord(const QString& OldName, const QString& NewName) {
    return ::RenamePageRecord(OldName, NewName);
}
void TFormImPanel::DeletePageRecord(const QString& PageName) { ::DeletePageRecord(PageName); }
void TFormImPanel::SetFieldPanelsVisible(bool Visible) { ::SetFieldPanelsVisible(FormImageDB, Visible); }
void TFormImPanel::ClosePageTableGrid() { ::ClosePageTableGrid(); }
bool TFormImPanel::PageTableGridActive() const { return ::PageTableGridActive(); }

// Item 0 is skipped, because BeginTableOrder puts an empty entry there. The match is exact and
// case-sensitive.
bool TFormImPanel::PageListed(const QString& Name) const {
    for (int i = 1; i < PageList->count(); ++i)
        if (PageList->itemText(i) == Name) return true;
    return false;
}

// A missing file gives a size of 0 and an invalid Modified time.
qint64 TFormImPanel::PageFileInfo(QDateTime& Modified) const {
    const QFileInfo fi(PathUnit::toNative(PageDirectory + selectedName()));
    Modified = fi.lastModified();
    return fi.exists() ? fi.size() : 0;
}

// The picture was decoded at 1/JpegDivisor, so the count is scaled back: 500x250 at divisor 4
// gives 2000x1000, which is 2,000,000 pixels.
qint64 TFormImPanel::PagePixelCount() const {
    if (!Image) return 0;
    const QSize s = Image->Picture().size();
    return static_cast<qint64>(s.width()) * s.height() * JpegDivisor * JpegDivisor;
}

// The list is made unsorted so that the table's order holds. It starts with an empty entry, which
// PageListed and CurrentPanelPage treat as no page.
void TFormImPanel::BeginTableOrder() {
    setPageListSorted(false);
    SortMode = 4;
    PageList->clear();
    PageList->addItem(QString());
}

// A pending edit is posted only while a table is open.
void TFormImPanel::PostPageTable() {
    if (!PageTable.isEmpty()) ::PostPageRecord();
}
