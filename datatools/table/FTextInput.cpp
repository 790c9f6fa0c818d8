/*
 * Lets the user update records of an open data set from lines of text: each line is cut into
 * columns, the columns are mapped to fields, and the mapped values are written into matching
 * records. The attribute list and the buttons fill the grid, one row per file column. A row is a
 * key column ("P"), a value column (empty role), a constant condition ("P:" and its text) or a
 * skipped column (the .NULL. marker). Map reads the grid in the order shown. Import cuts each memo
 * line with Split, finds the record by keys and constants, edits it, and runs the whole memo
 * inside one TBulkWrite. ImportFromTextFile fills the list and the memo, shows the dialog, and
 * imports after OK.
 */
#include "FTextInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BulkWrite.h"
#include "DataSet.h"
#include "FTable.h"
#include "Prompt.h"
#include "TextFile.h"

// Points to the dialog only while ImportFromTextFile runs; the QPointer turns null when that stack
// dialog is destroyed.
QPointer<TFormTextInput> FormTextInput;

namespace {

// Field text of a skipped column: the file column is still counted but not read, and unlike real
// fields it may appear in the grid any number of times.
const QString kSkipped = QStringLiteral(".NULL.");

// Creates a widget owned by the parent and gives it an object name. Text is set only when the type
// has setText and the text is not empty, so list and table widgets pass the compile-time check
// unchanged.
template <class W>
W* Named(const char* name, QWidget* parent, const QString& text = QString()) {
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if constexpr (requires { w->setText(text); })
        if (!text.isEmpty()) w->setText(text);
    return w;
}

// Gives an empty string for a cell that was never filled, because item() has no item there.
QString Cell(const QTableWidget* grid, int row, int col) {
    const QTableWidgetItem* item = grid->item(row, col);
    return item ? item->text() : QString();
}

// A key's text in the form its field holds, so that any store compares alike.
QVariant KeyValue(const TField* f, const QString& text) {
    // An Integer field turns " 42 " into qint64 42. Text that does not convert, such as "4x",
    // stays text. Other field types keep the text untrimmed.
    bool ok = false;
    if (f->DataType() == TFieldType::Integer) {
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok) return n;
    } else if (f->DataType() == TFieldType::Float) {
        const double d = text.trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return text;
}

}  // namespace

TFormTextInput::TFormTextInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormTextInput"));
    setWindowTitle(QStringLiteral("Načtení dat z textového souboru"));
    Label1 = Named<QLabel>("Label1", this, QStringLiteral("Atributy tabulky"));
    ListBoxAttrib = Named<QListWidget>("ListBoxAttrib", this);
    BtnAdd1 = Named<QPushButton>("BtnAdd1", this, QStringLiteral("Par -->"));
    BtnAdd1->setToolTip(QStringLiteral("Sloupec dat je vazební (klíčový) atribut"));
    BtnAdd2 = Named<QPushButton>("BtnAdd2", this, QStringLiteral("Val -->"));
    BtnAdd2->setToolTip(QStringLiteral("Sloupec dat se načte jako hodnota atributu"));
    Label4 = Named<QLabel>("Label4", this, QStringLiteral("Constant condition"));
    EditCnd = Named<QLineEdit>("EditCnd", this);
    BtnAddC = Named<QPushButton>("BtnAddC", this, QStringLiteral("Par C-->"));
    BtnAdd3 = Named<QPushButton>("BtnAdd3", this, QStringLiteral("Přeskočit"));
    BtnDel = Named<QPushButton>("BtnDel", this, QStringLiteral("<--"));
    SelectGrid = Named<QTableWidget>("SelectGrid", this);
    SelectGrid->setColumnCount(2);
    // Starts with one blank row; FirstFreeRow fills it first.
    SelectGrid->setRowCount(1);
    SelectGrid->horizontalHeader()->hide();
    SelectGrid->verticalHeader()->setDefaultSectionSize(20);
    // Rows can be dragged into another order, so Map and FirstFreeRow walk the visual order
    // through logicalIndex rather than the model order.
    SelectGrid->verticalHeader()->setSectionsMovable(true);
    SelectGrid->setColumnWidth(0, 120);
    SelectGrid->setColumnWidth(1, 20);
    SelectGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    Label2 = Named<QLabel>("Label2", this, QStringLiteral("Data"));
    DataMemo = Named<QPlainTextEdit>("DataMemo", this);
    DataMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DataMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DataMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label3 = Named<QLabel>("Label3", this, QStringLiteral("Oddělovač:"));
    RBsep1 = Named<QRadioButton>("RBsep1", this, QStringLiteral("tabulátor"));
    RBsep1->setChecked(true);
    RBsep2 = Named<QRadioButton>("RBsep2", this, QStringLiteral("mezera"));
    RBsep3 = Named<QRadioButton>("RBsep3", this, QStringLiteral("jiný"));
    EditSep = Named<QLineEdit>("EditSep", this, QStringLiteral(";"));
    // The separator is a single character; Separator reads only its first one.
    EditSep->setMaxLength(1);
    Panel1 = Named<QWidget>("Panel1", this);
    BtnOK = Named<QPushButton>("BtnOK", Panel1, QStringLiteral("Import"));
    BtnCancel = Named<QPushButton>("BtnCancel", Panel1, QStringLiteral("Cancel"));

    auto* buttons = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(BtnAdd1), static_cast<QWidget*>(BtnAdd2), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(EditCnd), static_cast<QWidget*>(BtnAddC), static_cast<QWidget*>(BtnAdd3),
                       static_cast<QWidget*>(BtnDel)})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(ListBoxAttrib, 1, 0);
    top->addLayout(buttons, 1, 1);
    top->addWidget(SelectGrid, 1, 2);
    auto* sep = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(RBsep1), static_cast<QWidget*>(RBsep2),
                       static_cast<QWidget*>(RBsep3), static_cast<QWidget*>(EditSep)})
        sep->addWidget(w);
    sep->addStretch();
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(Label2);
    main->addWidget(DataMemo, 1);
    main->addLayout(sep);
    main->addWidget(Panel1);

    connect(BtnAdd1, &QPushButton::clicked, this, &TFormTextInput::BtnAdd1Click);
    connect(BtnAdd2, &QPushButton::clicked, this, &TFormTextInput::BtnAdd2Click);
    connect(BtnAddC, &QPushButton::clicked, this, &TFormTextInput::BtnAddCClick);
    connect(BtnAdd3, &QPushButton::clicked, this, &TFormTextInput::BtnAdd3Click);
    connect(BtnDel, &QPushButton::clicked, this, &TFormTextInput::BtnDelClick);
    // OK is refused until some row can locate records; Import repeats the check on its own.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        // Without a key or a condition no line could find its record.
        if (!HasLocator()) {
            Prompt::MessageBox(QStringLiteral("Choose a key column or a constant condition first."),
                               Prompt::DlgType::Warning, Prompt::Buttons::OK);
            return;
        }
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 520);
}

void TFormTextInput::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Column 1 fills the grid width left after column 0, less 30 pixels, but is never narrower
    // than 20. For example, width 400 with column 0 at 120 gives 250.
    SelectGrid->setColumnWidth(1, qMax(20, SelectGrid->width() - SelectGrid->columnWidth(0) - 30));
}

QList<TFormTextInput::MapRow> TFormTextInput::Map() const {
    QList<MapRow> rows;
    // Rows the user moved count where they stand.
    for (int v = 0; v < SelectGrid->rowCount(); ++v) {
        // Maps visual position v to its model row. After row 2 is dragged to the top, v = 0 gives
        // r = 2.
        const int r = SelectGrid->verticalHeader()->logicalIndex(v);
        rows.append(MapRow{Cell(SelectGrid, r, 0).trimmed(), Cell(SelectGrid, r, 1).trimmed()});
    }
    // Rows left empty at the end map no column.
    while (!rows.isEmpty() && rows.last().field.isEmpty() && rows.last().role.isEmpty()) rows.removeLast();
    return rows;
}

// True when some row names a real field and has any role, whether a key ("P") or a condition
// ("P:…").
bool TFormTextInput::HasLocator() const {
    for (const MapRow& r : Map())
        if (!r.field.isEmpty() && r.field != kSkipped && !r.role.isEmpty()) return true;
    return false;
}

// Returns the first row, in visual order, whose field cell is empty. When no row is empty it
// appends a row at the bottom and returns it.
int TFormTextInput::FirstFreeRow() {
    for (int v = 0; v < SelectGrid->rowCount(); ++v) {
        const int r = SelectGrid->verticalHeader()->logicalIndex(v);
        if (Cell(SelectGrid, r, 0).isEmpty()) return r;
    }
    SelectGrid->setRowCount(SelectGrid->rowCount() + 1);
    return SelectGrid->rowCount() - 1;
}

// Ignores an empty name. A real field already in the grid is not added a second time, but the skip
// marker may be added again and again.
void TFormTextInput::AddField(const QString& field, const QString& role) {
    if (field.isEmpty()) return;
    if (field != kSkipped)
        for (int r = 0; r < SelectGrid->rowCount(); ++r)
            if (Cell(SelectGrid, r, 0) == field) return;
    const int row = FirstFreeRow();
    SelectGrid->setItem(row, 0, new QTableWidgetItem(field));
    SelectGrid->setItem(row, 1, new QTableWidgetItem(role));
}

// The text of the list's current item, or empty when nothing is current.
static QString ChosenAttribute(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item ? item->text() : QString();
}

void TFormTextInput::BtnAdd1Click() { AddField(ChosenAttribute(ListBoxAttrib), QStringLiteral("P")); }
void TFormTextInput::BtnAdd2Click() { AddField(ChosenAttribute(ListBoxAttrib), QString()); }
// The role becomes "P:" followed by the condition text, and the edit is cleared for the next
// condition. An empty edit still gives "P:", which Import reads as a condition with an empty
// constant.
void TFormTextInput::BtnAddCClick() {
    const QString field = ChosenAttribute(ListBoxAttrib);
    if (field.isEmpty()) return;
    AddField(field, QStringLiteral("P:") + EditCnd->text());
    EditCnd->clear();
}
void TFormTextInput::BtnAdd3Click() { AddField(kSkipped, QString()); }

// Removes the selected row, but a lone last row is blanked instead so the grid always keeps one
// row for FirstFreeRow.
void TFormTextInput::BtnDelClick() {
    const int row = SelectGrid->currentRow();
    if (row < 0) return;
    if (SelectGrid->rowCount() > 1) {
        SelectGrid->removeRow(row);
    } else {
        SelectGrid->setItem(0, 0, new QTableWidgetItem);
        SelectGrid->setItem(0, 1, new QTableWidgetItem);
    }
}

// Tab unless space or "other" is chosen; "other" with an empty edit also falls back to tab.
QChar TFormTextInput::Separator() const {
    if (RBsep2->isChecked()) return u' ';
    if (RBsep3->isChecked()) return EditSep->text().isEmpty() ? QChar(u'\t') : EditSep->text().at(0);
    return u'\t';
}

// Always returns exactly `pieces` strings. The line is trimmed first, which drops whitespace at
// both ends, tabs included. With ';' and 3 pieces, "a;b" gives "a","b",""; with 2 pieces,
// "a;b;c;d" gives "a","b" and the rest is dropped.
QStringList TFormTextInput::Split(const QString& line, QChar separator, int pieces) {
    QStringList out;
    QString rest = line.trimmed();
    bool ended = false;
    for (int i = 0; i < pieces; ++i) {
        if (ended) {
            out << QString();
            continue;
        }
        const int at = rest.indexOf(separator);
        if (at < 0) {
            out << rest;
            ended = true;
            continue;
        }
        out << rest.left(at);
        rest = rest.mid(at + 1);
        // Runs of blanks count as one separator.
        if (separator == u' ')
            while (rest.startsWith(u' ')) rest.remove(0, 1);
    }
    return out;
}

bool TFormTextInput::Import(TDataSet* ds, TDataSource* source) {
    // Needs an open data set that passes CheckBrowseMode before the map is read.
    if (!ds || !ds->Active() || !ds->CheckBrowseMode()) return false;
    const QChar separator = Separator();
    // Constant conditions are no columns of the file.
    QList<MapRow> columns;
    QStringList conditionFields;
    QVariantList constants;
    for (const MapRow& r : Map()) {
        // "P:" with any text after it, even none, is a condition; "P" alone has size 1 and stays a
        // key column. Conditions leave the column list, so the file column indexes count only the
        // other rows.
        if (r.role.size() > 1 && r.role.startsWith(QLatin1String("P:"))) {
            conditionFields << r.field;
            constants << r.role.mid(2);
        } else {
            columns << r;
        }
    }
    QStringList keyFields;
    QList<int> keyColumns, valueColumns;
    for (int i = 0; i < columns.size(); ++i) {
        // Skipped and empty rows keep their index i, so later columns still line up with the
        // pieces of each line.
        if (columns[i].field == kSkipped || columns[i].field.isEmpty()) continue;
        // Any other non-empty role counts as a key column.
        if (!columns[i].role.isEmpty()) {
            keyFields << columns[i].field;
            keyColumns << i;
        } else {
            valueColumns << i;
        }
    }
    if (keyFields.isEmpty() && conditionFields.isEmpty()) {
        Prompt::MessageBox(QStringLiteral("Choose a key column or a constant condition first."), Prompt::DlgType::Warning,
                           Prompt::Buttons::OK);
        return false;
    }
    // Every field of the map must be there before anything is written.
    for (const QString& name : keyFields + conditionFields) {
        if (!ds->FindField(name)) {
            Prompt::MessageBox(QStringLiteral("Field '%1' not found").arg(name), Prompt::DlgType::Error, Prompt::Buttons::OK);
            return false;
        }
    }
    // Value fields must both exist and be writable.
    for (int i : valueColumns) {
        TField* f = ds->FindField(columns[i].field);
        if (!f || f->ReadOnly()) {
            Prompt::MessageBox((f ? QStringLiteral("Field '%1' cannot be modified") : QStringLiteral("Field '%1' not found")).arg(columns[i].field),
                               Prompt::DlgType::Error, Prompt::Buttons::OK);
            return false;
        }
    }
    // Keys come first, then conditions, and the same order is used for searchDefs and for the
    // values built per line. For example, key ID with condition YEAR gives "ID;YEAR" and values
    // [ID from the line, the YEAR constant].
    const QString searchFields = (keyFields + conditionFields).join(u';');
    QList<TField*> searchDefs;
    for (const QString& name : keyFields + conditionFields) searchDefs << ds->FindField(name);

    const QStringList lines = DataMemo->toPlainText().split(u'\n');
    // Begin, one Step per line (false when cancelled), then Fail or Commit; the whole memo is one
    // run.
    TBulkWrite run(ds, source, this, windowTitle(), static_cast<int>(lines.size()));
    if (!run.Begin()) return false;
    for (int n = 0; n < lines.size(); ++n) {
        if (!run.Step(n)) {
            run.Fail(QString());
            return false;
        }
        // A line with nothing on it carries no record.
        if (lines[n].trimmed().isEmpty()) continue;
        // Asking for exactly as many pieces as mapped columns keeps every keyColumns and
        // valueColumns index in range, even on short lines.
        const QStringList pieces = Split(lines[n], separator, static_cast<int>(columns.size()));
        QVariantList values;
        for (int k = 0; k < keyColumns.size(); ++k) values << KeyValue(searchDefs[k], pieces[keyColumns[k]]);
        // The conditions' field definitions follow the key ones in searchDefs, hence the offset.
        for (int k = 0; k < constants.size(); ++k) values << KeyValue(searchDefs[keyColumns.size() + k], constants[k].toString());
        // A line whose values find no record is passed over; no record is added.
        if (!ds->Locate(searchFields, values)) continue;
        TDataSet::QuietErrors quiet(ds);
        // Edit, then the value columns in map order. The first failure stops the rest, and Post is
        // skipped once ok is false.
        bool ok = ds->Edit();
        for (int i : valueColumns) {
            if (!ok) break;
            ok = ds->FindField(columns[i].field)->SetAsString(pieces[i]);
        }
        if (!ok || !ds->Post()) {
            // The line number shown is 1-based (n + 1), and the run is failed, so no earlier line
            // stays written.
            run.Fail(QStringLiteral("Line %1: %2").arg(n + 1).arg(ds->LastError()));
            return false;
        }
    }
    return run.Commit();
}

bool ImportFromTextFile(const QString& fileName, TDataSet* dataSet, TDataSource* source) {
    if (!dataSet) return false;
    // The file is read whole before the dialog opens; a read error ends here with the error shown.
    const TextFile::ReadResult r = TextFile::read(fileName);
    if (!r.ok) {
        Prompt::MessageBox(QStringLiteral("Cannot read %1: %2").arg(fileName, r.error), Prompt::DlgType::Error,
                           Prompt::Buttons::OK);
        return false;
    }
    TFormTextInput dialog;
    FormTextInput = &dialog;
    dialog.ListBoxAttrib->addItems(dataSet->FieldNames());
    dialog.DataMemo->setPlainText(r.lines.join(u'\n'));
    // Import runs only after OK, with the dialog still alive so its map and memo can be read.
    if (Prompt::RunModal(&dialog) != QDialog::Accepted) return false;
    dialog.Import(dataSet, source);
    return true;
}

// Makes the table browser's import command run this dialog on the form's own data set and data
// source.
void InstallTextImport() {
    TableHooks::Import = [](TFormTable* form, const QString& file) {
        ImportFromTextFile(file, form->DataSet(), form->DataSource());
    };
}
