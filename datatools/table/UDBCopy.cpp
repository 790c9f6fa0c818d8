/*
 * Copies the data set of a table browser window to another store: a single-table file through
 * BatchStores, an Excel workbook, an MS Access database, or a table on an MS SQL server. Every
 * path starts with DBCopySource, which posts a pending edit first. While a copy runs,
 * DBCopyProgress disables the window, blocks closing it, and turns its Cancel into the false
 * answer of the progress callback. When the destination already exists, SelectCase asks for a copy
 * mode; the update modes also ask for an index that matches the rows. Errors and the final result
 * are shown in message boxes. InstallDBCopy hooks the two copy commands into the table browser.
 */
#include "UDBCopy.h"

#include <memory>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "BatchMove.h"
#include "BatchStores.h"
#include "DBControls.h"
#include "FSelectCase.h"
#include "FTable.h"
#include "LangVer.h"
#include "LngModule.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "OdbcTable.h"
#include "SqlDatabase.h"
#include "UMSAccess.h"
#include "UMSSql.h"
#include "XlsxExport.h"

namespace {

// Language text by id. Without a language module it shows the id in brackets, such as "[520]".
QString DBCopyText(TFormTable* form, int id) {
    return form->Lng() ? form->Lng()->GetLngText(id) : u'[' + QString::number(id) + u']';
}

void DBCopyError(const QString& message) {
    Prompt::MessageBox(message, Prompt::DlgType::Error, Prompt::Buttons::OK);
}

// Source fields that an existing table has no field for, or several fields
// whose shortened names cannot say which is whose, are named before
// anything is written; the user copies the others or nothing.
bool DBCopyUnmatchedFields(const TUnmatchedFields& unmatched) {
    // Builds one message from both kinds of problems and gives true only when the user picks OK.
    // One candidate means several source fields could fill one destination field. One source field
    // means it could fill several. Otherwise many may fill many.
    const QString comma = QStringLiteral(", ");
    QStringList text;
    if (!unmatched.missing.isEmpty())
        text << QStringLiteral("The destination table has no field for %1: %2.")
                    .arg(unmatched.missing.size() == 1 ? QStringLiteral("this field") : QStringLiteral("these fields"),
                         unmatched.missing.join(comma));
    for (const TUnmatchedFields::Unclear& u : unmatched.unclear) {
        const QString fields = u.fields.join(comma), candidates = u.candidates.join(comma);
        if (u.candidates.size() == 1)
            text << QStringLiteral("It cannot be told which of these fields the destination table's field %1 belongs to: %2.")
                        .arg(candidates, fields);
        else if (u.fields.size() == 1)
            text << QStringLiteral("It cannot be told which of the destination table's fields %1 belongs to the field %2.")
                        .arg(candidates, fields);
        else
            text << QStringLiteral("It cannot be told which of the destination table's fields %1 belongs to which of "
                                   "these fields: %2.")
                        .arg(candidates, fields);
    }
    text << QStringLiteral("Copy the other fields?");
    return Prompt::MessageBox(text.join(u' '), Prompt::DlgType::Warning, Prompt::Buttons::OKCancel) == Prompt::IdOK;
}

// Whether the last SelectCase was closed with OK: its Cancel gives the
// initial item back, which for the copy mode would be "Copy".
bool DBCopyCaseAccepted() { return FormSelectCase && FormSelectCase->result() == QDialog::Accepted; }

// Keeps the window open while a copy runs inside it.
class DBCopyCloseGuard : public QObject {
public:
    using QObject::QObject;

protected:
    // Swallows every Close event of the form while the filter is installed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The progress panel of the window for one copy: shown centred with its
// Cancel, the window's commands and grid disabled meanwhile.
class DBCopyProgress {
public:
    // Reuses a Cancel button found by name in the progress panel, or adds one. Unbinding the grid
    // keeps it from following the rows the copy walks through.
    DBCopyProgress(TFormTable* form, bool unbindGrid) : form_(form), guard_(new DBCopyCloseGuard(form)) {
        form->installEventFilter(guard_);
        cancel_ = form->PanelPrg->findChild<QPushButton*>(QStringLiteral("BtnPrgCancel"));
        if (!cancel_) {
            cancel_ = new QPushButton(form->PanelPrg);
            cancel_->setObjectName(QStringLiteral("BtnPrgCancel"));
            if (form->PanelPrg->layout()) form->PanelPrg->layout()->addWidget(cancel_);
        }
        cancel_->setText(DBCopyText(form, 520));
        cancel_->setEnabled(true);
        // The button outlives this object and the slot captures this, so the destructor must
        // disconnect it.
        connection_ = QObject::connect(cancel_, &QPushButton::clicked, [this] { cancelled_ = true; });
        if (unbindGrid) {
            form->DBGrid->SetDataSource(nullptr);
            unbound_ = true;
        }
        form->PanelBtns->setEnabled(false);
        form->DBGrid->setEnabled(false);
        form->PrgBar->setRange(0, 100);
        form->PrgBar->setValue(0);
        form->PanelPrg->adjustSize();
        form->PanelPrg->move((form->width() - form->PanelPrg->width()) / 2, (form->height() - form->PanelPrg->height()) / 2);
        form->PanelPrg->raise();
        form->PanelPrg->show();
    }
    // Puts the window back as it was. When the form is already gone, nothing is touched; the guard
    // is a child of the form and went with it.
    ~DBCopyProgress() {
        QObject::disconnect(connection_);
        if (!form_) return;
        form_->PanelPrg->hide();
        form_->PanelBtns->setEnabled(true);
        form_->DBGrid->setEnabled(true);
        if (unbound_) form_->DBGrid->SetDataSource(form_->DataSource());
        form_->removeEventFilter(guard_);
        delete guard_;
    }
    DBCopyProgress(const DBCopyProgress&) = delete;
    DBCopyProgress& operator=(const DBCopyProgress&) = delete;

    // Shows rows done of total; false once Cancel was pressed.
    bool Step(int done, int total) {
        if (!form_) return false;
        form_->PrgBar->setValue(static_cast<int>(qint64(done) * 100 / (qint64(total) + 1)));
        QCoreApplication::processEvents();
        return !cancelled_;
    }

private:
    QPointer<TFormTable> form_;
    DBCopyCloseGuard* guard_;
    QPushButton* cancel_ = nullptr;
    QMetaObject::Connection connection_;
    bool cancelled_ = false;
    bool unbound_ = false;
};

// The copy's destination on the server. An index the user defined for an
// update is made with the rows, in their transaction: a copy cancelled at
// the question about unmatched fields, or failed, leaves none behind.
class DBCopyServerTable : public TDataSetDestination {
public:
    using TDataSetDestination::TDataSetDestination;
    // Set only when the user asked for a new index on an update; Commit then creates it.
    QString NewIndexTable;
    QString NewIndexField;

    // The index is made before the rows are committed. If making it fails, the rows are rolled
    // back and the copy fails with the index error.
    bool Commit() override {
        QString error;
        if (!NewIndexField.isEmpty() && !CreateMSSqlIndex(NewIndexTable, NewIndexField, &error)) {
            Rollback();
            return Fail(error);
        }
        return TDataSetDestination::Commit();
    }
};

// The source's fields with each sized text as wide as the longest value it
// holds: SQLite keeps texts longer than their declared width, and a table
// made for them must take them whole.
QList<TFieldDef> DBCopyWideEnough(TDataSet* source, QList<TFieldDef> fields) {
    // Only sized string fields are widened, and with none the rows are not read at all. A field
    // declared as 10 that holds a 25-character value becomes 25. The source's row window is
    // restored afterwards.
    QVector<int> texts;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].type == TFieldType::String && fields[i].size > 0) texts << i;
    if (texts.isEmpty()) return fields;
    const int oldWindow = source->WindowRows();
    source->SetWindowRows(64);
    const int total = source->RecordCount();
    for (int r = 0; r < total; ++r)
        for (int i : texts) {
            const QVariant v = source->RowValue(r, i);
            // The text form is the one the field is given (see Canonical).
            if (v.isValid() && !v.isNull()) fields[i].size = qMax(fields[i].size, static_cast<int>(v.toString().size()));
        }
    source->SetWindowRows(oldWindow);
    return fields;
}

// Null when the window has no open data set, or when posting its pending edit fails.
TDataSet* DBCopySource(TFormTable* form) {
    TDataSet* ds = form->DataSet();
    if (!ds || !ds->Active()) return nullptr;
    // A pending edit goes into the copy as it stands in the store.
    if (ds->IsEditing() && !ds->Post()) return nullptr;
    return ds;
}

void CopyTableToExcel(TFormTable* form, const QString& fileName) {
    TDataSet* ds = DBCopySource(form);
    if (!ds) return;
    // An empty native path means the file's drive cannot be reached.
    const QString native = PathUnit::toNative(fileName);
    if (native.isEmpty()) {
        DBCopyError(QStringLiteral("The drive of %1 is not available").arg(fileName));
        return;
    }
    QString error;
    bool cancelled = false;
    bool ok = false;
    {
        DBCopyProgress progress(form, true);
        ok = XlsxExport::WriteDataSet(ds, native, [&](int done, int total) { return progress.Step(done, total); }, &error,
                                      &cancelled);
    }
    // A cancelled export ends without a message.
    if (cancelled) return;
    if (!ok) {
        DBCopyError(error);
        return;
    }
    Prompt::MessageBox(DBCopyText(form, 630) + u' ' + fileName + u' ' + DBCopyText(form, 710) + u'.',
                       Prompt::DlgType::Information, Prompt::Buttons::OK);
}

}  // namespace

// filterIndex is 1-based: 2 picks dBase and 5 picks MS Access. An index outside the list leaves
// selectedFilter empty. filterExts follows the order of filters, with no extension for all files.
bool DBCopySaveDlg(TFormTable* form, int filterIndex, const QString& defaultExt, QString& fileName) {
    Q_UNUSED(form);
    const QStringList filters{QStringLiteral("Textový soubor (*.txt)"),  QStringLiteral("Tabulka dBase (*.dbf)"),
                              QStringLiteral("Tabulka Paradox (*.db)"),  QStringLiteral("MS Excel (*.xls *.xlsx)"),
                              QStringLiteral("MS Access (*.mdb)"),       QStringLiteral("Všechny soubory (*)")};
    Prompt::FileRequest req;
    req.caption = DBCopyText(form, 680);
    req.filter = filters.join(QStringLiteral(";;"));
    req.selectedFilter = filters.value(filterIndex - 1);
    req.defaultExt = defaultExt;
    // Changing the type in the dialog sets its extension.
    req.filterExts = {QStringLiteral("txt"), QStringLiteral("dbf"), QStringLiteral("db"),
                      QStringLiteral("xls"), QStringLiteral("mdb"), QString()};
    // An existing table file is asked about by the copy mode instead.
    req.confirmOverwrite = false;
    return Prompt::SaveFile(req, fileName);
}

// Opens the save dialog on the dBase filter with "txt" as the default extension; CopyTableToFile
// then picks the store by the extension chosen.
void DBCopyClick(TFormTable* form) {
    QString file;
    if (!DBCopySaveDlg(form, 2, QStringLiteral("txt"), file)) return;
    CopyTableToFile(form, file);
}

void DBCopyChoiceClick(TFormTable* form) {
    // 0 is Cancel, 1 a single table, 2 MS Access, 3 MS SQL; any other answer does nothing.
    const int choice = SelectCase(form, QStringLiteral("Copy data to"), QStringLiteral("Database type"),
                                  QStringLiteral("\"Cancel\";\"Single table (DB,DBF,TXT,XLS)\";\"MS Access (MDB)\";"
                                                 "\"MS SQL database\""),
                                  0);
    switch (choice) {
        case 1: DBCopyClick(form); break;
        case 2: CopyTableToMSAccess(form, QString()); break;
        case 3: CopyTableToMSSql(form); break;
        default: break;
    }
}

void CopyTableToMSAccess(TFormTable* form, const QString& fileName) {
    QString file = fileName;
    // A given file name skips the save dialog, as CopyTableToFile does for .mdb and .accdb.
    if (file.isEmpty() && !DBCopySaveDlg(form, 5, QStringLiteral("mdb"), file)) return;
    TDataSet* ds = DBCopySource(form);
    if (!ds) return;
    // The export's database, connected and disconnected by the export.
    TDatabase databaseMDB;
    databaseMDB.setObjectName(QStringLiteral("DatabaseMDB"));
    databaseMDB.SetDatabaseName(QStringLiteral("dbAccess"));
    // The panel stays up until this function returns, covering the whole export.
    DBCopyProgress progress(form, true);
    ExportToMSAccess(ds, file, &databaseMDB, form->PrgBar, form);
}

void CopyTableToMSSql(TFormTable* form) {
    TDataSet* source = DBCopySource(form);
    if (!source) return;
    if (!ConnectMSSql(QString(), QString(), form)) return;
    // Disconnects from the server before telling the reason; an empty reason gives only the first
    // sentence.
    auto abort = [](const QString& reason) {
        DisconnectMSSql();
        Prompt::MessageBox(QStringLiteral("Copy to MS SQL server was aborted.") + (reason.isEmpty() ? QString() : u' ' + reason),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
    };
    QStringList tables;
    GetMSSqlTables(tables);
    const int chosen = SelectCaseEx(form, QStringLiteral("Export to MS SQL server"), QStringLiteral("Select table"),
                                    QuotedDelimitedText(tables), -1, true);
    // A table name counts only if the selection dialog closed with OK and an item was chosen.
    const QString name = DBCopyCaseAccepted() && chosen >= 0 ? FormSelectCase->CaseText(chosen).trimmed() : QString();
    if (name.isEmpty()) {
        abort(QString());
        return;
    }
    TBatchMove move;
    move.Source = source;
    move.Mode = TBatchMode::batCopy;
    // Rows the server refuses are counted and the copy goes on; the final message reports them.
    move.AbortOnProblem = false;
    move.OnUnmatchedFields = DBCopyUnmatchedFields;
    std::unique_ptr<TOdbcTable> newTable;
    TOdbcTable* table = nullptr;
    QString index;
    bool makeIndex = false;
    // A chosen name the server does not have leads to a new table made by the copy.
    if (MSSqlTableExists(name)) {
        QString realName = name;
        // Takes the listed spelling that matches without regard to case, the last match if there
        // are several.
        for (const QString& t : tables)
            if (t.compare(name, Qt::CaseInsensitive) == 0) realName = t;
        if (!OpenMSSqlTable(realName, form)) {
            abort(QStringLiteral("Cannot open existing table."));
            return;
        }
        table = MSSqlCurrentTable();
        // The initial item 3 is Copy. The answers map by position onto modes[].
        const int mode = SelectCase(form, QStringLiteral("Select"), QStringLiteral("Copy mode"),
                                    QStringLiteral("Append;Update;\"Append and Update\";Copy;Delete"), 3);
        // Refuses a cancelled dialog and any answer outside modes[] before it is indexed.
        if (!DBCopyCaseAccepted() || mode < 0 || mode > 4) {
            abort(QStringLiteral("Selected export table exists."));
            return;
        }
        const TBatchMode modes[] = {TBatchMode::batAppend, TBatchMode::batUpdate, TBatchMode::batAppendUpdate,
                                    TBatchMode::batCopy, TBatchMode::batDelete};
        move.Mode = modes[mode];
        // Appending matches no rows: it asks for no index.
        if ((mode == 1 || mode == 2) && !PrepareMSSqlUpdateIndex(realName, form, index, &makeIndex)) {
            abort(QStringLiteral("Selected export table exists."));
            return;
        }
    } else {
        // The new table object belongs to this function, and its presence tells TableExists that
        // the table is not on the server yet.
        newTable = std::make_unique<TOdbcTable>();
        newTable->setObjectName(QStringLiteral("MSSqlTable"));
        newTable->SetDatabase(MSSqlDatabase);
        newTable->SetTableName(name);
        table = newTable.get();
    }
    // A table made by the copy has no key: its rows are appended without one.
    if (move.Mode == TBatchMode::batCopy || move.Mode == TBatchMode::batAppend) table->SetAppendOnly(true);
    // Without a chosen index the table's own key matches the rows, as the
    // primary index does for the engine's tables.
    if (index.isEmpty() && table->Active()) index = table->KeyFields();
    DBCopyServerTable dest(table, MSSqlDatabase);
    if (!index.isEmpty()) dest.SetIndexFieldNames(index);
    const QString tableName = table->TableName();
    if (makeIndex) {
        dest.NewIndexTable = tableName;
        dest.NewIndexField = index;
    }
    // The table is closed before CreateMSSqlTable runs, and the fields are widened to the longest
    // text the source holds.
    dest.CreateTable = [table, tableName, source](const QList<TFieldDef>& fields, QString* error) {
        table->Close();
        return CreateMSSqlTable(tableName, DBCopyWideEnough(source, fields), error);
    };
    // True only for a table opened from the server; false for the one this function creates.
    dest.TableExists = [&newTable] { return !newTable; };
    move.Destination = &dest;
    bool ok = false;
    {
        DBCopyProgress progress(form, false);
        move.OnProgress = [&progress](int done, int total) { return progress.Step(done, total); };
        ok = move.Execute();
    }
    if (!ok) {
        // The table object is released before abort disconnects the server it uses.
        newTable.reset();
        abort(move.Cancelled() ? QString() : move.Error());
        return;
    }
    newTable.reset();
    DisconnectMSSql();
    // Rows the server refused are told, not passed over.
    QString text = QStringLiteral("Data copy successful.");
    // With refused rows, reports their count, MovedCount and the first problem instead of plain
    // success.
    if (move.ProblemCount() > 0)
        text = QStringLiteral("Data copy finished: %1 of %2 rows were not copied (first: %3).")
                   .arg(move.ProblemCount())
                   .arg(move.MovedCount())
                   .arg(move.FirstProblem());
    Prompt::MessageBox(text, Prompt::DlgType::Warning, Prompt::Buttons::OK);
}

// Offers the destination's current or declared index fields; with none, offers its fields to
// define a new index on. False when cancelled or when DefineIndex fails.
bool ChooseDestinationIndex(TFormTable* form, TBatchDestination* table) {
    QStringList names = table->IndexFieldNames().split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty()) names = table->DeclaredIndexFields();
    if (!names.isEmpty()) {
        const int i = SelectCase(form, QStringLiteral("Select index"), QStringLiteral("Field"), names.join(u';'), -1);
        if (i < 0 || !DBCopyCaseAccepted()) return false;
        table->SetIndexFieldNames(names.value(i).trimmed());
        return true;
    }
    QStringList fields;
    for (const TFieldDef& d : table->FieldDefs()) fields << d.name;
    const int i = SelectCase(form, QStringLiteral("Define new index"), QStringLiteral("Field"), QuotedDelimitedText(fields), -1);
    if (i < 0 || i >= fields.size() || !DBCopyCaseAccepted()) return false;
    if (!table->DefineIndex(fields[i])) {
        DBCopyError(table->Error());
        return false;
    }
    return true;
}

void CopyTableToFile(TFormTable* form, const QString& fileName) {
    // Only the part after the last backslash is used, in lower case. For example,
    // "C:\data\Out.XLSX" gives "xlsx".
    const QString ext = QFileInfo(fileName.section(u'\\', -1)).suffix().toLower();
    if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx")) {
        CopyTableToExcel(form, fileName);
        return;
    }
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb")) {
        CopyTableToMSAccess(form, fileName);
        return;
    }
    TDataSet* source = DBCopySource(form);
    if (!source) return;
    const QString native = PathUnit::toNative(fileName);
    if (native.isEmpty()) {
        DBCopyError(QStringLiteral("The drive of %1 is not available").arg(fileName));
        return;
    }
    QString error;
    // The store is chosen from the file name; null comes with an error text.
    std::unique_ptr<TBatchDestination> dest = BatchStores::Open(native, &error);
    if (!dest) {
        DBCopyError(error);
        return;
    }
    TBatchMove move;
    move.Source = source;
    move.Destination = dest.get();
    move.Mode = TBatchMode::batCopy;
    move.OnUnmatchedFields = DBCopyUnmatchedFields;
    if (dest->Exists()) {
        const int choice = SelectCase(form, QStringLiteral("Select"), QStringLiteral("Copy mode"),
                                      QStringLiteral("Append;Update;\"Append and Update\";Copy;Delete"), 3);
        // Closing the mode dialog without OK copies nothing.
        if (!DBCopyCaseAccepted()) return;
        switch (choice) {
            case 0: move.Mode = TBatchMode::batAppend; break;
            case 1: move.Mode = TBatchMode::batUpdate; break;
            case 2: move.Mode = TBatchMode::batAppendUpdate; break;
            case 3: move.Mode = TBatchMode::batCopy; break;
            case 4: move.Mode = TBatchMode::batDelete; break;
            default: return;
        }
        // Append, Update and Append and Update (choices 0 to 2) ask for the index that matches
        // rows.
        if (choice <= 2) ChooseDestinationIndex(form, dest.get());
    }
    bool ok = false;
    {
        DBCopyProgress progress(form, false);
        move.OnProgress = [&progress](int done, int total) { return progress.Step(done, total); };
        ok = move.Execute();
    }
    // A cancelled copy ends silently; other failures show the move's error.
    if (!ok && !move.Cancelled()) DBCopyError(move.Error());
}

// Makes the table browser's two copy commands run DBCopyClick and DBCopyChoiceClick.
void InstallDBCopy() {
    TableHooks::DBCopy = [](TFormTable* form) { DBCopyClick(form); };
    TableHooks::DBCopyChoice = [](TFormTable* form) { DBCopyChoiceClick(form); };
}
