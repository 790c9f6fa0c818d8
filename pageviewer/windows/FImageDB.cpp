/*
 * Shows the page table, a DBF file, as a window of field panels bound to one query, and keeps that
 * query's current record in step with the page the control panel shows. The free functions at the
 * end open, create, modify and close the single form held in FormImageDB; the panel reaches them
 * through its wrappers. Showing a page calls SyncPageRecord, which finds the page's record or
 * appends one filled from the page file. While Following is set, moving to another record moves
 * the image window to that record's page, so code that moves records itself clears Following
 * around the move. PageTableChanged notes posted edits so that closing the form can mark the
 * panel's session changed.
 */
#include "FImageDB.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "Cp1250.h"
#include "DBControls.h"
#include "DbfQuery.h"
#include "FDBTable.h"
#include "FImDBQuery.h"
#include "FirstUse.h"
#include "FImPanel.h"
#include "FImages.h"
#include "FInfo.h"
#include "PathUnit.h"
#include "SqlDatabase.h"
#include "Prompt.h"
#include "TextFile.h"
#include "UDBItems.h"
#include "WDBFfile.h"

// Because this is a QPointer, it also becomes null when the form is deleted by deleteLater.
QPointer<TFormImageDB> FormImageDB;
// Set on every UpdateData, reset by OpenPageTable, and read by the destructor to mark the panel's
// session changed.
bool PageTableChanged = false;

namespace {

// These fields get info items rather than edit items; ReadFileProperties fills their values.
const QStringList kFixedFields = {QStringLiteral("FILE_NAME"), QStringLiteral("FILE_SIZE"), QStringLiteral("FILE_DATE"),
                                  QStringLiteral("IMAGESIZE"), QStringLiteral("COMPRESS")};

QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// Index 0 counts as no page, as it does in PageListed.
QString CurrentPanelPage() {
    if (!FormImPanel || FormImPanel->PageList->currentIndex() < 1) return QString();
    return FormImPanel->PageList->currentText();
}

void GoToPage(const QString& name) {
    if (!FormImPanel) return;
    if (auto* images = qobject_cast<TFormImages*>(FormImPanel->ImageWindow)) images->GoToPage(name);
}

// OpenPageTable builds the same text, so RecordOutsideResult can tell when the form already reads
// the whole table.
QString WholeTableStatement(const QString& TableFile) {
    return QStringLiteral("select * from ") + QuotedTableName(TableFile);
}

// After a query the page's record may lie outside the form's result: a query
// of the whole table, standing on that record, or none when the table holds
// no record of the page (or the form reads the whole table already).
std::unique_ptr<TDbfQuery> RecordOutsideResult(const TFormImageDB* Form, const QString& PageName) {
    if (Form->Query->SQL().join(u'\n').trimmed() == WholeTableStatement(Form->TableFile)) return nullptr;
    // A second query is used so that the form's own result and current record stay as they are.
    // The caller edits or deletes through it, and it closes when the unique_ptr goes.
    auto whole = std::make_unique<TDbfQuery>();
    whole->SetTable(Form->TableFile, PathUnit::toNative(Form->TableFile));
    whole->SetSQL(WholeTableStatement(Form->TableFile));
    if (!whole->Open() || !whole->Locate(QStringLiteral("FILE_NAME"), PageName)) return nullptr;
    return whole;
}

}  // namespace

TFormImageDB::TFormImageDB(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormImageDB"));
    setWindowTitle(QStringLiteral("Image DB table"));
    setProperty("HelpContext", 50);
    Query = new TDbfQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource = new TDataSource(this);
    DataSource->setObjectName(QStringLiteral("DataSource"));
    DataSource->SetDataSet(Query);
    // Records are made by showing pages, not by typing into an empty table.
    DataSource->SetAutoAppend(false);

    TopPanel = new QFrame(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    DBNavigator = new TDBNavigator(TopPanel);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    // There is no insert button, because records are added by FindOrAddRecord.
    DBNavigator->SetVisibleButtons({TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext,
                                    TDBNavigator::nbLast, TDBNavigator::nbDelete, TDBNavigator::nbRefresh});
    DBNavigator->SetDataSource(DataSource);
    BtnQuery = SpeedButton(TopPanel, "BtnQuery", QStringLiteral("Q"), QStringLiteral("Edit query"));
    BtnTable = SpeedButton(TopPanel, "BtnTable", QStringLiteral("T"), QStringLiteral("Show table"));
    BtnFileProp = SpeedButton(TopPanel, "BtnFileProp", QStringLiteral("P"), QStringLiteral("Read file properties"));
    BtnDefineOrder = SpeedButton(TopPanel, "BtnDefineOrder", QStringLiteral("O"),
                                 QStringLiteral("Define page list from DB table order"));
    auto* row = new QHBoxLayout(TopPanel);
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(DBNavigator);
    for (QToolButton* b : {BtnQuery, BtnTable, BtnFileProp, BtnDefineOrder}) row->addWidget(b);
    row->addStretch();

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // With no horizontal bar and a client that is not resized automatically, ScrollBoxResize sets
    // each panel to the viewport's width. It is driven by the event filter installed on the
    // viewport.
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(false);
    ScrollClient = new QWidget;
    ScrollBox->setWidget(ScrollClient);
    ScrollBox->viewport()->installEventFilter(this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(TopPanel);
    l->addWidget(ScrollBox, 1);
    resize(300, 420);

    // Panels are built in QueryAfterOpen, so they exist only after the first Open.
    connect(Query, &TDataSet::afterOpen, this, [this] { QueryAfterOpen(); });
    connect(DataSource, &TDataSource::DataChange, this, [this](TField* f) { DataSourceDataChange(f); });
    connect(DataSource, &TDataSource::UpdateData, this, [this] { DataSourceUpdateData(); });
    connect(BtnQuery, &QToolButton::clicked, this, [this] { BtnQueryClick(); });
    connect(BtnTable, &QToolButton::clicked, this, [this] { BtnTableClick(); });
    connect(BtnFileProp, &QToolButton::clicked, this, [this] { BtnFilePropClick(); });
    connect(BtnDefineOrder, &QToolButton::clicked, this, [this] { BtnDefineOrderClick(); });

    if (FormInfo) FormInfo->RegLoadFormPos(QStringLiteral("FormImageDB"), this);
}

TFormImageDB::~TFormImageDB() {
    // The destructor clears the panel's PageTable so the panel no longer asks a gone table
    // anything.
    ClosePageTableGrid();
    if (FormInfo) FormInfo->RegSaveFormPos(QStringLiteral("FormImageDB"), this);
    qDeleteAll(FieldPanels);
    FieldPanels.clear();
    if (FormImageDB == this) FormImageDB = nullptr;
    if (FormImPanel) {
        FormImPanel->PageTable.clear();
        if (PageTableChanged) FormImPanel->MarkSessionChanged();
    }
    PanelsBuilt = false;
}

bool TFormImageDB::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize) ScrollBoxResize();
    return QWidget::eventFilter(watched, event);
}

// Panels are built once per form. Fixed and auto-increment fields get info items, memos get memo
// items, and other fields get edit items, except blob and unknown fields, which get no panel.
// ORDERID gets no panel either. Each panel starts at the previous panel's bottom.
void TFormImageDB::QueryAfterOpen() {
    if (PanelsBuilt) return;
    int top = 0;
    const int width = ScrollBox->viewport()->width();
    for (const QString& name : Query->FieldNames()) {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("ORDERID")) continue;
        TField* f = Query->FindField(name);
        TDBPanel* panel = nullptr;
        if (kFixedFields.contains(upper)) {
            auto* p = new TInfoItem(ScrollClient);
            p->Attach(ScrollClient, top, name, DataSource, width);
            panel = p;
        } else if (f->IsAutoInc()) {
            auto* p = new TInfoItem(ScrollClient);
            p->Attach(ScrollClient, top, name, DataSource, width);
            panel = p;
        } else if (f->DataType() == TFieldType::Memo) {
            auto* p = new TMemoItem(ScrollClient);
            p->Attach(ScrollClient, top, name, DataSource, width);
            panel = p;
        } else if (f->DataType() != TFieldType::Blob && f->DataType() != TFieldType::Unknown) {
            auto* p = new TEditItem(ScrollClient);
            p->Attach(ScrollClient, top, name, DataSource, width);
            panel = p;
        }
        if (!panel) continue;
        // A form opened while the shown page has no record of its own keeps its panels hidden.
        panel->setVisible(PanelsVisible);
        top = panel->y() + panel->height();
        FieldPanels << panel;
    }
    // The client's height is the bottom of the last panel, so the scroll range covers all of them.
    ScrollClient->resize(width, top);
    PanelsBuilt = true;
}

// Every direct child is stretched to the viewport's width, and the client's height is set again to
// the lowest bottom.
void TFormImageDB::ScrollBoxResize() {
    const int width = ScrollBox->viewport()->width();
    int bottom = 0;
    for (QWidget* w : ScrollClient->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->resize(width, w->height());
        bottom = std::max(bottom, w->y() + w->height());
    }
    ScrollClient->resize(width, bottom);
}

// The .def file sits beside the table. In a line such as "Author=AUTHOR;20", the caption is the
// text before the first '=', and the field is the first ';' part after it, in upper case. So the
// AUTHOR panel is captioned "Author". Lines without '=' or without a field are skipped, and a
// later line for the same field replaces an earlier one.
void TFormImageDB::ApplyCaptions() {
    const QFileInfo fi(PathUnit::toNative(TableFile));
    const QString def = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".def");
    if (!QFileInfo::exists(def)) return;
    QHash<QString, QString> captions;
    for (const QString& line : TextFile::readLines(def)) {
        const int eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString field = line.mid(eq + 1).section(u';', 0, 0).trimmed().toUpper();
        if (!field.isEmpty()) captions.insert(field, line.left(eq));
    }
    for (TDBPanel* p : FieldPanels) {
        const QString field = GetItemFieldName(p).toUpper();
        if (captions.contains(field)) SetItemCaption(p, captions.value(field));
    }
}

// The window is not moved when the record names the page already shown, or when the name is empty.
void TFormImageDB::goToRecordPage() {
    TField* f = Query->FindField(QStringLiteral("FILE_NAME"));
    if (!f || !Query->Active() || Query->IsEmpty()) return;
    const QString name = f->AsString();
    if (!name.isEmpty() && name != CurrentPanelPage()) GoToPage(name);
}

// Only whole-record changes move the page, never a change to a single field. No move happens while
// editing or while Following is cleared.
void TFormImageDB::DataSourceDataChange(TField* Field) {
    if (Field || !Following || !PanelsBuilt || Query->IsEditing()) return;
    goToRecordPage();
}

void TFormImageDB::DataSourceUpdateData() { PageTableChanged = true; }

// The page must first pass the size and encoding checks. Then a pending edit is posted, and the
// page's record is looked for in the result and then in the whole table. A record is appended only
// when neither search finds one and the result can be modified.
void TFormImageDB::FindOrAddRecord(const QString& PageName) {
    TField* f = Query->FindField(QStringLiteral("FILE_NAME"));
    if (!f) return;
    // A name the field cannot hold would add a record at every view.
    if (PageName.size() > f->Size() || Cp1250::encode(PageName).size() > f->Size()) {
        Prompt::MessageBox(QStringLiteral("File name length is higher than FILE_NAME field size"),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    if (!Cp1250::canEncode(PageName)) {
        Prompt::MessageBox(QStringLiteral("File name has characters that the FILE_NAME field cannot hold"),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    // A pending edit that cannot be posted stops the search here.
    if (!Query->CheckBrowseMode()) return;
    if (Query->Locate(QStringLiteral("FILE_NAME"), PageName)) return;
    if (!Query->CanModify()) return;
    // A second record of the page would split its values between the two.
    if (RecordOutsideResult(this, PageName)) return;
    // Following is cleared so that Append's change of record does not move the image window.
    const bool following = Following;
    Following = false;
    if (Query->Append() && Query->FieldByName(QStringLiteral("FILE_NAME"))->SetAsString(PageName)) ReadFileProperties();
    // When filling the new record fails, the record is cancelled, so no half-made record stays.
    if (Query->IsEditing()) Query->Cancel();
    Following = following;
}

// When the current record is already the page's, there is no posting and no move.
bool TFormImageDB::LocatePageRecord(const QString& PageName) {
    TField* f = Query->FindField(QStringLiteral("FILE_NAME"));
    if (!f || PageName.isEmpty() || !Query->Active() || Query->IsEmpty()) return false;
    if (f->AsString() == PageName) return true;
    return Query->CheckBrowseMode() && Query->Locate(QStringLiteral("FILE_NAME"), PageName);
}

// The values come from the page shown in the panel, so the current record must be that page's.
// When a record's page is not listed, the user may delete it; an unposted insert is cancelled
// rather than deleted.
void TFormImageDB::ReadFileProperties() {
    if (!Query->Active() || !FormImPanel) return;
    TField* name = Query->FindField(QStringLiteral("FILE_NAME"));
    if (!name) return;
    if (!FormImPanel->PageListed(name->AsString())) {
        if (Prompt::MessageBox(QStringLiteral("File is not in the set. Delete the database record?"),
                               Prompt::DlgType::Warning, Prompt::Buttons::YesNo) == Prompt::IdYes) {
            if (Query->GetState() == TDataSet::State::Insert) Query->Cancel();
            else Query->Delete();
        }
        return;
    }
    if (!Query->IsEditing() && !Query->Edit()) return;
    const qint64 pixels = FormImPanel->PagePixelCount();
    QDateTime modified;
    const qint64 size = FormImPanel->PageFileInfo(modified);
    auto set = [&](const char* field, const QVariant& v) {
        if (TField* f = Query->FindField(QLatin1String(field))) f->SetValue(v);
    };
    set("IMAGESIZE", pixels);
    set("FILE_SIZE", size);
    // In 64 bits: 0 for a page without pixels, and never wider than the field.
    qint64 compress = pixels > 0 ? size * 100 / (pixels * 3) : 0;
    set("COMPRESS", std::min<qint64>(compress, 999));
    set("FILE_DATE", modified.date());
    Query->Post();
}

// Each panel marked for the query adds its condition in parentheses, and the conditions are joined
// by " and ", as in "(a) and (b)". A pending edit is posted before the query changes. Afterwards
// the first record's page is shown.
void TFormImageDB::BtnQueryClick() {
    MadeOnFirstUse(FormImDBQuery, this);
    QStringList conditions;
    for (TDBPanel* p : FieldPanels)
        if (p->UseInQuery()) conditions << u'(' + p->GetQueryCondition() + u')';
    if (Query->Active()) Query->CheckBrowseMode();
    FormImDBQuery->EditQuery(Query, TableFile, conditions.join(QStringLiteral(" and ")));
    if (!Query->Active()) return;
    Query->First();
    goToRecordPage();
}

void TFormImageDB::BtnTableClick() { ShowPageTableGrid(DataSource); }

// The panel's list is replaced by the FILE_NAME values in the query's order. Following is cleared
// so that stepping through the records moves no page.
void TFormImageDB::BtnDefineOrderClick() {
    if (!FormImPanel || !Query->Active()) return;
    Following = false;
    FormImPanel->BeginTableOrder();
    TField* f = Query->FindField(QStringLiteral("FILE_NAME"));
    for (Query->First(); f && !Query->Eof(); Query->Next()) FormImPanel->PageList->addItem(f->AsString());
    Following = true;
    Query->First();
}

// A pending edit is posted before the query closes.
void TFormImageDB::FormClose() {
    if (Query->Active()) Query->CheckBrowseMode();
    Query->Close();
}

// The form is deleted later because it is inside its own event, and the global is cleared at once
// so the entry points stop using it.
void TFormImageDB::closeEvent(QCloseEvent* e) {
    FormClose();
    e->accept();
    deleteLater();
    if (FormImageDB == this) FormImageDB = nullptr;
}

// ---------------------------------------------------------------- entry points

void OpenPageTable(const QString& TableFile) {
    // Only one form exists at a time, so an open one is closed first. Captions follow Open because
    // the panels are built in QueryAfterOpen.
    if (FormImageDB) ClosePageTable();
    FormImageDB = new TFormImageDB;
    FormImageDB->show();
    KeepWithinScreen(FormImageDB);
    FormImageDB->TableFile = TableFile;
    FormImageDB->Query->SetTable(TableFile, PathUnit::toNative(TableFile));
    FormImageDB->Query->SetSQL(QStringLiteral("select * from ") + QuotedTableName(TableFile));
    FormImageDB->Query->Open();
    FormImageDB->ApplyCaptions();
    PageTableChanged = false;
}

// The dialog is reachable through FDBFfile only while it is shown. It gets only the directory, so
// success also needs TableFile to exist afterwards.
bool CreatePageTable(const QString& TableFile, int LongestName) {
    TFDBFfile dialog;
    FDBFfile = &dialog;
    dialog.FileNameLength = LongestName + 5;
    const QFileInfo fi(TableFile);
    const QString dir = TableFile.left(std::max(TableFile.lastIndexOf(u'\\'), TableFile.lastIndexOf(u'/')) + 1);
    const bool ok = dialog.ShowDefinition(dir) == 1;
    FDBFfile = nullptr;
    if (!ok || !PathUnit::fileExists(TableFile)) return false;
    OpenPageTable(TableFile);
    return true;
}

// The table is closed so that the dialog can rewrite it. It is reopened only when the dialog
// returns 1; when cancelled, it stays closed.
void ModifyPageTable(const QString& TableFile) {
    ClosePageTable();
    const QString dir = TableFile.left(std::max(TableFile.lastIndexOf(u'\\'), TableFile.lastIndexOf(u'/')) + 1);
    TFDBFfile dialog;
    FDBFfile = &dialog;
    const bool ok = dialog.ShowDefinition(dir) == 1;
    FDBFfile = nullptr;
    if (ok) {
        OpenPageTable(TableFile);
        if (FormImPanel) FormImPanel->PageTable = TableFile;
    }
}

// The global is cleared before the delete, so the destructor's check finds it already null.
void ClosePageTable() {
    if (!FormImageDB) return;
    TFormImageDB* f = FormImageDB;
    f->FormClose();
    FormImageDB = nullptr;
    delete f;
}

void SetFieldPanelsVisible(TFormImageDB* Form, bool Visible) {
    if (!Form || Form->PanelsVisible == Visible) return;
    for (TDBPanel* p : Form->FieldPanels) p->setVisible(Visible);
    Form->PanelsVisible = Visible;
}

// Returns true only when the current record is now the page's. A name too long for FILE_NAME, for
// example, leaves another page's record current and gives false.
bool SyncPageRecord(const QString& PageName) {
    if (!FormImageDB || !FormImageDB->Query->Active()) return false;
    TField* f = FormImageDB->Query->FindField(QStringLiteral("FILE_NAME"));
    if (!f) return false;
    if (f->AsString() != PageName) FormImageDB->FindOrAddRecord(PageName);
    return !FormImageDB->Query->IsEmpty() && f->AsString() == PageName;
}

bool RenamePageRecord(const QString& OldName, const QString& NewName) {
    // True means there is nothing in the way of the rename, including when no record exists; false
    // only when the edit or the post fails.
    if (!FormImageDB || !FormImageDB->Query->Active()) return true;
    // The current record may be another page's: the page shown had none of
    // its own in the result (a name too long for FILE_NAME, or a query).
    TDbfQuery* q = FormImageDB->Query;
    std::unique_ptr<TDbfQuery> outside;
    if (!FormImageDB->LocatePageRecord(OldName)) {
        outside = RecordOutsideResult(FormImageDB, OldName);
        if (!outside) return true;
        q = outside.get();
    }
    if (!q->Edit()) return false;
    // The page shown is the one renamed: the image window stays where it is.
    const bool following = FormImageDB->Following;
    FormImageDB->Following = false;
    const bool done = q->FieldByName(QStringLiteral("FILE_NAME")) &&
                      q->FieldByName(QStringLiteral("FILE_NAME"))->SetAsString(NewName) && q->Post();
    if (!done) q->Cancel();
    FormImageDB->Following = following;
    return done;
}

void DeletePageRecord(const QString& PageName) {
    if (!FormImageDB) return;
    TDbfQuery* q = FormImageDB->Query;
    if (q->Active() && !q->CanModify()) {
        Prompt::MessageBox(QStringLiteral("Data table is not in edit mode. Change query conditions."),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
    } else if (q->Active()) {
        // Only the page's own record goes, wherever the query left it.
        if (FormImageDB->LocatePageRecord(PageName)) q->Delete();
        else if (const std::unique_ptr<TDbfQuery> outside = RecordOutsideResult(FormImageDB, PageName)) outside->Delete();
    }
    // Following is turned on again in every case, including when nothing was deleted.
    FormImageDB->Following = true;
}

void PostPageRecord() {
    if (FormImageDB && FormImageDB->Query->Active()) FormImageDB->Query->CheckBrowseMode();
}

// Empty unless it is set somewhere; ExportPageTable reports when it is empty.
std::function<bool(TDataSet*, const QString&, TDatabase*, QWidget*)> PageTableHooks::ExportToMSAccess;

void ExportPageTable(const QString& AccessFile) {
    if (!PageTableHooks::ExportToMSAccess) {
        Prompt::MessageBox(QStringLiteral("Export into MS Access is not present in this program."),
                           Prompt::DlgType::Information, Prompt::Buttons::OK);
        return;
    }
    if (!FormImageDB || !FormImageDB->Query->Active()) return;
    FormImageDB->Query->CheckBrowseMode();
    // The export's database, connected and disconnected by the export.
    TDatabase databaseMDB;
    databaseMDB.setObjectName(QStringLiteral("DatabaseMDB"));
    databaseMDB.SetDatabaseName(QStringLiteral("dbAccess"));
    PageTableHooks::ExportToMSAccess(FormImageDB->Query, AccessFile, &databaseMDB, FormImageDB);
}
