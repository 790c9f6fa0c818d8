#include "DBdelimEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <optional>

#include "DataSet.h"
#include "DocumentWriter.h"
#include "Prompt.h"
#include "SqlDataSet.h"
#include "Transaction.h"

TDBdelimEdit::TDBdelimEdit(QWidget* parent) : QLineEdit(parent) {
    colorNorm_ = palette().color(QPalette::Base);
    connect(this, &QLineEdit::textEdited, this, &TDBdelimEdit::Typed);
}

TDBdelimEdit::~TDBdelimEdit() = default;  // the overlay is a child of the parent and goes with it

void TDBdelimEdit::SetColorNorm(const QColor& c) {
    colorNorm_ = c;
    SetModifiedState(isModified());
}

void TDBdelimEdit::SetColorEdit(const QColor& c) {
    colorEdit_ = c;
    SetModifiedState(isModified());
}

QString TDBdelimEdit::JoinItems(const QStringList& items, QChar delimiter) {
    return items.join(QString(delimiter) + u' ');
}

QStringList TDBdelimEdit::SplitItems(const QString& text, QChar delimiter) { return SplitTypedItems(text, delimiter); }

TDataSet* TDBdelimEdit::DetailSet() const { return source_ ? source_->DataSet() : nullptr; }

void TDBdelimEdit::SetModifiedState(bool modified) {
    setModified(modified);
    QPalette p = palette();
    p.setColor(QPalette::Base, modified ? colorEdit_ : colorNorm_);
    setPalette(p);
}

QStringList TDBdelimEdit::DetailItems() const {
    QStringList items;
    TDataSet* ds = DetailSet();
    if (ds && ds->Active()) {
        ds->First();
        while (!ds->Eof()) {
            TField* f = ds->FindField(dataField_);
            items << (f ? f->AsString() : QString());
            ds->Next();
        }
    }
    return items;
}

void TDBdelimEdit::ReadDetail() {
    items_ = DetailItems();
    readItems_ = items_;
    setText(JoinItems(items_, delimiter_));
    setCursorPosition(0);
    SetModifiedState(false);
}

bool TDBdelimEdit::Post() {
    items_ = SplitItems(TextEx(), delimiter_);
    SetModifiedState(true);
    TDataSet* ds = DetailSet();
    if (!ds || !ds->Active()) return false;
    // The rows are written in one transaction: an error or a crash part-way
    // leaves the old names, never a mix of old and new. A caller's open
    // transaction covers them already.
    auto* table = qobject_cast<TSqlTable*>(ds);
    TDatabase* db = table ? table->Database() : nullptr;
    std::optional<TTransaction> tr;
    if (db && !db->InTransaction()) {
        tr.emplace(db);
        if (!tr->Begun()) return false;
    }
    // The rows are written only while they still hold what was read: the
    // rows are written as a difference from those, and another program's
    // change in between would be mixed with this one.
    if (table && tr) {
        table->Refresh();
        if (DetailItems() != readItems_) {
            tr->Rollback();
            Prompt::MessageBox(QStringLiteral("Couldn't perform the edit because another user changed the record. "
                                              "Its values were read again."),
                               Prompt::DlgType::Warning, Prompt::Buttons::OK);
            ReadDetail();
            return false;
        }
    }
    const bool written = WriteItems(ds) && (!tr || tr->Commit());
    if (!written) {
        // The rows the data set holds are those of the rolled-back writes.
        if (tr) {
            tr->Rollback();
            ds->Refresh();
        }
        return false;
    }
    readItems_ = items_;
    SetModifiedState(false);
    return true;
}

bool TDBdelimEdit::WriteItems(TDataSet* ds) {
    const int n = static_cast<int>(items_.size());
    // An appended row takes its item's position, or the one after the last
    // existing row when the stored positions have gaps, so that it sorts
    // after every row already walked and no row is met twice.
    int nextId = 0;
    ds->First();
    for (int i = 0; i < n; ++i) {
        if (ds->Eof()) {
            const int id = qMax(i, nextId);
            nextId = id + 1;
            if (!ds->Append()) return false;
            if (!masterField_.isEmpty() && !ds->SetValue(masterField_, masterValue_)) return ds->Cancel(), false;
            if (!idField_.isEmpty() && !ds->SetValue(idField_, id)) return ds->Cancel(), false;
            if (!ds->SetValue(dataField_, items_[i])) return ds->Cancel(), false;
        } else {
            if (TField* id = idField_.isEmpty() ? nullptr : ds->FindField(idField_)) nextId = qMax(nextId, id->AsInteger() + 1);
            TField* f = ds->FindField(dataField_);
            if (f && f->AsString() != items_[i]) {
                if (!ds->Edit() || !f->SetAsString(items_[i])) return ds->Cancel(), false;
            }
        }
        if (ds->IsEditing() && !ds->Post()) {
            ds->Cancel();
            return false;
        }
        ds->Next();
    }
    // The rows past the items: those whose position is beyond the list go.
    // A deleted last row ends the walk, so no row is looked at twice.
    while (!ds->Eof()) {
        TField* id = idField_.isEmpty() ? nullptr : ds->FindField(idField_);
        if (id && id->AsInteger() >= n) {
            const int recNo = ds->RecNo();
            if (!ds->Delete()) return false;
            if (ds->RecordCount() < recNo) break;
        } else {
            ds->Next();
        }
    }
    return true;
}

QString TDBdelimEdit::ItemsText(int maxItems, const QString& suffix) const {
    if (items_.size() > maxItems) return items_.value(0) + suffix;
    return JoinItems(items_, delimiter_);
}

QString TDBdelimEdit::TextEx() {
    if (memo_ && memo_->isVisible()) CloseOverlay();
    return text();
}

void TDBdelimEdit::Typed() {
    SetModifiedState(true);
    emit Edited();
    if (!canvas_ || width() <= 0) return;
    const int textWidth = canvas_->fontMetrics().horizontalAdvance(text());
    const int lines = (textWidth + width() - 1) / width();
    if (lines > 1) ShowOverlay(lines);
}

void TDBdelimEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    QLineEdit::mouseDoubleClickEvent(e);
    Typed();
}

void TDBdelimEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Moving into the overlay is still editing this field.
    if (memo_ && memo_->isVisible()) return;
    if (!ownerExit_ && isModified() && !isReadOnly()) Post();
}

void TDBdelimEdit::ShowOverlay(int lines) {
    if (!memo_) {
        memo_ = new QPlainTextEdit(parentWidget());
        memo_->setObjectName(objectName() + QStringLiteral("Memo"));
        memo_->installEventFilter(this);
        memo_->hide();
    }
    const int xHeight = canvas_->fontMetrics().height();
    memo_->setGeometry(x(), y(), width(), xHeight * lines + height());
    memo_->setPlainText(text());
    memo_->moveCursor(QTextCursor::End);
    memo_->raise();
    memo_->show();
    memo_->setFocus(Qt::OtherFocusReason);
}

void TDBdelimEdit::CloseOverlay() {
    if (!memo_ || closing_) return;
    closing_ = true;
    memo_->hide();
    // The field holds one line: breaks typed in the memo become blanks.
    QString t = memo_->toPlainText();
    t.replace(u'\n', u' ');
    if (t != text()) {
        setText(t);
        SetModifiedState(true);
        emit Edited();
    }
    setFocus(Qt::OtherFocusReason);
    closing_ = false;
}

bool TDBdelimEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            CloseOverlay();
            return true;
        }
        if (event->type() == QEvent::FocusOut && memo_->isVisible()) CloseOverlay();
    }
    return QLineEdit::eventFilter(watched, event);
}
