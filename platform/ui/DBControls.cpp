#include "DBControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

#include "Prompt.h"

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const QString& name) {
    fieldName_ = name;
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

TField* TFieldDataLink::Field() const {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.isEmpty()) return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::CanModify() const {
    TField* f = Field();
    return f && !f->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Modified() {
    if (modified_) return true;
    if (!CanModify()) {
        if (OnDataChange) OnDataChange();
        return false;
    }
    // Entering the edit state rereads the record; the control keeps what
    // the user typed meanwhile.
    writing_ = true;
    const bool ok = DataSource()->Edit();
    writing_ = false;
    if (!ok) {
        if (OnDataChange) OnDataChange();
        return false;
    }
    modified_ = true;
    return true;
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::UpdateRecord() {
    if (!modified_) return true;
    TField* f = Field();
    if (!f || !DataSet()->IsEditing()) {
        Reset();
        return true;
    }
    writing_ = true;
    const bool ok = OnUpdateData ? OnUpdateData() : true;
    writing_ = false;
    if (ok) modified_ = false;
    return ok;
}

bool TFieldDataLink::DataEvent(TDataEvent event, TField* field) {
    switch (event) {
        case TDataEvent::ActiveChange:
        case TDataEvent::DataSetChange:
        case TDataEvent::Scroll:
        case TDataEvent::RecordChange:
            if (!writing_) {
                modified_ = false;
                if (OnDataChange) OnDataChange();
            }
            return true;
        case TDataEvent::FieldChange:
            if (!writing_ && field && field == Field()) {
                modified_ = false;
                if (OnDataChange) OnDataChange();
            }
            return true;
        case TDataEvent::StateChange:
            if (OnStateChange) OnStateChange();
            return true;
        case TDataEvent::UpdateData:
            return UpdateRecord();
    }
    return true;
}

// ---------------------------------------------------------------- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : TDataAwareEdit(parent) {
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        const QString text = f ? f->AsString() : QString();
        // Typing stops at the field's width, but a longer stored text (the
        // store does not cut it) is shown and kept whole.
        const int width = f && f->DataType() == TFieldType::String && f->Size() > 0 ? f->Size() : 32767;
        setMaxLength(qMax(width, static_cast<int>(text.size())));
        setText(text);
        setCursorPosition(0);
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        return f && f->SetAsString(text());
    };
    connect(this, &QLineEdit::textEdited, this, [this] { link_.Modified(); });
    connect(this, &QLineEdit::editingFinished, this, [this] { link_.UpdateRecord(); });
}

// ---------------------------------------------------------------- TDBText

TDBText::TDBText(QWidget* parent) : QLabel(parent) {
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
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(u'\r', u'\n');
}
}  // namespace

namespace {
int memoLayoutPauses = 0;
// The memos whose field changed while paused, in no particular order.
QList<TDBMemo*>& MemosPending() {
    static QList<TDBMemo*> memos;
    return memos;
}
}  // namespace

TDBMemo::LayoutPause::LayoutPause() { ++memoLayoutPauses; }

TDBMemo::LayoutPause::~LayoutPause() {
    if (--memoLayoutPauses == 0) ShowAllPending();
}

void TDBMemo::ShowAllPending() {
    // Showing may run handlers that page further; take the list first.
    const QList<TDBMemo*> memos = std::exchange(MemosPending(), {});
    for (TDBMemo* m : memos) m->ShowPending();
}

TDBMemo::~TDBMemo() {
    if (pending_) MemosPending().removeAll(this);
}

void TDBMemo::ShowField() {
    TField* f = link_.Field();
    loading_ = true;
    setPlainText(f ? FromStored(f->AsString()) : QString());
    loading_ = false;
}

void TDBMemo::ShowPending() {
    if (!pending_) return;
    pending_ = false;
    MemosPending().removeAll(this);
    ShowField();
}

QString TDBMemo::Text() const {
    if (!pending_) return toPlainText();
    TField* f = link_.Field();
    return f ? FromStored(f->AsString()) : QString();
}

bool TDBMemo::viewportEvent(QEvent* e) {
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
    link_.OnDataChange = [this] {
        // A change typed in the memo is never left behind unshown.
        if (memoLayoutPauses > 0 && !link_.IsModified()) {
            if (!pending_) {
                pending_ = true;
                MemosPending().append(this);
            }
            return;
        }
        if (pending_) {
            pending_ = false;
            MemosPending().removeAll(this);
        }
        ShowField();
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        return f && f->SetAsString(ToStored(toPlainText()));
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) link_.Modified();
    });
}

// ---------------------------------------------------------------- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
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
        if (loading_) return;
        if (link_.Modified()) link_.UpdateRecord();
    });
}

void TDBComboBox::SetStyle(Style style) {
    setEditable(style == Style::DropDown);
    if (QLineEdit* le = lineEdit()) {
        connect(le, &QLineEdit::textEdited, this, [this] {
            if (!loading_) link_.Modified();
        });
    }
}

void TDBComboBox::SetItems(const QStringList& items) {
    loading_ = true;
    const QString text = currentText();
    clear();
    addItems(items);
    loading_ = false;
    ShowText(text);
}

void TDBComboBox::ShowText(const QString& text) {
    loading_ = true;
    const int i = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (isEditable()) {
        setCurrentIndex(i);
        setEditText(text);
    } else {
        setCurrentIndex(i);
    }
    loading_ = false;
}

void TDBComboBox::focusOutEvent(QFocusEvent* e) {
    link_.UpdateRecord();
    QComboBox::focusOutEvent(e);
}

// ---------------------------------------------------------------- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
    link_.OnDataChange = [this] {
        TField* f = link_.Field();
        const QSignalBlocker block(this);
        setChecked(f && f->AsBoolean());
    };
    link_.OnUpdateData = [this] {
        TField* f = link_.Field();
        return f && f->SetAsBoolean(isChecked());
    };
    connect(this, &QCheckBox::clicked, this, [this] {
        if (link_.Modified()) link_.UpdateRecord();
    });
}

// ---------------------------------------------------------------- TDataSetModel

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}
TDataSetModel::~TDataSetModel() = default;

void TDataSetModel::SetColumns(const QStringList& fieldNames) {
    columns_ = fieldNames;
    Rebuild();
}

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
        rows_ = ds->RecordCount() + (ds->GetState() == TDataSet::State::Insert ? 1 : 0);
    }
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fieldIndex_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return QVariant();
    const int fi = fieldIndex_.value(index.column(), -1);
    TField* f = ds->Field(fi);
    if (!f) return QVariant();
    QString text = ds->RowText(index.row(), fi);
    if (role == Qt::DisplayRole && f->DataType() == TFieldType::Memo) {
        const int nl = text.indexOf(u'\n');
        if (nl >= 0) text = text.left(nl).trimmed() + QStringLiteral(" ...");
        if (text.size() > 200) text = text.left(200) + QStringLiteral(" ...");
    }
    return text;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    TDataSet* ds = link_.DataSet();
    TField* f = ds ? ds->Field(fieldIndex_.value(section, -1)) : nullptr;
    return f ? QVariant(f->FieldName()) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    TDataSet* ds = link_.DataSet();
    TField* f = ds ? ds->Field(fieldIndex_.value(index.column(), -1)) : nullptr;
    if (f && ds->CanModify() && !f->ReadOnly() && !f->IsAutoInc()) fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    TDataSet* ds = link_.DataSet();
    if (!ds || !ds->Active()) return false;
    TField* f = ds->Field(fieldIndex_.value(index.column(), -1));
    if (!f) return false;
    const bool insertRow = ds->GetState() == TDataSet::State::Insert && index.row() == ds->RecordCount();
    if (!insertRow && index.row() != ds->RecNo() - 1 && !ds->SetRecNo(index.row() + 1)) return false;
    if (!ds->Edit()) return false;
    const QString fieldName = f->FieldName();
    if (!ds->FieldByName(fieldName)->SetAsString(value.toString())) return false;
    return ds->Post();
}

bool TDataSetModel::Link::DataEvent(TDataEvent event, TField* field) {
    TDataSet* ds = DataSet();
    auto current = [&] {
        if (!ds || !ds->Active()) return -1;
        return ds->GetState() == TDataSet::State::Insert ? ds->RecordCount() : ds->RecNo() - 1;
    };
    switch (event) {
        case TDataEvent::ActiveChange:
        case TDataEvent::DataSetChange:
            m_->Rebuild();
            emit m_->currentRowChanged(current());
            break;
        case TDataEvent::StateChange: {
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
            if (r >= 0 && r < m_->rows_) emit m_->dataChanged(m_->index(r, 0), m_->index(r, m_->columnCount() - 1));
            break;
        }
        case TDataEvent::FieldChange: {
            const int r = current();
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

namespace {

// The row numbers grow with the row, so the first and the last label bound
// the header's width; the stock header lays out the text of 200 labels each
// time the row count changes, which is most of opening a large table.
class DBGridRowNumbers : public QHeaderView {
public:
    explicit DBGridRowNumbers(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        const int n = count();
        if (n < 3 || hiddenSectionCount() > 0) return QHeaderView::sizeHint();
        // The labels are the row numbers alone: the count, the font and the
        // style decide the size.
        const QString fontKey = font().key();
        if (n != hintCount_ || fontKey != hintFont_ || style() != hintStyle_) {
            hint_ = sectionSizeFromContents(0).expandedTo(sectionSizeFromContents(n - 1));
            hintCount_ = n;
            hintFont_ = fontKey;
            hintStyle_ = style();
        }
        return hint_;
    }

private:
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
    explicit DBGridTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        const int n = count();
        QAbstractItemModel* m = model();
        if (n == 0 || !m || hiddenSectionCount() > 0 || isSortIndicatorShown()) return QHeaderView::sizeHint();
        QStringList titles;
        titles.reserve(n);
        for (int i = 0; i < n; ++i) titles << m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString fontKey = font().key();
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

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetModel(this)) {
    setHorizontalHeader(new DBGridTitles(this));
    setVerticalHeader(new DBGridRowNumbers(this));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(model_, &TDataSetModel::currentRowChanged, this, &TDBGrid::FollowCursor);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (syncing_ || !now.isValid()) return;
        TDataSet* ds = model_->DataSource() ? model_->DataSource()->DataSet() : nullptr;
        if (!ds || !ds->Active()) return;
        if (ds->GetState() == TDataSet::State::Insert && now.row() == ds->RecordCount()) return;
        if (now.row() != ds->RecNo() - 1 && !ds->SetRecNo(now.row() + 1)) FollowCursor(ds->RecNo() - 1);
    });
}

void TDBGrid::SetDataSource(TDataSource* source) {
    model_->SetDataSource(source);
    UpdateWindowRows();
}

void TDBGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    UpdateWindowRows();
}

void TDBGrid::UpdateWindowRows() {
    TDataSet* ds = model_->DataSource() ? model_->DataSource()->DataSet() : nullptr;
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    if (ds) ds->SetWindowRows(viewport()->height() / rowHeight + 1);
}

void TDBGrid::FollowCursor(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    syncing_ = true;
    const int col = qMax(0, currentIndex().column());
    setCurrentIndex(model_->index(row, qMin(col, qMax(0, model_->columnCount() - 1))));
    syncing_ = false;
}

// ---------------------------------------------------------------- TDBNavigator

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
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
            if (!confirmDelete_ || Prompt::MessageBox(QStringLiteral("Delete record?"), Prompt::DlgType::Confirmation,
                                                      Prompt::Buttons::OKCancel) == Prompt::IdOK)
                ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
    }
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
    buttons_[nbDelete]->setEnabled(canModify && !(ds->Bof() && ds->Eof()));
    buttons_[nbEdit]->setEnabled(canModify && !editing);
    buttons_[nbPost]->setEnabled(canModify && editing);
    buttons_[nbCancel]->setEnabled(canModify && editing);
    buttons_[nbRefresh]->setEnabled(active);
}

bool TDBNavigator::Link::DataEvent(TDataEvent, TField*) {
    n_->UpdateButtons();
    return true;
}
