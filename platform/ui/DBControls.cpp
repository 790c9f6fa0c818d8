/*
 * Data-aware Qt controls kept in step with a data set through field links. Each link turns
 * data-set events into OnDataChange and OnStateChange callbacks that redraw the control from its
 * field. It turns the user's edits into Modified, which enters the edit state, and then
 * UpdateRecord, which writes through OnUpdateData. While the link itself writes, writing_ is set,
 * so the events that writing raises do not overwrite what was typed. TDataSetModel presents the
 * data set as a table; TDBGridRows shows only as many of its rows as fit the viewport, so the grid
 * sets its scroll bar over all records and scrolling changes which records the fixed lines show.
 */
#include "DBControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <utility>

#include "Prompt.h"

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& name) {
    fieldName_ = name;
    // A new field drops the edit flag of the old one, and the control is redrawn from the new
    // field.
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

TField* TFieldDataLink::Field() const {
    // Null when there is no data set, it is closed, or no name is set; otherwise FindField's
    // result, which is itself null when the table lacks the field.
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::CanModify() const {
    TField* f = Field();
    // DataSet() is non-null here because Field() returned a field.
    return f && !f->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Modified() {
    // Called on every user edit: once the edit state is entered, further keystrokes cost nothing
    // until UpdateRecord or an event clears modified_.
    if (modified_) return true;
    if (!CanModify() && !OfferField()) {
        // Redrawing from the field takes back what the user typed into a control that cannot store
        // it.
        if (OnDataChange) OnDataChange();
        return false;
    }
    // Entering the edit state rereads the record; the control keeps what
    // the user typed meanwhile.
    writing_ = true;
    const bool ok = DataSource()->Edit();
    writing_ = false;
    // When the data set refuses the edit state, the stored value is put back in the control.
    if (!ok) {
        if (OnDataChange) OnDataChange();
        return false;
    }
    modified_ = true;
    return true;
}

// The user changed a control whose field the data set lacks: the field is
// offered, and while the table is reopened on its new layout the control
// keeps what was typed. Declined, the control says why it takes nothing.
bool TFieldDataLink::OfferField() {
    TDataSet* ds = DataSet();
    // Nothing is offered when the field exists, the data set is closed, or the link has no name.
    if (!ds || !ds->Active() || fieldName_.isEmpty() || ds->FindField(fieldName_)) return false;
    TField* f = nullptr;
    if (OfferMissingField) {
        // Holding writing_ across the offer keeps the events of the reopened table from clearing
        // the control; the rollback restores the previous value on any exit.
        QScopedValueRollback<bool> keep(writing_, true);
        f = OfferMissingField(ds, fieldName_);
    }
    // The offer counts only if it yields a field that can also be written; otherwise the control
    // is disabled and says why.
    if (f && CanModify()) return true;
    ShowMissing(true);
    return false;
}

void TFieldDataLink::ShowMissing(bool missing) {
    // Acting only on a change keeps hint_ as the control's own tooltip, never the missing-field
    // message.
    if (!Control || missing == shownMissing_) return;
    shownMissing_ = missing;
    if (missing) hint_ = Control->toolTip();
    Control->setEnabled(!missing);
    Control->setToolTip(missing ? QStringLiteral("The table has no field %1: nothing typed here can be stored.")
                                      .arg(fieldName_)
                                : hint_);
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::UpdateRecord() {
    // Nothing typed: nothing to write, and that counts as success.
    if (!modified_) return true;
    TField* f = Field();
    if (!f || !DataSet()->IsEditing()) {
        // The field is gone or the data set left the edit state: the typed value is dropped, the
        // control shows the stored one, and this still reports success.
        Reset();
        return true;
    }
    writing_ = true;
    // writing_ keeps the FieldChange event raised by the write from redrawing the control; a
    // control without OnUpdateData counts as written.
    const bool ok = OnUpdateData ? OnUpdateData() : true;
    writing_ = false;
    // On failure modified_ stays set, so the next UpdateRecord tries the write again.
    if (ok) modified_ = false;
    return ok;
}

bool TFieldDataLink::DataEvent(TDataEvent event, TField* field) {
    switch (event) {
        case TDataEvent::ActiveChange:
            // A control whose field the table lacks takes nothing: unless
            // the field can be offered on the first change, it says so now.
            if (TDataSet* ds = DataSet(); ds && ds->Active() && !fieldName_.isEmpty())
                ShowMissing(!ds->FindField(fieldName_) && (!OfferMissingField || shownMissing_));
            // The field is shown missing only when it is absent and either nothing can offer it or
            // it was already shown missing; a declined field therefore stays marked across
            // reopens, and a field that now exists clears the mark. The reopen then also resets
            // and redraws, as the cases below do.
            [[fallthrough]];
        case TDataEvent::DataSetChange:
        case TDataEvent::Scroll:
        case TDataEvent::RecordChange:
            // While writing_ is set, the event comes from this link's own edit, write or offer,
            // and the control keeps its text and its edit flag.
            if (!writing_) {
                modified_ = false;
                if (OnDataChange) OnDataChange();
            }
            return true;
        case TDataEvent::FieldChange:
            // Only a change to this link's own field redraws the control.
            if (!writing_ && field && field == Field()) {
                modified_ = false;
                if (OnDataChange) OnDataChange();
            }
            return true;
        case TDataEvent::StateChange:
            if (OnStateChange) OnStateChange();
            return true;
        case TDataEvent::UpdateData:
            // The data set asks the link to write what was typed; the result tells whether the
            // write succeeded.
            return UpdateRecord();
    }
    return true;
}

// ---------------------------------------------------------------- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : TDataAwareEdit(parent) {
    link_.Control = this;
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        // A missing field shows as empty text.
        const QString text = f ? f->AsString() : QString();
        // Typing stops at the field's width, but a longer stored text (the
        // store does not cut it) is shown and kept whole.
        const int width = f && f->DataType() == TFieldType::String && f->Size() > 0 ? f->Size() : 32767;
        // Example: a String field of size 10 holding a stored text of 14 characters gets a limit
        // of 14, so setText does not cut it. Non-string fields, and fields of size 0, get 32767.
        setMaxLength(qMax(width, static_cast<int>(text.size())));
        setText(text);
        setCursorPosition(0);
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        // False when the field is gone or refuses the text, which leaves modified_ set.
        return f && f->SetAsString(text());
    };
    // textEdited fires only for the user's edits, not for setText, so redrawing from the field
    // never marks the link modified.
    connect(this, &QLineEdit::textEdited, this, [this] { link_.Modified(); });
    // Return or loss of focus writes the typed text to the field.
    connect(this, &QLineEdit::editingFinished, this, [this] { link_.UpdateRecord(); });
}

// ---------------------------------------------------------------- TDBText

TDBText::TDBText(QWidget* parent) : QLabel(parent) {
    // Plain text keeps field contents from being read as markup. No Control is set, so this label
    // is never disabled as missing; it only displays.
    setTextFormat(Qt::PlainText);
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        setText(f ? f->AsString() : QString());
    };
}

// ---------------------------------------------------------------- TDBMemo

namespace {
// Memo texts are stored with CR LF line ends, as the catalogue always had them.
QString ToStored(QString text) { return text.replace(u'\n', QLatin1String("\r\n")); }
QString FromStored(QString text) {
    // CR LF is replaced before lone CR; in the other order each CR LF would become two line
    // breaks. Example: "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(u'\r', u'\n');
}
}  // namespace

namespace {
// Count of live LayoutPause objects; pauses nest, and pending memos are shown only when the
// outermost one ends.
int memoLayoutPauses = 0;
// The memos whose field changed while paused, in no particular order.
QList<TDBMemo*>& MemosPending() {
    static QList<TDBMemo*> memos;
    return memos;
}
}  // namespace

TDBMemo::LayoutPause::LayoutPause() { ++memoLayoutPauses; }

TDBMemo::LayoutPause::~LayoutPause() {
    // Only the outermost pause's end shows the memos.
    if (--memoLayoutPauses == 0) ShowAllPending();
}

void TDBMemo::ShowAllPending() {
    // Showing may run handlers that page further; take the list first.
    const QList<TDBMemo*> memos = std::exchange(MemosPending(), {});
    // ShowPending's own removeAll then finds each memo already gone from the emptied list.
    for (TDBMemo* m : memos) m->ShowPending();
}

TDBMemo::~TDBMemo() {
    // The pending list never keeps a pointer to a destroyed memo.
    if (pending_) MemosPending().removeAll(this);
}

void TDBMemo::ShowField() {
    TField* f = link_.Field();
    // loading_ keeps the textChanged signal raised by setPlainText from marking the link modified.
    loading_ = true;
    setPlainText(f ? FromStored(f->AsString()) : QString());
    loading_ = false;
}

void TDBMemo::ShowPending() {
    // Only a memo whose redraw was put off does anything here.
    if (!pending_) return;
    pending_ = false;
    MemosPending().removeAll(this);
    ShowField();
}

QString TDBMemo::Text() const {
    // A pending memo still shows older text, so its field's current value is read instead.
    if (!pending_) return toPlainText();
    TField* f = link_.Field();
    return f ? FromStored(f->AsString()) : QString();
}

bool TDBMemo::viewportEvent(QEvent* e) {
    // A paint, focus or show loads the text that was put off, at the latest moment it can be seen
    // or edited.
    if (e->type() == QEvent::Paint) ShowPending();
    return TDataAwareEdit::viewportEvent(e);
}

void TDBMemo::focusInEvent(QFocusEvent* e) {
    ShowPending();
    TDataAwareEdit::focusInEvent(e);
}

void TDBMemo::showEvent(QShowEvent* e) {
    ShowPending();
    TDataAwareEdit::showEvent(e);
}

TDBMemo::TDBMemo(QWidget* parent) : TDataAwareEdit(parent) {
    link_.Control = this;
    link_.OnDataChange = [this] {
        // A change typed in the memo is never left behind unshown.
        if (memoLayoutPauses > 0 && !link_.IsModified()) {
            if (!pending_) {
                pending_ = true;
                MemosPending().append(this);
            }
            return;
        }
        // Redrawing now cancels any redraw that was put off.
        if (pending_) {
            pending_ = false;
            MemosPending().removeAll(this);
        }
        ShowField();
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        // The edited text is stored with CR LF line ends.
        return f && f->SetAsString(ToStored(toPlainText()));
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged fires for loading too; only the user's changes mark the link.
        if (!loading_) link_.Modified();
    });
}

// ---------------------------------------------------------------- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
    link_.Control = this;
    // The box starts editable, so typed text as well as listed items can be stored.
    SetStyle(Style::DropDown);
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        ShowText(f ? f->AsString() : QString());
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        return f && f->SetAsString(currentText());
    };
    connect(this, &QComboBox::activated, this, [this] {
        // activated fires when the user picks an item; the pick is written at once, unless the box
        // is being filled.
        if (loading_) return;
        if (link_.Modified()) link_.UpdateRecord();
    });
}

void TDBComboBox::SetStyle(Style style) {
    // A box that is not editable has no line edit, so only typing in an editable one marks the
    // link.
    setEditable(style == Style::DropDown);
    if (QLineEdit* le = lineEdit()) {
        connect(le, &QLineEdit::textEdited, this, [this] {
            if (!loading_) link_.Modified();
        });
    }
}

void TDBComboBox::SetItems(const QStringList& items) {
    loading_ = true;
    // The shown text survives a new item list: clearing and refilling run under loading_, then the
    // old text is shown again.
    const QString text = currentText();
    clear();
    addItems(items);
    loading_ = false;
    ShowText(text);
}

void TDBComboBox::ShowText(const QString& text) {
    loading_ = true;
    // Exact, case-sensitive match; -1 when the text is not among the items.
    const int i = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (isEditable()) {
        setCurrentIndex(i);
        // An editable box shows the text even when no item matches, so a stored value outside the
        // list is kept and shown.
        setEditText(text);
    } else {
        // A box that is not editable shows no selection for a value outside its items.
        setCurrentIndex(i);
    }
    loading_ = false;
}

void TDBComboBox::focusOutEvent(QFocusEvent* e) {
    // Leaving the box writes what was typed or picked.
    link_.UpdateRecord();
    QComboBox::focusOutEvent(e);
}

// ---------------------------------------------------------------- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
    link_.Control = this;
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        // The box's signals are silenced while it is set from the field.
        const QSignalBlocker block(this);
        // A missing field shows as unchecked.
        setChecked(f && f->AsBoolean());
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        return f && f->SetAsBoolean(isChecked());
    };
    connect(this, &QCheckBox::clicked, this, [this] {
        // clicked fires only for the user's clicks: the data set enters the edit state and the new
        // state is written at once.
        if (link_.Modified()) link_.UpdateRecord();
    });
}

// ---------------------------------------------------------------- TDataSetModel

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}
TDataSetModel::~TDataSetModel() = default;

void TDataSetModel::SetColumns(const QStringList& fieldNames) {
    // An empty list shows every field of the data set.
    columns_ = fieldNames;
    Rebuild();
}

// -1 for a column past the shown ones.
int TDataSetModel::FieldIndexOfColumn(int column) const { return fieldIndex_.value(column, -1); }

void TDataSetModel::Rebuild() {
    beginResetModel();
    fieldIndex_.clear();
    rows_ = 0;
    TDataSet* ds = link_.DataSet();
    if (ds && ds->Active()) {
        if (columns_.isEmpty()) {
            for (int i = 0; i < ds->FieldCount(); ++i) fieldIndex_ << i;
        } else {
            for (const QString& name : columns_)
                if (TField* f = ds->FindField(name)) fieldIndex_ << f->Index();
        }
        // A record being inserted adds a row at the end; example: 5 records in Insert state give 6
        // rows, and row 5 is the new record.
        rows_ = ds->RecordCount() + (ds->GetState() == TDataSet::State::Insert ? 1 : 0);
    }
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fieldIndex_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    // Only display and edit text is supplied; other roles get no value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return QVariant();
    const int fi = fieldIndex_.value(index.column(), -1);
    TField* f = ds->Field(fi);
    if (!f) return QVariant();
    // Text is read by row and field index, without moving the data set's cursor.
    QString text = ds->RowText(index.row(), fi);
    // For display only, a memo is cut at its first line break, then to 200 characters; example:
    // "Note\nmore" shows as "Note ...". Editing still gets the whole text.
    if (role == Qt::DisplayRole && f->DataType() == TFieldType::Memo) {
        const int nl = text.indexOf(u'\n');
        if (nl >= 0) text = text.left(nl).trimmed() + QStringLiteral(" ...");
        if (text.size() > 200) text = text.left(200) + QStringLiteral(" ...");
    }
    return text;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    TDataSet* ds = link_.DataSet();
    TField* f = ds ? ds->Field(fieldIndex_.value(section, -1)) : nullptr;
    return f ? QVariant(f->FieldName()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    TDataSet* ds = link_.DataSet();
    TField* f = ds ? ds->Field(fieldIndex_.value(index.column(), -1)) : nullptr;
    // A cell is editable only when the data set can change and the field is neither read-only nor
    // auto-incremented.
    if (f && ds->CanModify() && !f->ReadOnly() && !f->IsAutoInc()) fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return false;
    TField* f = ds->Field(fieldIndex_.value(index.column(), -1));
    if (!f) return false;
    // The row after the last record, while inserting, is the new record itself and is edited
    // without moving the cursor.
    const bool insertRow = ds->GetState() == TDataSet::State::Insert && index.row() == ds->RecordCount();
    // Any other row first becomes the current record (RecNo counts from 1); a refused move rejects
    // the edit.
    if (!insertRow && index.row() != ds->RecNo() - 1 && !ds->SetRecNo(index.row() + 1)) return false;
    if (!ds->Edit()) return false;
    const QString fieldName = f->FieldName();
    // The field is fetched again by name after the move and Edit, and is not written through the
    // pointer taken before them.
    if (!ds->FieldByName(fieldName)->SetAsString(value.toString())) return false;
    // Posting writes the record; its result is the edit's result.
    return ds->Post();
}

bool TDataSetModel::Link::DataEvent(TDataEvent event, TField* field) {
    TDataSet* ds = DataSet();
    auto current = [&] {
        if (!ds || !ds->Active()) return -1;
        // The cursor's row in the model: the insert row while inserting, else RecNo - 1 (RecNo 3
        // is row 2); -1 when closed.
        return ds->GetState() == TDataSet::State::Insert ? ds->RecordCount() : ds->RecNo() - 1;
    };
    switch (event) {
        case TDataEvent::ActiveChange:
        case TDataEvent::DataSetChange:
            // Opening, closing or a new layout rebuilds columns and rows, then moves the grid to
            // the cursor.
            m_->Rebuild();
            emit m_->currentRowChanged(current());
            break;
        case TDataEvent::StateChange: {
            // A state change rebuilds only when the row count changes, as on entering or leaving
            // Insert.
            const int want = ds && ds->Active() ? ds->RecordCount() + (ds->GetState() == TDataSet::State::Insert ? 1 : 0) : 0;
            if (want != m_->rows_) m_->Rebuild();
            emit m_->currentRowChanged(current());
            break;
        }
        case TDataEvent::Scroll:
            emit m_->currentRowChanged(current());
            break;
        case TDataEvent::RecordChange: {
            const int r = current();
            // A changed record repaints its whole row, if that row exists.
            if (r >= 0 && r < m_->rows_) emit m_->dataChanged(m_->index(r, 0), m_->index(r, m_->columnCount() - 1));
            break;
        }
        case TDataEvent::FieldChange: {
            const int r = current();
            // The field's column among those shown; -1 when it is not shown.
            const int c = field ? static_cast<int>(m_->fieldIndex_.indexOf(field->Index())) : -1;
            if (r >= 0 && r < m_->rows_ && c >= 0) emit m_->dataChanged(m_->index(r, c), m_->index(r, c));
            break;
        }
        case TDataEvent::UpdateData:
            break;
    }
    return true;
}

// ---------------------------------------------------------------- TDBGrid

// The rows of a grid's data set on screen: rows top.. of the whole model,
// as many as fit. The view's headers then keep a section per line on
// screen, not per record.
class TDBGridRows : public QAbstractTableModel {
public:
    // The grid's view of a TDataSetModel: a window of rows starting at top_, with at most
    // capacity_ lines.
    TDBGridRows(TDataSetModel* all, QObject* parent) : QAbstractTableModel(parent), all_(all) {
        connect(all, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // While held, the reset is not begun here; Hold(false) begins and ends it together, so
            // begin and end always pair.
            if (!holding_) beginResetModel();
        });
        connect(all, &QAbstractItemModel::modelReset, this, [this] {
            if (holding_) resetHeld_ = true;
            else Reset();
        });
        connect(all, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    const int first = qMax(from.row(), top_), last = qMin(to.row(), top_ + shown_ - 1);
                    if (first <= last)
                        emit dataChanged(index(first - top_, from.column()), index(last - top_, to.column()), roles);
                });
        connect(all, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
            // Only column titles are passed on; the row labels follow from top_.
            if (o == Qt::Horizontal) emit headerDataChanged(o, first, last);
        });
    }
    int Top() const { return top_; }
    int Capacity() const { return capacity_; }
    // While held, the lines are read again only when the hold ends.
    void Hold(bool hold) {
        holding_ = hold;
        // Holding, or releasing with no reset held back, changes nothing.
        if (hold || !resetHeld_) return;
        resetHeld_ = false;
        beginResetModel();
        Reset();
    }
    int Total() const { return all_->rowCount(); }
    // The first line's record nearest top that keeps the lines full.
    int Clamp(int top) const { return qBound(0, top, qMax(0, Total() - capacity_)); }
    // The row of the whole model in a line on screen.
    QModelIndex Source(const QModelIndex& i) const { return all_->index(top_ + i.row(), i.column()); }

    // Shows the rows from top on in lines of the capacity (top is kept
    // within the rows); true when top changed.
    bool Place(int top, int capacity) {
        // Example: 100 rows, Place(95, 20) sets top 80 with 20 lines shown; the line count is
        // changed by inserting or removing lines, never by a reset.
        capacity_ = qMax(1, capacity);
        top = Clamp(top);
        const int shown = qMin(capacity_, Total() - top);
        if (shown > shown_) {
            beginInsertRows({}, shown_, shown - 1);
            shown_ = shown;
            endInsertRows();
        } else if (shown < shown_) {
            beginRemoveRows({}, shown, shown_ - 1);
            shown_ = shown;
            endRemoveRows();
        }
        // An unchanged top needs no repaint.
        if (top == top_) return false;
        top_ = top;
        if (shown_ > 0) {
            // The same lines now show other records, so every cell and row label is reported
            // changed.
            emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, 0, shown_ - 1);
        }
        return true;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : all_->columnCount(); }
    QVariant data(const QModelIndex& i, int role) const override { return all_->data(Source(i), role); }
    bool setData(const QModelIndex& i, const QVariant& value, int role) override { return all_->setData(Source(i), value, role); }
    Qt::ItemFlags flags(const QModelIndex& i) const override { return all_->flags(Source(i)); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Vertical && role == Qt::DisplayRole) return top_ + section + 1;
        return all_->headerData(section, o, role);
    }

private:
    // Ends a reset of the lines begun before.
    void Reset() {
        // The row count may have shrunk, so top is kept in range again before the lines are
        // counted.
        top_ = Clamp(top_);
        shown_ = qMin(capacity_, Total() - top_);
        endResetModel();
    }
    TDataSetModel* all_;
    int top_ = 0, shown_ = 0, capacity_ = 1;
    bool holding_ = false, resetHeld_ = false;
};

namespace {

// The row numbers grow with the row, so the first and the last record's
// number bound the header's width, whichever lines are on screen.
class DBGridRowNumbers : public QHeaderView {
public:
    // Vertical header whose width is worked out from the record count, not from the labels
    // currently shown.
    DBGridRowNumbers(const TDBGridRows* rows, QWidget* parent) : QHeaderView(Qt::Vertical, parent), rows_(rows) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        const int n = rows_->Total();
        // With no sections, or with some hidden, the stock size is used.
        if (count() == 0 || hiddenSectionCount() > 0) return QHeaderView::sizeHint();
        // The labels are the row numbers alone: the count, the font and the
        // style decide the size.
        const QString fontKey = font().key();
        if (n != hintCount_ || fontKey != hintFont_ || style() != hintStyle_) {
            // "1" sets the least size, the highest number the widest; example: 1234 records
            // measure "1234". The result is kept until the count, font or style changes.
            hint_ = LabelSize(QStringLiteral("1")).expandedTo(LabelSize(QString::number(n)));
            hintCount_ = n;
            hintFont_ = fontKey;
            hintStyle_ = style();
        }
        return hint_;
    }

private:
    // A section's size for a label, measured as the stock header measures it.
    QSize LabelSize(const QString& label) const {
        // The label is measured in a bold copy of the font, with a sort indicator when the header
        // shows one, through the style's own section sizing.
        ensurePolished();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = 0;
        QFont bold = font();
        bold.setBold(true);
        opt.fontMetrics = QFontMetrics(bold);
        opt.text = label;
        if (isSortIndicatorShown()) opt.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    }
    const TDBGridRows* rows_;
    mutable QSize hint_;
    mutable int hintCount_ = -1;
    mutable QString hintFont_;
    mutable const QStyle* hintStyle_ = nullptr;
};

// The titles of the columns are the fields' names, one line each: every
// title is as tall as any other of the same font, so one title laid out
// tells the height the grid takes from the hint, and the longest one the
// width. The stock header lays out the text of every title each time the
// columns or the rows change, several times while a table opens.
class DBGridTitles : public QHeaderView {
public:
    // Horizontal header that measures one title instead of laying out every title.
    explicit DBGridTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        const int n = count();
        QAbstractItemModel* m = model();
        // Hidden sections, a sort indicator, or no model fall back to the stock measure.
        if (n == 0 || !m || hiddenSectionCount() > 0 || isSortIndicatorShown()) return QHeaderView::sizeHint();
        QStringList titles;
        titles.reserve(n);
        for (int i = 0; i < n; ++i) titles << m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString fontKey = font().key();
        // The titles, font and style of the last measure give it back unchanged.
        if (titles == hintTitles_ && fontKey == hintFont_ && style() == hintStyle_) return hint_;
        // A title of several lines, with an icon, or with a character the
        // font lacks (another font draws it, perhaps taller) is measured
        // the stock way.
        const QFontMetrics fm = fontMetrics();
        int longest = 0;
        bool plain = true;
        for (int i = 0; i < n && plain; ++i) {
            for (const QChar c : titles[i])
                if (c.unicode() < 0x20 || (c.unicode() > 0x7e && !fm.inFont(c))) plain = false;
            if (m->headerData(i, Qt::Horizontal, Qt::DecorationRole).isValid()) plain = false;
            // The longest title is found by character count and alone sets the hint.
            if (titles[i].size() > titles[longest].size()) longest = i;
        }
        hint_ = plain ? sectionSizeFromContents(longest) : QHeaderView::sizeHint();
        hintTitles_ = titles;
        hintFont_ = fontKey;
        hintStyle_ = style();
        return hint_;
    }

private:
    mutable QSize hint_;
    mutable QStringList hintTitles_;
    mutable QString hintFont_;
    mutable const QStyle* hintStyle_ = nullptr;
};

}  // namespace

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), model_(new TDataSetModel(this)), rows_(new TDBGridRows(model_, this)) {
    setHorizontalHeader(new DBGridTitles(this));
    setVerticalHeader(new DBGridRowNumbers(rows_, this));
    setModel(rows_);
    // The view scrolls by whole lines, matching the fixed line heights.
    setVerticalScrollMode(ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed line height; UpdateWindowRows divides the viewport by it to count lines.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(model_, &TDataSetModel::currentRowChanged, this, &TDBGrid::FollowCursor);
    // The records change under the lines: the scroll bar runs over them all.
    connect(rows_, &QAbstractItemModel::modelReset, this, &TDBGrid::PlaceScrollBar);
    // A user's move to another line moves the data set's cursor; syncing_ marks moves the grid
    // makes itself, which are ignored.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (syncing_ || !now.isValid()) return;
        TDataSet* ds = model_->DataSource() ? model_->DataSource()->DataSet() : nullptr;
        if (!ds || !ds->Active()) return;
        const int row = rows_->Top() + now.row();
        // The insert row is the record being inserted; moving onto it moves nothing.
        if (ds->GetState() == TDataSet::State::Insert && row == ds->RecordCount()) return;
        // When the data set refuses the move, the current cell goes back to the cursor's record.
        if (row != ds->RecNo() - 1 && !ds->SetRecNo(row + 1)) FollowCursor(CursorRow());
    });
}

void TDBGrid::SetDataSource(TDataSource* source) {
    model_->SetDataSource(source);
    // The new data set is told how many rows the grid shows.
    UpdateWindowRows();
}

int TDBGrid::TopRow() const { return rows_->Top(); }

int TDBGrid::CurrentRow() const {
    const QModelIndex i = currentIndex();
    // The record index of the current cell, or -1 when there is none.
    return i.isValid() ? rows_->Top() + i.row() : -1;
}

bool TDBGrid::SetCurrentCell(int row, int column) {
    if (row < 0 || row >= rows_->Total() || column < 0 || column >= model_->columnCount()) return false;
    ScrollToRow(row);
    setCurrentIndex(rows_->index(row - rows_->Top(), column));
    // The selection handler may refuse the move, so this reports whether the cell really became
    // current.
    return CurrentRow() == row;
}

// A cell's commit posts its record and the data set is read again while
// the view still commits: the lines are read again once the editor is
// closed (or, when nothing closes it, on the next turn of the event loop),
// so that the editor committed stays the grid's own until the grid closes
// it.
void TDBGrid::commitData(QWidget* editor) {
    rows_->Hold(true);
    QTableView::commitData(editor);
    // The hold is released on a queued call as well, for when no closeEditor follows the commit.
    QMetaObject::invokeMethod(this, [this] { rows_->Hold(false); }, Qt::QueuedConnection);
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // A second release finds no hold and changes nothing unless a reset was held back.
    rows_->Hold(false);
}

void TDBGrid::EditCell(int row, int column) {
    if (SetCurrentCell(row, column)) edit(currentIndex());
}

int TDBGrid::CursorRow() const {
    TDataSet* ds = model_->DataSource() ? model_->DataSource()->DataSet() : nullptr;
    if (!ds || !ds->Active()) return -1;
    return ds->GetState() == TDataSet::State::Insert ? ds->RecordCount() : ds->RecNo() - 1;
}

void TDBGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    UpdateWindowRows();
}

void TDBGrid::UpdateWindowRows() {
    // Example: a 200-pixel viewport with 20-pixel lines gives 10 lines; the data set is asked for
    // 11 rows, one more than the lines that fit whole.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    const int lines = viewport()->height() / rowHeight;
    if (TDataSet* ds = model_->DataSource() ? model_->DataSource()->DataSet() : nullptr) ds->SetWindowRows(lines + 1);
    const int capacity = qMax(1, lines);
    if (capacity == rows_->Capacity()) return;
    // Fewer lines keep the current record on screen.
    const int cursor = CursorRow();
    // Example: top 10 and 10 lines with the cursor on record 25 give top 16, leaving the cursor on
    // the last line.
    const int top = cursor >= rows_->Top() + capacity ? cursor - capacity + 1 : rows_->Top();
    {
        // moving_ keeps ShowFrom and FollowCursor out while the line count changes; the top is
        // then moved by ShowFrom once the new count is in place.
        const QScopedValueRollback<bool> moving(moving_, true);
        rows_->Place(rows_->Top(), capacity);
    }
    ShowFrom(top);
    PlaceScrollBar();
}

void TDBGrid::updateGeometries() {
    {
        // The stock view sets the scroll bar over the lines on screen; it is
        // set over every record at once, so the scroll area hears of it once.
        const QScopedValueRollback<bool> placing(placing_, true);
        // The scroll bar's signals are silenced so the stock range and value set here do not
        // change the top.
        const QSignalBlocker quiet(verticalScrollBar());
        QTableView::updateGeometries();
    }
    PlaceScrollBar();
}

void TDBGrid::PlaceScrollBar() {
    const QScopedValueRollback<bool> placing(placing_, true);
    QScrollBar* bar = verticalScrollBar();
    // Example: 100 records in 10 lines give a range of 0..90 and a page of 10.
    bar->setRange(0, qMax(0, rows_->Total() - rows_->Capacity()));
    bar->setPageStep(rows_->Capacity());
    bar->setSingleStep(1);
    // placing_ keeps this value from being taken as a user scroll.
    bar->setValue(rows_->Top());
}

// The lines never move on screen: scrolling changes the records they show.
void TDBGrid::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dy);
    // Only horizontal scrolling moves pixels; a vertical scroll was already turned into other
    // records by ShowFrom.
    if (dx) QTableView::scrollContentsBy(dx, 0);
}

void TDBGrid::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    // A scroll made by the user shows records from the bar's value.
    if (!placing_) ShowFrom(value);
}

void TDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Every line is on screen; only the columns may need scrolling.
    const QScopedValueRollback<bool> placing(placing_, true);
    QTableView::scrollTo(index, hint);
    // The stock call may have moved the vertical bar; it is put back on the top record.
    verticalScrollBar()->setValue(rows_->Top());
}

void TDBGrid::ScrollToRow(int row) {
    // Scrolls as little as needed: a record above the window becomes the first line, one below it
    // the last.
    const int top = rows_->Top(), lines = rows_->Capacity();
    if (row < top)
        ShowFrom(row);
    else if (row >= top + lines)
        ShowFrom(row - lines + 1);
}

void TDBGrid::ShowFrom(int top) {
    // Nested calls and moves that clamp to the same top do nothing.
    if (moving_ || rows_->Clamp(top) == rows_->Top()) return;
    const int column = qMax(0, currentIndex().column());
    {
        const QScopedValueRollback<bool> moving(moving_, true);
        // An open editor writes what was typed to its own record before
        // the lines show others.
        if (state() == EditingState) {
            const QScopedValueRollback<bool> syncing(syncing_, true);
            // syncing_ keeps the selection handler from moving the data set while the current cell
            // is cleared.
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        rows_->Place(top, rows_->Capacity());
    }
    PlaceScrollBar();
    // The current cell stays with its record, or leaves the screen with it.
    const int cursor = CursorRow();
    const QScopedValueRollback<bool> syncing(syncing_, true);
    // The cell is clamped to the existing columns, keeping the previous column where it can.
    if (cursor >= rows_->Top() && cursor < rows_->Top() + rows_->rowCount()) {
        const QModelIndex cell = rows_->index(cursor - rows_->Top(), qMin(column, qMax(0, rows_->columnCount() - 1)));
        if (cell != currentIndex())
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (currentIndex().isValid() || selectionModel()->hasSelection()) {
        // With the cursor's record off screen, no line stays current or selected.
        selectionModel()->clear();
    }
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int total = rows_->Total();
    int row = CursorRow();
    // With no records, columns or cursor, the stock move is used.
    if (total == 0 || row < 0 || rows_->columnCount() == 0) return QTableView::moveCursor(action, modifiers);
    // Moves start from the current record, brought on screen first.
    row = qMin(row, total - 1);
    ScrollToRow(row);
    // The current cell is put on the cursor's record, so moves along the line start from it.
    if (!currentIndex().isValid() || rows_->Top() + currentIndex().row() != row) {
        const QScopedValueRollback<bool> syncing(syncing_, true);
        setCurrentIndex(rows_->index(row - rows_->Top(), 0));
    }
    const int lines = rows_->Capacity();
    int column = currentIndex().column();
    int target = row;
    switch (action) {
        case MoveUp: target = row - 1; break;
        case MoveDown: target = row + 1; break;
        // Page moves go by the number of lines shown.
        case MovePageUp: target = row - lines; break;
        case MovePageDown: target = row + lines; break;
        case MoveHome:
        case MoveEnd:
            // Home and End without Ctrl move along the line; with Ctrl they also go to the first
            // or last record.
            column = QTableView::moveCursor(action, modifiers & ~Qt::ControlModifier).column();
            if (modifiers & Qt::ControlModifier) target = action == MoveHome ? 0 : total - 1;
            break;
        default: {
            // Left, right and the tab keys move along the line; the tab keys
            // go on to the next or previous record at its end.
            const QModelIndex along = QTableView::moveCursor(action, modifiers);
            if (!along.isValid()) return along;
            column = along.column();
            const int line = row - rows_->Top();
            // A tab that left the line goes to the next record, from the last back to the first; a
            // back-tab goes the other way.
            if (action == MoveNext && along.row() != line) target = row + 1 < total ? row + 1 : 0;
            if (action == MovePrevious && along.row() != line) target = row > 0 ? row - 1 : total - 1;
        }
    }
    // Every target is kept within the records, and the returned cell lies in the window after
    // scrolling.
    target = qBound(0, target, total - 1);
    ScrollToRow(target);
    return rows_->index(target - rows_->Top(), column);
}

void TDBGrid::FollowCursor(int row) {
    // Cursor moves made while the grid itself moves lines are ignored.
    if (moving_ || row < 0 || row >= rows_->Total()) return;
    ScrollToRow(row);
    const QScopedValueRollback<bool> syncing(syncing_, true);
    const int col = qMax(0, currentIndex().column());
    setCurrentIndex(rows_->index(row - rows_->Top(), qMin(col, qMax(0, rows_->columnCount() - 1))));
}

// ---------------------------------------------------------------- TDBNavigator

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    // Each table is indexed by the Button value, and buttons_ by the same value.
    static const char* const names[10] = {"nbFirst", "nbPrior", "nbNext", "nbLast",    "nbInsert",
                                          "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
    static const char* const glyphs[10] = {"|<", "<", ">", ">|", "+", "-", "^", "OK", "X", "R"};
    static const char* const hints[10] = {"First record", "Prior record", "Next record", "Last record",
                                          "Insert record", "Delete record", "Edit record", "Post edit",
                                          "Cancel edit", "Refresh data"};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setText(QLatin1String(glyphs[i]));
        b->setToolTip(QLatin1String(hints[i]));
        layout->addWidget(b);
        buttons_[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(static_cast<Button>(i)); });
    }
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(const QList<Button>& buttons) {
    // Buttons not in the list are hidden.
    for (int i = 0; i < 10; ++i) buttons_[i]->setVisible(buttons.contains(static_cast<Button>(i)));
}

void TDBNavigator::BtnClick(Button b) {
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return;
    switch (b) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert: ds->Insert(); break;
        case nbDelete:
            // A delete is asked for first only when confirmDelete_ is set; Cancel keeps the
            // record.
            if (!confirmDelete_ || Prompt::MessageBox(QStringLiteral("Delete record?"), Prompt::DlgType::Confirmation,
                                                      Prompt::Buttons::OKCancel) == Prompt::IdOK)
                ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
    }
    // Click is emitted whatever the action did, but not when the data set is closed.
    emit Click(b);
}

void TDBNavigator::UpdateButtons() {
    TDataSet* ds = link_.DataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && ds->IsEditing();
    const bool canModify = active && ds->CanModify();
    const bool up = active && !ds->Bof();
    const bool down = active && !ds->Eof();
    buttons_[nbFirst]->setEnabled(up);
    buttons_[nbPrior]->setEnabled(up);
    buttons_[nbNext]->setEnabled(down);
    buttons_[nbLast]->setEnabled(down);
    buttons_[nbInsert]->setEnabled(canModify);
    // A record to delete needs the data set not both at its start and end; canModify, false
    // without a data set, keeps ds from being read when null.
    buttons_[nbDelete]->setEnabled(canModify && !(ds->Bof() && ds->Eof()));
    buttons_[nbEdit]->setEnabled(canModify && !editing);
    buttons_[nbPost]->setEnabled(canModify && editing);
    buttons_[nbCancel]->setEnabled(canModify && editing);
    buttons_[nbRefresh]->setEnabled(active);
}

bool TDBNavigator::Link::DataEvent(TDataEvent, TField*) {
    // Every data-set event brings the buttons up to date.
    n_->UpdateButtons();
    return true;
}
