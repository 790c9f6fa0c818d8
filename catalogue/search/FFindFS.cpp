/*
 * Runs a modal search dialog. Its grid has a header in row 0, and each later row is one condition:
 * connective, field, value. Cells are edited by pop-up lists or by a line edit laid over the
 * clicked cell, and EditRow holds the row that the open pop-up writes back to. FormActivate loads
 * the author, keyword and phrase lists from the database once. BtnFindClick hands the grid's rows
 * to CondSearch::Run, which fills FoundKeys. InstallFindFileSystems registers a hook that runs the
 * dialog and returns those keys, which Cancel has emptied.
 */
#include "FFindFS.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "CatalogueDB.h"
#include "CatalogueFields.h"
#include "FFieldList.h"
#include "LangVer.h"
#include "MainHooks.h"
#include "Named.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "StringGrid.h"

namespace {

// Language message with its first letter upper-cased.
QString UpperMsg(int id) { return LangMessage(id, lfUpperFirst); }

// A hidden list over a shared model; OpenList later places it over a grid cell and shows it.
QListView* Picker(const char* name, QWidget* parent, QStringListModel* model) {
    auto* l = Named<QListView>(name, parent);
    l->setModel(model);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setUniformItemSizes(true);  // tens of thousands of authors stay quick
    l->hide();
    return l;
}

// The values of a field (the first when none is named) of a data set.
QStringList Column(TDataSet* ds, const QString& field = QString()) {
    // Returns an empty list when the data set does not open or the field is missing; otherwise it
    // walks every record from First to Eof.
    QStringList out;
    if (!ds->Open()) return out;
    TField* f = field.isEmpty() ? ds->Field(0) : ds->FieldByName(field);
    if (!f) return out;
    for (ds->First(); !ds->Eof(); ds->Next()) out << f->AsString();
    return out;
}

}  // namespace

// SetCells and Cells take the column first and the row second, as SetCells(1, 0, "Type") shows.
// The grid, the lists and the edit all install this dialog as their event filter, so their keys
// reach eventFilter first.
TFormFindFS::TFormFindFS(TDatabase* database, QWidget* parent) : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("FormFindFS"));
    setWindowTitle(QStringLiteral("Find File system"));

    GridCond = Named<TStringGrid>("GridCond", this);
    GridCond->SetColCount(3);
    GridCond->SetRowCount(2);
    GridCond->SetFixedCols(0);
    GridCond->SetFixedRows(1);
    GridCond->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCond->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCond->SetCells(1, 0, QStringLiteral("Type"));
    GridCond->SetCells(2, 0, QStringLiteral("Value"));
    GridCond->installEventFilter(this);

    auto* condModel = new QStringListModel({QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")}, this);
    caseModel_ = new QStringListModel(this);
    QStringList fields;
    for (int f = 0; f < CondSearch::FieldCount; ++f) fields << CondSearch::FieldText(f);
    caseModel_->setStringList(fields);
    kwModel_ = new QStringListModel(this);
    phModel_ = new QStringListModel(this);
    authorModel_ = new QStringListModel(this);
    CondList = Picker("CondList", this, condModel);
    CondCase = Picker("CondCase", this, caseModel_);
    KWList = Picker("KWList", this, kwModel_);
    PHList = Picker("PHList", this, phModel_);
    AuthorList = Picker("AuthorList", this, authorModel_);
    // Each picker is paired with the grid column it writes: 0 for the connective, 1 for the field,
    // 2 for the value. All three value lists share column 2.
    const std::pair<QListView*, int> pickers[] = {{CondList, 0}, {CondCase, 1}, {KWList, 2}, {PHList, 2}, {AuthorList, 2}};
    for (const auto& [list, column] : pickers) {
        connect(list, &QListView::clicked, this, [this, list, column] { PickerClick(list, column); });
        list->installEventFilter(this);
    }
    EditCond = Named<QLineEdit>("EditCond", this);
    EditCond->hide();
    EditCond->installEventFilter(this);

    // autoDefault is off, so none of these buttons becomes the dialog's default when it takes
    // focus.
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = Named<QPushButton>(name, this);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    BtnAdd = button("BtnAdd", QStringLiteral("+"), QStringLiteral("New condition"));
    BtnDel = button("BtnDel", QStringLiteral("-"), QStringLiteral("Delete condition"));
    BtnClear = button("BtnClear", QStringLiteral("Clear"), QStringLiteral("Clear condition list"));
    BtnFind = button("BtnFind", QStringLiteral("Find"), QStringLiteral("Select according to conditions"));
    BtnOK = button("BtnOK", QStringLiteral("OK"), QStringLiteral("Accept finite selection"));
    BtnCancel = button("BtnCancel", QStringLiteral("Cancel"), QStringLiteral("Discard selection"));
    for (QListView* l : {CondList, CondCase, KWList, PHList, AuthorList}) l->setToolTip(QStringLiteral("Select an item"));
    EditCond->setToolTip(QStringLiteral("ENTER to confirm"));

    TableKW = Named<TSqlTable>("TableKW", this);
    TableKW->SetDatabase(database);
    TableKW->SetTableName(Tbl::keyword);
    TableKW->SetIndexFieldNames(Fld::Kw);
    TablePH = Named<TSqlTable>("TablePH", this);
    TablePH->SetDatabase(database);
    TablePH->SetTableName(Tbl::phrases);
    QueryAuthorList = Named<TSqlQuery>("QueryAuthorList", this);
    QueryAuthorList->SetDatabase(database);
    // The author query is fixed here; QueryField gets its statement anew on each F3 in EditCondF3.
    QueryAuthorList->SQL() << QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(Fld::Author_06, Tbl::t06_author);
    QueryField = Named<TSqlQuery>("QueryField", this);
    QueryField->SetDatabase(database);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {BtnAdd, BtnDel, BtnClear}) side->addWidget(b);
    side->addStretch();
    side->addWidget(BtnFind);
    auto* top = new QHBoxLayout;
    top->addWidget(GridCond, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(440, 300);

    connect(GridCond, &QTableWidget::cellClicked, this, &TFormFindFS::GridCondClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TFormFindFS::BtnAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFormFindFS::BtnDelClick);
    connect(BtnClear, &QPushButton::clicked, this, &TFormFindFS::BtnClearClick);
    connect(BtnFind, &QPushButton::clicked, this, &TFormFindFS::BtnFindClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFormFindFS::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormFindFS::reject);
}

TFormFindFS::~TFormFindFS() {
    for (TDataSet* ds : std::initializer_list<TDataSet*>{TableKW, TablePH, QueryAuthorList, QueryField}) ds->Close();
}

// The hook calls this before RunModal. The language is followed on every call, but listsLoaded_
// limits the database reads and the reset of FoundKeys and the OK count to the first call. The
// keyword and phrase tables are closed once read; the author query stays open until the
// destructor.
void TFormFindFS::FormActivate() {
    Lang.Follow();
    if (listsLoaded_) return;
    listsLoaded_ = true;
    FoundKeys.clear();
    BtnOK->setText(QStringLiteral("OK (0)"));
    SetColumnWidths();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    authorModel_->setStringList(SortedForList(Column(QueryAuthorList)));
    kwModel_->setStringList(SortedForList(Column(TableKW, Fld::Kw)));
    TableKW->Close();
    QStringList phrases = Column(TablePH, Fld::Phrase);
    TablePH->Close();
    // A phrase is listed under each of its words: it is offered once.
    phrases.removeDuplicates();
    phModel_->setStringList(SortedForList(phrases));
    QApplication::restoreOverrideCursor();
}

// The field picker's texts are rebuilt in the new language, and the first condition's connective
// is set to OR again. The edit's hint follows the field of EditRow, or of row 1 when no pop-up row
// is set.
void TFormFindFS::Recaption() {
    setWindowTitle(UpperMsg(782));
    GridCond->SetCells(1, 0, UpperMsg(1750));
    GridCond->SetCells(2, 0, UpperMsg(1800));
    GridCond->SetCells(0, 1, QStringLiteral("OR"));
    QStringList fields;
    for (int f = 0; f < CondSearch::FieldCount; ++f) fields << CondSearch::FieldText(f);
    caseModel_->setStringList(fields);
    BtnAdd->setToolTip(UpperMsg(1105));
    BtnDel->setToolTip(UpperMsg(335));
    BtnClear->setToolTip(UpperMsg(195));
    BtnClear->setText(UpperMsg(169));
    BtnFind->setToolTip(UpperMsg(1461));
    BtnFind->setText(UpperMsg(780));
    BtnOK->setToolTip(UpperMsg(25));
    BtnCancel->setToolTip(UpperMsg(495));
    for (QListView* l : {CondList, CondCase, KWList, PHList, AuthorList}) l->setToolTip(UpperMsg(1462));
    const int row = EditRow >= 1 ? EditRow : 1;
    EditCond->setToolTip(EditHint(CondSearch::FieldOfText(GridCond->Cells(1, row))));
}

// The value column takes what is left after the first two columns' 112 pixels and 6 more: a
// 400-wide grid gives 282. It never goes below 96.
void TFormFindFS::SetColumnWidths() {
    GridCond->setColumnWidth(0, 48);
    GridCond->setColumnWidth(1, 64);
    GridCond->setColumnWidth(2, qMax(96, GridCond->width() - 118));
}

// The widths wait for FormActivate, which sets them first.
void TFormFindFS::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (listsLoaded_) SetColumnWidths();
}

void TFormFindFS::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The grid has its real width only now.
    if (listsLoaded_) SetColumnWidths();
}

// One condition per data row, blank rows included. The field's text is mapped back to its number
// through FieldOfText.
QList<CondSearch::Condition> TFormFindFS::Conditions() const {
    QList<CondSearch::Condition> rows;
    for (int r = 1; r < GridCond->RowCount(); ++r)
        rows.append({GridCond->Cells(0, r), CondSearch::FieldOfText(GridCond->Cells(1, r)), GridCond->Cells(2, r)});
    return rows;
}

// Title, Comment and Author get one hint message; every other field gets a second message appended
// after a comma.
QString TFormFindFS::EditHint(int field) const {
    if (field == CondSearch::Title || field == CondSearch::Comment || field == CondSearch::Author) return UpperMsg(570);
    return UpperMsg(570) + QStringLiteral(", ") + UpperMsg(710);
}

// While the edit is open, OK, Cancel and Find are off, so the dialog can neither close nor search
// mid-typing.
void TFormFindFS::EnableButtons(bool on) {
    for (QPushButton* b : {BtnOK, BtnCancel, BtnFind}) b->setEnabled(on);
}

// A click first closes whichever pop-up is open and does nothing more; only a click with no pop-up
// open opens one. Column 0 opens the connective list and column 1 the field list. Column 2 opens a
// value list for Author, Keyword or Phrase, and the free edit for any other field.
void TFormFindFS::GridCondClick() {
    EditRow = -1;
    for (QWidget* w : std::initializer_list<QWidget*>{CondList, CondCase, AuthorList, KWList, PHList, EditCond})
        if (w->isVisible()) {
            w->hide();
            // The typed value is not stored, and the dialog is usable again.
            if (w == EditCond) EnableButtons(true);
            return;
        }
    // Row 0 is the header, and a negative row or column means no cell is current.
    const int row = GridCond->Row(), col = GridCond->Col();
    if (row < 1 || col < 0) return;
    if (col == 0) return OpenList(CondList, row, col);
    if (col == 1) return OpenList(CondCase, row, col);
    switch (CondSearch::FieldOfText(GridCond->Cells(1, row))) {
        case CondSearch::Author: return OpenList(AuthorList, row, col);
        case CondSearch::Keyword: return OpenList(KWList, row, col);
        case CondSearch::Phrase: return OpenList(PHList, row, col);
        default: return OpenEdit(row, col);
    }
}

// The list starts at the cell's top-left corner in dialog coordinates. It is at least 180 wide but
// never runs past the dialog's right edge: a 64-wide cell at x 300 in a 440-wide dialog gives
// min(180, 140) = 140. It reaches down to the grid's bottom and is at least three text lines tall.
// The current index is cleared, so Enter before any choice stores nothing.
void TFormFindFS::OpenList(QListView* list, int row, int col) {
    EditRow = row;
    const QRect cell = GridCond->visualRect(GridCond->model()->index(row, col));
    const QPoint at = GridCond->viewport()->mapTo(this, cell.topLeft());
    const int bottom = GridCond->mapTo(this, QPoint(0, GridCond->height())).y();
    const int width = qMin(qMax(cell.width(), 180), this->width() - at.x());
    list->setGeometry(at.x(), at.y(), width, qMax(bottom - at.y(), list->fontMetrics().height() * 3));
    list->clearSelection();
    list->setCurrentIndex(QModelIndex());
    typed_.clear();
    typedAt_.invalidate();
    list->show();
    list->raise();
    list->setFocus(Qt::OtherFocusReason);
}

// Typed letters move the open picker to the first entry that begins with
// them, whatever their case; Backspace takes the last one back. A pause
// longer than a desktop list's starts a new word, but a slow typist's
// letters still count together.
bool TFormFindFS::TypeAhead(QListView* list, const QKeyEvent* key) {
    const QString text = key->text();
    // Backspace with nothing typed is still swallowed, so the list does not act on it.
    if (key->key() == Qt::Key_Backspace) {
        if (typed_.isEmpty()) return true;
        typed_.chop(1);
    } else if (!text.isEmpty() && text.at(0).isPrint() &&
               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The pause is the platform's interval, but never under 1000 ms. With a 400 ms setting,
        // "s" then "m" 0.8 s later searches "sm"; 1.2 s later it searches "m" alone.
        const qint64 pause = qMax<qint64>(QApplication::keyboardInputInterval(), 1000);
        if (typedAt_.isValid() && typedAt_.elapsed() > pause) typed_.clear();
        typed_ += text;
    } else {
        // Arrows, Enter, Escape and modified keys go back to eventFilter and the list's own
        // handling.
        return false;
    }
    typedAt_.start();
    if (typed_.isEmpty()) return true;
    QAbstractItemModel* model = list->model();
    // The first entry that matches becomes current. When none matches, the current entry stays
    // where it was.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex index = model->index(r, 0);
        if (!index.data().toString().startsWith(typed_, Qt::CaseInsensitive)) continue;
        list->setCurrentIndex(index);
        list->scrollTo(index);
        break;
    }
    return true;
}

// The edit starts with the cell's text fully selected, so typing replaces it. The dialog buttons
// stay off until Enter, Escape or the next grid click closes the edit.
void TFormFindFS::OpenEdit(int row, int col) {
    EditRow = row;
    const QRect cell = GridCond->visualRect(GridCond->model()->index(row, col));
    const QPoint at = GridCond->viewport()->mapTo(this, cell.topLeft());
    EditCond->setGeometry(at.x(), at.y(), cell.width() - 2, qMax(cell.height(), EditCond->sizeHint().height()));
    EditCond->setText(GridCond->Cells(col, row));
    EditCond->setToolTip(EditHint(CondSearch::FieldOfText(GridCond->Cells(1, row))));
    EnableButtons(false);
    EditCond->show();
    EditCond->raise();
    EditCond->setFocus(Qt::OtherFocusReason);
    EditCond->selectAll();
}

// The row is checked again because rows may have been deleted since the list opened. With no
// current item, the list just closes and the cell keeps its text.
void TFormFindFS::PickerClick(QListView* list, int column) {
    if (!list->isVisible()) return;
    const QModelIndex current = list->currentIndex();
    if (current.isValid() && EditRow >= 1 && EditRow < GridCond->RowCount())
        GridCond->SetCells(column, EditRow, current.data().toString());
    list->hide();
    GridCond->setFocus(Qt::OtherFocusReason);
}

// The edit only ever opens on the value column, so it writes column 2.
void TFormFindFS::EditCondEnter() {
    if (EditRow >= 1 && EditRow < GridCond->RowCount()) GridCond->SetCells(2, EditRow, EditCond->text());
    EditCond->hide();
    EnableButtons(true);
    GridCond->setFocus(Qt::OtherFocusReason);
}

// Only Name, Year, Periodical, Publisher and Directory have a list of distinct values; F3 on any
// other field does nothing. The edit's text is replaced only by a non-empty choice confirmed with
// OK. The edit stays open, so Enter is still needed to store the value.
void TFormFindFS::EditCondF3() {
    if (EditRow < 1 || EditRow >= GridCond->RowCount()) return;
    static const QHash<int, const QString*> columns = {{CondSearch::Name, &Fld::Name_03},
                                                       {CondSearch::Year, &Fld::Year_03},
                                                       {CondSearch::Periodical, &Fld::Periodical_03},
                                                       {CondSearch::Publisher, &Fld::Publisher_03},
                                                       {CondSearch::Directory, &Fld::Directory_03}};
    const QString* column = columns.value(CondSearch::FieldOfText(GridCond->Cells(1, EditRow)));
    if (!column) return;
    QueryField->Close();
    QueryField->SQL().clear();
    QueryField->SQL() << QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(*column, Tbl::t03_files);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList values = Column(QueryField);
    QueryField->Close();
    QApplication::restoreOverrideCursor();
    TFormFieldList picker(this);
    picker.SetValues(values);
    const QRect cell = GridCond->visualRect(GridCond->model()->index(EditRow, 2));
    // The picker is a window of its own, so its position adds the dialog's screen origin to the
    // cell's place in the dialog.
    picker.move(GridCond->viewport()->mapTo(this, cell.topLeft()) + mapToGlobal(QPoint(0, 0)));
    if (Prompt::RunModal(&picker) == QDialog::Accepted && !picker.Value.isEmpty()) EditCond->setText(picker.Value);
    EditCond->setFocus(Qt::OtherFocusReason);
}

// Keys are tried in order: Alt+Insert or Alt+Delete on the grid, then the edit's keys, then a
// letter on a list-valued cell, then keys inside a picker. Returning true keeps a key from its
// widget.
bool TFormFindFS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == GridCond && key->modifiers() == Qt::AltModifier) {
        if (key->key() == Qt::Key_Insert) return BtnAddClick(), true;
        if (key->key() == Qt::Key_Delete) return BtnDelClick(), true;
    }
    if (watched == EditCond) {
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: return EditCondEnter(), true;
            case Qt::Key_F3: return EditCondF3(), true;
            case Qt::Key_Escape:
                // Leaves the edit, not the dialog; nothing is stored.
                EditCond->hide();
                EnableButtons(true);
                GridCond->setFocus(Qt::OtherFocusReason);
                return true;
            default: break;
        }
    }
    // A letter typed on a value cell that takes its value from a list opens
    // the list and looks the letter up there.
    if (watched == GridCond && GridCond->Col() == 2 && GridCond->Row() >= 1 && !key->text().isEmpty() &&
        key->text().at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QListView* list = nullptr;
        switch (CondSearch::FieldOfText(GridCond->Cells(1, GridCond->Row()))) {
            case CondSearch::Author: list = AuthorList; break;
            case CondSearch::Keyword: list = KWList; break;
            case CondSearch::Phrase: list = PHList; break;
            default: break;
        }
        if (list && !list->isVisible()) {
            // If another pop-up was open, this click only closes it; the list stays hidden and the
            // key goes on to the checks below.
            GridCondClick();
            if (list->isVisible()) return TypeAhead(list, key);
        }
    }
    // Typed letters go to the type-ahead search first. Enter stores the current item just as a
    // click does, and Escape closes the list without storing anything.
    if (auto* list = qobject_cast<QListView*>(watched)) {
        if (TypeAhead(list, key)) return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int column = list == CondList ? 0 : list == CondCase ? 1 : 2;
            return PickerClick(list, column), true;
        }
        if (key->key() == Qt::Key_Escape) {
            list->hide();
            GridCond->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The new blank row goes just below the current row, or at the end when the header or no row is
// current. Its connective is left empty, unlike the one BtnClearClick sets.
void TFormFindFS::BtnAddClick() {
    const int current = GridCond->Row();
    const int at = current >= 1 ? current + 1 : GridCond->RowCount();
    GridCond->insertRow(at);
    for (int c = 0; c < 3; ++c) GridCond->SetCells(c, at, QString());
}

// At least one condition row always stays: with RowCount 2 there is a single data row, and it is
// not removed.
void TFormFindFS::BtnDelClick() {
    if (Prompt::MessageBox(LangMessage(390, lfUpperFirst | lfQuestion), Prompt::DlgType::Confirmation,
                           Prompt::Buttons::YesNo) != Prompt::IdYes)
        return;
    const int current = GridCond->Row();
    if (GridCond->RowCount() - 1 >= 2 && current >= 1) GridCond->removeRow(current);
}

// Back to a single blank condition joined by OR.
void TFormFindFS::BtnClearClick() {
    GridCond->SetRowCount(2);
    for (int c = 0; c < 3; ++c) GridCond->SetCells(c, 1, QString());
    GridCond->SetCells(0, 1, QStringLiteral("OR"));
}

// Earlier results are dropped first. The progress dialog appears only when the search runs past
// 700 ms, and the callback's false return asks Run to stop.
void TFormFindFS::BtnFindClick() {
    FoundKeys.clear();
    if (GridCond->RowCount() < 2) return;
    QString error;
    const QList<CondSearch::Condition> rows = Conditions();
    // Each row is one statement over the whole catalogue: a long search
    // shows how far it is and can be stopped between rows.
    QProgressDialog progress(BtnFind->text(), BtnCancel->text(), 0, static_cast<int>(rows.size()), this);
    progress.setObjectName(QStringLiteral("FindProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(700);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CondSearch::Run(database_, rows, FoundKeys, &error, [&progress](int done) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    QApplication::restoreOverrideCursor();
    // A stopped search finds nothing: the list is as before Find.
    if (!ok && error.isEmpty()) FoundKeys.clear();
    BtnOK->setText(QStringLiteral("OK (%1)").arg(FoundKeys.size()));
    if (!ok && !error.isEmpty()) Prompt::MessageBox(error, Prompt::DlgType::Error, Prompt::Buttons::OK);
}

// An empty result gets a warning, but the dialog is still accepted.
void TFormFindFS::BtnOKClick() {
    if (FoundKeys.isEmpty())
        Prompt::MessageBox(LangMessage(1140, lfUpperFirst), Prompt::DlgType::Warning, Prompt::Buttons::OK);
    accept();
}

// Cancel, Escape and closing the window all land here, so the hook returns no keys for them.
void TFormFindFS::reject() {
    FoundKeys.clear();
    QDialog::reject();
}

// Each call of the hook builds a fresh dialog on the stack, so the lists are loaded from the
// database every time it opens.
void InstallFindFileSystems(TDatabase* database) {
    MainHooks::FindFileSystems = [database](QWidget* owner) {
        TFormFindFS dialog(database, owner);
        dialog.FormActivate();
        Prompt::RunModal(&dialog);
        return dialog.FoundKeys.Keys();
    };
}
