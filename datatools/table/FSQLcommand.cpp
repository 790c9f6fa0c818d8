/*
 * Builds and runs the SQL console window: a splitter holds the table, field and value pickers on
 * the left and the statement memo on the right, with the action buttons below. SetDatabase binds
 * the window's own Query and Table to a database and refills the table list, so the pickers work
 * only after it. Picking a table opens Table to list its fields, and reading values runs a
 * distinct select through Query. The popup menu and the Ctrl shortcuts turn the choices into
 * statement text through FieldRef, TableRef and Quoted. Execute prepares the memo's text on the
 * shared SQLite connection, refuses several statements and transaction control, and rolls back any
 * transaction the statement leaves open; Show opens the text in a new query inside a table
 * browser.
 */
#include "FSQLcommand.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTime>
#include <QVBoxLayout>
#include <sqlite3.h>

#include "FTable.h"
#include "FileNameViews.h"
#include "Log.h"
#include "Prompt.h"
#include "SqliteStatement.h"
#include "SqlDataSet.h"
#include "TextFile.h"
#include "FirstUse.h"

// The one console window; MadeOnFirstUse in ShowSQLCommand creates it, and the QPointer turns null
// if the window is ever deleted.
QPointer<TFormSQLcommand> FormSQLcommand;

namespace {

// Creates a widget owned by parent through Qt's parent chain and gives it the object name.
template <class W>
W* Named(const char* name, QWidget* parent) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = Named<QPushButton>(name, parent);
    b->setText(caption);
    return b;
}

// The save and load dialogs offer ".sql" files first and any file second.
const QString kSqlFilter = QStringLiteral("SQL command file (*.sql);;Any file (*)");

// Whether what follows a statement is only blanks and comments.
bool OnlyBlanks(sqlite3* h, const char* tail) {
    // Each pass prepares the next piece of text: text holding only blanks or comments prepares to
    // a null statement, and any real statement or prepare error means the text is not blank. For
    // example, after "select 1; select 2" the tail " select 2" prepares to a statement, so the
    // result is false.
    while (tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        if (sqlite3_prepare_v2(h, tail, -1, &stmt, &next) != SQLITE_OK) return false;
        const bool statement = stmt != nullptr;
        sqlite3_finalize(stmt);
        if (statement) return false;
        // If the prepare consumed nothing, stop rather than loop forever on the same text.
        if (next == tail) break;
        tail = next;
    }
    return true;
}

}  // namespace

TFormSQLcommand::TFormSQLcommand(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("FormSQLcommand"));
    setWindowTitle(QStringLiteral("SQL command"));
    setMinimumSize(400, 300);

    Panel1 = Named<QWidget>("Panel1", this);
    btnExecute = Button("btnExecute", QStringLiteral("Execute"), Panel1);
    btnShow = Button("btnShow", QStringLiteral("Show result"), Panel1);
    btnTable = Button("btnTable", QStringLiteral("Show table"), Panel1);
    btnClear = Button("btnClear", QStringLiteral("Clear"), Panel1);
    cbBrackets = Named<QCheckBox>("cbBrackets", Panel1);
    cbBrackets->setText(QStringLiteral("Names in []"));
    cbRequestLive = Named<QCheckBox>("cbRequestLive", Panel1);
    cbRequestLive->setText(QStringLiteral("Result can be editable"));
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 4, 4, 4);
    for (QWidget* w : {static_cast<QWidget*>(btnExecute), static_cast<QWidget*>(btnShow),
                       static_cast<QWidget*>(btnTable), static_cast<QWidget*>(btnClear)})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(cbBrackets);
    bottom->addWidget(cbRequestLive);

    Splitter1 = Named<QSplitter>("Splitter1", this);
    Panel2 = Named<QWidget>("Panel2", Splitter1);
    LabelTbls = Named<QLabel>("LabelTbls", Panel2);
    LabelTbls->setText(QStringLiteral("Tables (insert: CTRL-T)"));
    cbTbls = Named<QComboBox>("cbTbls", Panel2);
    LabelFlds = Named<QLabel>("LabelFlds", Panel2);
    LabelFlds->setText(QStringLiteral("Fields (insert: CTRL-I)"));
    cbFlds = Named<QComboBox>("cbFlds", Panel2);
    btnReadValues = Button("btnReadValues", QStringLiteral("->"), Panel2);
    btnReadValues->setToolTip(QStringLiteral("Read values"));
    btnReadValues->setEnabled(false);
    btnReadValues->setMaximumWidth(32);
    LabelVals = Named<QLabel>("LabelVals", Panel2);
    LabelVals->setText(QStringLiteral("Values (insert: CTRL-L)"));
    ListVals = Named<QListWidget>("ListVals", Panel2);
    ListVals->setSortingEnabled(true);
    auto* left = new QVBoxLayout(Panel2);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(LabelTbls);
    left->addWidget(cbTbls);
    left->addWidget(LabelFlds);
    auto* fields = new QHBoxLayout;
    fields->addWidget(cbFlds, 1);
    fields->addWidget(btnReadValues);
    left->addLayout(fields);
    left->addWidget(LabelVals);
    left->addWidget(ListVals, 1);

    MemoSQL = Named<QPlainTextEdit>("MemoSQL", Splitter1);
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees Ctrl-T, Ctrl-I and Ctrl-L before the memo does, so it can insert names in
    // place of the key.
    MemoSQL->installEventFilter(this);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(MemoSQL);
    // Only the memo grows when the window is resized; the picker panel keeps its width.
    Splitter1->setStretchFactor(1, 1);

    SQLPopup = new QMenu(this);
    SQLPopup->setObjectName(QStringLiteral("SQLPopup"));
    // Adds one popup entry with its object name and connects it to the given member slot.
    auto action = [this](const char* name, const QString& caption, void (TFormSQLcommand::*slot)()) {
        QAction* a = SQLPopup->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    I_Update = action("I_Update", QStringLiteral("&Replace command"), &TFormSQLcommand::I_UpdateClick);
    I_Query = action("I_Query", QStringLiteral("&Query (SELECT)"), &TFormSQLcommand::I_QueryClick);
    SQLPopup->addSeparator();
    I_Quotted = action("I_Quotted", QStringLiteral("Quo&tted"), &TFormSQLcommand::I_QuottedClick);
    SQLPopup->addSeparator();
    I_Save = action("I_Save", QStringLiteral("&Save"), &TFormSQLcommand::I_SaveClick);
    I_Load = action("I_Load", QStringLiteral("&Load"), &TFormSQLcommand::I_LoadClick);
    connect(MemoSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SQLPopup->popup(MemoSQL->viewport()->mapToGlobal(at)); });

    // Query serves the value reader and Table serves the field list and the table browser; both
    // are children of the window.
    Query = new TSqlQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Table = new TSqlTable(this);
    Table->setObjectName(QStringLiteral("Table"));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(Splitter1, 1);
    main->addWidget(Panel1);

    connect(cbTbls, &QComboBox::currentIndexChanged, this, &TFormSQLcommand::cbTblsChange);
    connect(cbFlds, &QComboBox::currentIndexChanged, this, &TFormSQLcommand::cbFldsChange);
    connect(btnReadValues, &QPushButton::clicked, this, &TFormSQLcommand::btnReadValuesClick);
    connect(btnExecute, &QPushButton::clicked, this, &TFormSQLcommand::btnExecuteClick);
    connect(btnShow, &QPushButton::clicked, this, &TFormSQLcommand::btnShowClick);
    connect(btnTable, &QPushButton::clicked, this, &TFormSQLcommand::btnTableClick);
    connect(btnClear, &QPushButton::clicked, this, &TFormSQLcommand::btnClearClick);

    resize(640, 420);
    // Centres the window on the primary screen when there is one.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

TFormSQLcommand::~TFormSQLcommand() {
    // Both data sets are closed before their children are destroyed, so no read stays open on the
    // database.
    Table->Close();
    Query->Close();
}

void TFormSQLcommand::SetDatabase(TDatabase* database) {
    database_ = database;
    // Both data sets are closed before they are bound to the new database, so neither keeps a
    // table of the old one open.
    Table->Close();
    Query->Close();
    Query->SetDatabase(database);
    Table->SetDatabase(database);
    {
        // Signals are blocked while the list is refilled, so cbTblsChange runs exactly once,
        // called explicitly below with no table chosen; that clears the fields and values and
        // hides btnTable.
        const QSignalBlocker block(cbTbls);
        cbTbls->clear();
        QStringList names = database ? database->TableNames() : QStringList();
        names.sort(Qt::CaseInsensitive);
        cbTbls->addItems(names);
        cbTbls->setCurrentIndex(-1);
    }
    cbTblsChange();
    QString dir = database ? database->Path() : QString();
    // The table directory always ends in a backslash when it is not empty, e.g. "data" becomes
    // "data\", and the file dialogs start from it.
    if (!dir.isEmpty() && !dir.endsWith(u'\\')) dir += u'\\';
    tableDir_ = dir;
    // The caption shows the directory, or the database's name when it has no path.
    setWindowTitle(QStringLiteral("SQL Command [") + (dir.isEmpty() && database ? database->DatabaseName() : dir) + u']');
}

// ---------------------------------------------------------------- names

QString TFormSQLcommand::FieldRef(const QString& name) const {
    // Without brackets the trimmed name is returned as it is. With them, " t.name " becomes
    // "[t].[name]".
    QString n = name.trimmed();
    if (!cbBrackets->isChecked()) return n;
    n.replace(u'.', QStringLiteral("].["));
    return u'[' + n + u']';
}

QString TFormSQLcommand::TableRef(const QString& name) const {
    // A table's name is one identifier, dots and all: split it would name a
    // table of another schema.
    const QString n = name.trimmed();
    return cbBrackets->isChecked() ? u'[' + n + u']' : n;
}

QString TFormSQLcommand::Quoted(const QString& value) {
    QString v = value;
    // Inner quotes are doubled: O'Brien becomes 'O''Brien'.
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// An index of -1 means nothing is chosen and gives an empty string; the same holds for the field
// list.
QString TFormSQLcommand::ChosenTable() const { return cbTbls->currentIndex() >= 0 ? cbTbls->currentText() : QString(); }
QString TFormSQLcommand::ChosenField() const { return cbFlds->currentIndex() >= 0 ? cbFlds->currentText() : QString(); }
QString TFormSQLcommand::ChosenValue() const {
    QListWidgetItem* item = ListVals->currentItem();
    // A current item counts only while it is also selected.
    return item && item->isSelected() ? item->text() : QString();
}

// ---------------------------------------------------------------- pickers

void TFormSQLcommand::cbTblsChange() {
    // Table is closed first because it is about to be bound to another table name.
    Table->Close();
    {
        // Signals stay blocked while the fields are refilled, and cbFldsChange runs once at the
        // end, with no field current, which disables btnReadValues.
        const QSignalBlocker block(cbFlds);
        cbFlds->clear();
        const QString table = ChosenTable();
        if (!table.isEmpty()) {
            // The list holds the tables' own names; the data set takes a file name.
            Table->SetTableName(table + QStringLiteral(".db"));
            if (Table->Open()) {  // the engine's message is shown when it fails
                QStringList names = Table->FieldNames();
                names.sort(Qt::CaseInsensitive);
                cbFlds->addItems(names);
            }
        }
        cbFlds->setCurrentIndex(-1);
        btnTable->setVisible(!table.isEmpty());
    }
    cbFldsChange();
}

void TFormSQLcommand::cbFldsChange() {
    ListVals->clear();
    btnReadValues->setEnabled(!ChosenField().isEmpty());
}

void TFormSQLcommand::btnReadValuesClick() {
    const QString field = ChosenField(), table = ChosenTable();
    if (field.isEmpty() || table.isEmpty()) return;
    const QString prefix = Prompt::InputBox(QStringLiteral("Field ") + field, QStringLiteral("Start with"), QString());
    ListVals->clear();
    Query->Close();
    // Parameters from an earlier read are cleared, so a statement without "?" is not given a stale
    // prefix.
    Query->ClearParams();
    QString sql = QStringLiteral("select distinct ") + FieldRef(field) + QStringLiteral(" from ") + TableRef(table);
    if (!prefix.isEmpty()) {
        // The prefix is bound, never written into the statement.
        sql += QStringLiteral("\nwhere ") + FieldRef(field) + QStringLiteral(" like ?");
        // A prefix of "Ab" is bound as "Ab%", so only values starting with it are read; an empty
        // prefix reads every distinct value.
        Query->SetParam(0, prefix + u'%');
    }
    Query->SetSQL(sql);
    if (!Query->Open()) return;  // the engine's message is shown
    QStringList values;
    Query->DisableControls();
    // The walk stops at the end of the result, or at once when the result is empty.
    for (Query->First(); !Query->Eof() && !Query->IsEmpty(); Query->Next()) values << Query->Field(0)->AsString();
    Query->EnableControls();
    Query->Close();
    // The list sorts itself, so the values appear in order whatever order the query returned them
    // in.
    ListVals->addItems(values);
}

// ---------------------------------------------------------------- statements

void TFormSQLcommand::I_QueryClick() {
    // The where clause is added only when a value is selected; its value is written as a quoted
    // literal.
    QString sql = QStringLiteral("select * from ") + TableRef(ChosenTable());
    const QString value = ChosenValue();
    if (ListVals->currentItem() && ListVals->currentItem()->isSelected())
        sql += QStringLiteral("\nwhere ") + FieldRef(ChosenField()) + u'=' + Quoted(value);
    MemoSQL->setPlainText(sql);
}

void TFormSQLcommand::I_UpdateClick() {
    // The field is set to an empty literal, for the user to edit before running the statement.
    QString sql = QStringLiteral("update ") + TableRef(ChosenTable()) + QStringLiteral(" set ") +
                  FieldRef(ChosenField()) + QStringLiteral("=''");
    const QString value = ChosenValue();
    if (ListVals->currentItem() && ListVals->currentItem()->isSelected())
        sql += QStringLiteral("\nwhere ") + FieldRef(ChosenField()) + u'=' + Quoted(value);
    MemoSQL->setPlainText(sql);
}

void TFormSQLcommand::I_QuottedClick() {
    QTextCursor c = MemoSQL->textCursor();
    // The selection as one SQL literal: a line break in it stays a line break.
    const QString selected = c.selectedText().replace(QChar(0x2029), u'\n');
    c.insertText(Quoted(selected));
    MemoSQL->setTextCursor(c);
}

void TFormSQLcommand::Insert(const QString& text) {
    QTextCursor c = MemoSQL->textCursor();
    // The text replaces any selection and lands at the cursor.
    c.insertText(text);
    MemoSQL->setTextCursor(c);
}

bool TFormSQLcommand::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MemoSQL && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl on its own counts; Ctrl with Shift or Alt goes to the memo unchanged.
        if (key->modifiers() == Qt::ControlModifier) {
            switch (key->key()) {
                case Qt::Key_T:
                    if (!ChosenTable().isEmpty()) Insert(FieldRef(ChosenTable()));
                    // The key is consumed even when nothing is chosen, so the memo never receives
                    // Ctrl-T, Ctrl-I or Ctrl-L.
                    return true;
                case Qt::Key_I:
                    if (!ChosenField().isEmpty()) Insert(FieldRef(ChosenField()));
                    return true;
                case Qt::Key_L:
                    if (ListVals->currentItem() && ListVals->currentItem()->isSelected()) Insert(ChosenValue());
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormSQLcommand::I_SaveClick() {
    Prompt::FileRequest req;
    req.caption = QStringLiteral("Save sql command");
    req.filter = kSqlFilter;
    req.defaultExt = QStringLiteral("sql");
    req.filterExts = {QStringLiteral("sql"), QString()};
    req.initialDir = tableDir_;
    QString file;
    if (!Prompt::SaveFile(req, file)) return;
    QString error;
    // The memo is written line by line; a failure shows the file's name and the writer's error
    // text.
    if (!TextFile::writeLinesLossless(file, MemoSQL->toPlainText().split(u'\n'), &error))
        Prompt::MessageBox(QStringLiteral("Cannot write %1: %2").arg(file, error), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
}

void TFormSQLcommand::I_LoadClick() {
    Prompt::FileRequest req;
    req.caption = QStringLiteral("Open sql command");
    req.filter = kSqlFilter;
    req.initialDir = tableDir_;
    QString file;
    if (!Prompt::OpenFile(req, file)) return;
    const TextFile::ReadResult r = TextFile::read(file);
    if (!r.ok) {
        Prompt::MessageBox(QStringLiteral("Cannot read %1: %2").arg(file, r.error), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return;
    }
    // The file's lines are joined with "\n" and replace the memo's whole text.
    MemoSQL->setPlainText(r.lines.join(u'\n'));
}

// ---------------------------------------------------------------- running

bool TFormSQLcommand::btnExecuteClick() {
    // Why the statement did not run: the engine's own text is only logged,
    // the console's refusals are also shown, as the user can act on them.
    QString reason;
    // A refusal stays true for the console's own reasons, so they are shown; it turns false only
    // when the engine's message becomes the reason.
    bool refused = true;
    sqlite3* h = database_ ? database_->Handle() : nullptr;
    if (!h) {
        reason = QStringLiteral("the database is not connected");
    } else {
        if (FileNameViews::Installed()) FileNameViews::Refresh(h);
        const QByteArray text = MemoSQL->toPlainText().toUtf8();
        // Every statement of the text is prepared (those after the first
        // only to tell that there are some), and preparing a PRAGMA can be
        // enough to set the shared connection.
        const Sqlite::ConnectionStateGuard guard(h, text);
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // The length counts the terminating NUL of the QByteArray's data.
        if (sqlite3_prepare_v2(h, text.constData(), static_cast<int>(text.size()) + 1, &stmt, &tail) != SQLITE_OK) {
            refused = guard.Refused();
            reason = refused ? guard.Reason() : QString::fromUtf8(sqlite3_errmsg(h));
        } else if (!stmt) {
            reason = QStringLiteral("no statement");
        } else if (!OnlyBlanks(h, tail)) {
            // Only the first statement would run: nothing runs.
            reason = QStringLiteral("more than one statement: %1").arg(QString::fromUtf8(tail).trimmed());
        } else if (Sqlite::ControlsTransaction(stmt)) {
            // The console shares the program's connection: a transaction
            // left open there would hold every later write of the program
            // until it is lost at exit, and an end would cut one of its own.
            reason = QStringLiteral("transaction statements are not run from the console");
        } else {
            // Autocommit is on when no transaction is open before the step, so any transaction
            // still open afterwards was opened by this statement.
            const bool outside = sqlite3_get_autocommit(h) != 0;
            int rc;
            // Result rows are stepped over and dropped; only whether the statement finishes
            // matters.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                // A statement prepared again on the way (the schema moved)
                // meets the guard once more.
                refused = guard.Refused();
                reason = refused ? guard.Reason() : QString::fromUtf8(sqlite3_errmsg(h));
            }
            if (outside && !sqlite3_get_autocommit(h)) {
                // The statement is finalized before the rollback, and stmt is set to null so the
                // finalize below does nothing.
                sqlite3_finalize(stmt);
                stmt = nullptr;
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                reason = QStringLiteral("the statement left a transaction open; it was rolled back");
                refused = true;
            }
        }
        // This covers every branch; finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
    }
    // An empty reason means the statement ran to its end.
    if (!reason.isEmpty()) {
        qCWarning(lcDatabase).noquote() << "SQL command failed:" << reason;
        QString text = QStringLiteral("Error in the SQL command.");
        // The first letter of the reason is capitalized: "no statement" becomes "No statement".
        if (refused) text += u'\n' + reason.left(1).toUpper() + reason.mid(1);
        Prompt::MessageBox(text, Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return false;
    }
    Prompt::MessageBox(QStringLiteral("Executed successfully."), Prompt::DlgType::Information, Prompt::Buttons::OK);
    return true;
}

void TFormSQLcommand::btnShowClick() {
    if (!database_) return;
    // The result belongs to the database's owner (the main window); the
    // browser only shows it.
    auto* q = new TSqlQuery(database_->parent() ? database_->parent() : database_.data());
    q->setObjectName(QStringLiteral("Query"));
    q->SetDatabase(database_);
    q->SetRequestLive(cbRequestLive->isChecked());
    q->SetSQL(MemoSQL->toPlainText());
    if (!q->Open()) {  // the engine's message is shown
        // A query that fails to open is deleted at once, and no browser is created.
        delete q;
        return;
    }
    auto* form = new TFormTable;
    form->SetLanguage(409);
    // A closed browser leaves its result closed: no read stays open on the file.
    connect(form, &QObject::destroyed, q, [q] { q->Close(); });
    // The current time in the title tells results of separate runs apart.
    form->ShowDataSet(QStringLiteral("Result of the query (") + QLocale().toString(QTime::currentTime(), QLocale::LongFormat) +
                          u')',
                      q);
}

void TFormSQLcommand::btnTableClick() {
    const QString table = ChosenTable();
    if (table.isEmpty()) return;
    auto* form = new TFormTable;
    form->SetLanguage(409);
    // The browser shows the window's own Table, already opened by cbTblsChange, so every such
    // browser shares that one data set.
    form->ShowDataSet(QStringLiteral("Table [") + table + u']', Table);
}

void TFormSQLcommand::btnClearClick() { MemoSQL->clear(); }

void ShowSQLCommand(TDatabase* database) {
    if (!database || !database->Connected()) {
        Prompt::MessageBox(QStringLiteral("Database is not connected!"), Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    // The window is created only once; later calls run SetDatabase again, which refreshes the
    // table list and the caption, then bring the window to the front.
    MadeOnFirstUse(FormSQLcommand);
    FormSQLcommand->SetDatabase(database);
    BringToFront(FormSQLcommand);
}
