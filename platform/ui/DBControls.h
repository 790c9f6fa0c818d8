// Data-aware controls: edits, memo, label, combo box, check box, grid and
// navigator bound to a field (or all fields) of a data source. Typing puts
// the data set into the edit state; the text is written to the field when
// the control is left and before the record is posted.
#pragma once
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "DataSet.h"

// The link of a control to one field. The control supplies how to show a
// field's text and how to read back what the user changed.
class TFieldDataLink : public TDataLink {
public:
    std::function<void()> OnDataChange;  // show the field's current value
    std::function<bool()> OnUpdateData;  // write the control's value; false when it failed
    std::function<void()> OnStateChange;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    TField* Field() const;
    // The control was changed by the user: the data set enters the edit
    // state (false when it cannot, the control then shows the field again).
    bool Modified();
    bool IsModified() const { return modified_; }
    void Reset();  // forget the control's change and show the field again
    // Writes a pending change now (the control was left).
    bool UpdateRecord();
    bool CanModify() const;

    // Offers a field that the data set lacks when the user changes a
    // control bound to it: gives the field, or null when the offer was
    // declined (the user was told). A program whose tables may lack fields
    // of its controls sets it; without it such a control is disabled.
    static inline std::function<TField*(TDataSet*, const QString&)> OfferMissingField;
    // The control of the link: while its field is missing (and not
    // offered, or declined) it is disabled with the reason as its hint.
    QWidget* Control = nullptr;

protected:
    bool DataEvent(TDataEvent event, TField* field) override;

private:
    bool OfferField();
    void ShowMissing(bool missing);
    QString fieldName_;
    bool modified_ = false;
    bool writing_ = false;
    bool shownMissing_ = false;
    QString hint_;
};

// What the edit and the memo share: the link to their field, the text
// written back when the control is left, and Escape giving back the stored
// text in place of the typed one.
template <class Base>
class TDataAwareEdit : public Base {
public:
    explicit TDataAwareEdit(QWidget* parent = nullptr) : Base(parent) {}
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    TField* Field() const { return link_.Field(); }

protected:
    void focusOutEvent(QFocusEvent* e) override {
        link_.UpdateRecord();
        Base::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && link_.IsModified()) {
            link_.Reset();
            return;
        }
        Base::keyPressEvent(e);
    }

    TFieldDataLink link_;
};

class TDBEdit : public TDataAwareEdit<QLineEdit> {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
};

class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr);
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    QString DataField() const { return link_.FieldName(); }
    TField* Field() const { return link_.Field(); }

private:
    TFieldDataLink link_;
};

class TDBMemo : public TDataAwareEdit<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    ~TDBMemo() override;

    // While one lives, memos leave their field's new values unshown (laying
    // out a long text for every record passed over is most of what moving
    // costs); each shows its field once when the last one goes, or before
    // it is painted, focused or shown the values unshown.
    class LayoutPause {
    public:
        LayoutPause();
        ~LayoutPause();
        LayoutPause(const LayoutPause&) = delete;
        LayoutPause& operator=(const LayoutPause&) = delete;
    };
    // The text the memo shows, or would show were it not paused.
    QString Text() const;
    // Shows the field's value now when it was left unshown.
    void ShowPending();
    static void ShowAllPending();
    bool IsPending() const { return pending_; }

protected:
    bool viewportEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ShowField();
    bool loading_ = false;
    bool pending_ = false;
};

// Style DropDown lets the user type; DropDownList only picks from Items.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class Style { DropDown, DropDownList };
    explicit TDBComboBox(QWidget* parent = nullptr);
    void SetStyle(Style style);
    void SetItems(const QStringList& items);
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    QString DataField() const { return link_.FieldName(); }
    TField* Field() const { return link_.Field(); }
    QString Text() const { return currentText(); }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void ShowText(const QString& text);
    TFieldDataLink link_;
    bool loading_ = false;
};

class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const QString& name) { link_.SetFieldName(name); }
    QString DataField() const { return link_.FieldName(); }
    TField* Field() const { return link_.Field(); }

private:
    TFieldDataLink link_;
};

// The rows of a data set for a view: only the rows on screen are read.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    ~TDataSetModel() override;
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    TDataSource* DataSource() const { return link_.DataSource(); }
    // The fields shown, in order; empty: every field.
    void SetColumns(const QStringList& fieldNames);
    int FieldIndexOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void currentRowChanged(int row);

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDataSetModel* m) : m_(m) {}
        bool DataEvent(TDataEvent event, TField* field) override;
        TDataSetModel* m_;
    };
    void Rebuild();
    Link link_{this};
    QStringList columns_;
    QVector<int> fieldIndex_;
    int rows_ = 0;
};

class TDBGridRows;

// A grid of a data set's records. The view holds only the rows on screen:
// its vertical scroll bar runs over the whole data set and moves the window
// of rows shown, so that a table of a million rows opens and scrolls as fast
// as one of a hundred. Model() is every record, row for row.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return model_->DataSource(); }
    void SetColumns(const QStringList& fieldNames) { model_->SetColumns(fieldNames); }
    TDataSetModel* Model() const { return model_; }
    // The record (row of Model()) in the first line on screen, and that of
    // the current cell (-1: none on screen).
    int TopRow() const;
    int CurrentRow() const;
    // Makes a record's cell current, scrolled into view (false when the
    // record is not there).
    bool SetCurrentCell(int row, int column);
    // Opens the editor on a record's cell.
    void EditCell(int row, int column);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void verticalScrollbarValueChanged(int value) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void FollowCursor(int row);
    // The record the data set's cursor is on (the new one while inserting), -1: none.
    int CursorRow() const;
    // Shows the records from top on; the current cell follows its record or,
    // when that leaves the screen, is cleared (an open editor commits first).
    void ShowFrom(int top);
    void ScrollToRow(int row);
    // The scroll bar over every record, at the first line's.
    void PlaceScrollBar();
    // Tells the window how many rows fit, and the data set how many rows are
    // on screen, so that it reads that many at once.
    void UpdateWindowRows();
    TDataSetModel* model_;
    TDBGridRows* rows_;
    bool syncing_ = false;  // the grid moves its current cell to the cursor
    bool placing_ = false;  // the grid sets its scroll bar itself
    bool moving_ = false;   // the window of rows is moving
};

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
    explicit TDBNavigator(QWidget* parent = nullptr);
    void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetVisibleButtons(const QList<Button>& buttons);
    // Asks "Delete record?" before deleting (on by default).
    void SetConfirmDelete(bool on) { confirmDelete_ = on; }
    QToolButton* ButtonOf(Button b) const { return buttons_[b]; }
    // Performs a button's action as a click does.
    void BtnClick(Button b);

signals:
    void Click(TDBNavigator::Button button);

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBNavigator* n) : n_(n) {}
        bool DataEvent(TDataEvent event, TField* field) override;
        TDBNavigator* n_;
    };
    void UpdateButtons();
    Link link_{this};
    QToolButton* buttons_[10] = {};
    bool confirmDelete_ = true;
};
