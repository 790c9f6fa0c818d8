// The condition search dialog ("Find File system"): a grid of conditions,
// each a connective, a field and a value, chosen from pickers or typed,
// evaluated over the whole catalogue into a list of document keys.
#pragma once
#include <QDialog>
#include <QElapsedTimer>

#include "CondSearch.h"
#include "KeyList.h"
#include "LangWindow.h"

class QKeyEvent;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class TDatabase;
class TSqlQuery;
class TSqlTable;
class TStringGrid;

class TFormFindFS : public QDialog {
    Q_OBJECT
public:
    explicit TFormFindFS(TDatabase* database, QWidget* parent = nullptr);
    ~TFormFindFS() override;

    TStringGrid* GridCond = nullptr;
    // The pickers, hidden until a cell asks for one.
    QListView* CondList = nullptr;
    QListView* CondCase = nullptr;
    QListView* KWList = nullptr;
    QListView* PHList = nullptr;
    QListView* AuthorList = nullptr;
    QLineEdit* EditCond = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnClear = nullptr;
    QPushButton* BtnFind = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    // The dictionaries and the authors behind the value pickers, and the
    // query of a field's distinct values.
    TSqlTable* TableKW = nullptr;
    TSqlTable* TablePH = nullptr;
    TSqlQuery* QueryAuthorList = nullptr;
    TSqlQuery* QueryField = nullptr;

    // The documents found by the last Find, in the order found.
    TKeyList FoundKeys;
    // The grid row whose cell a picker or the value edit is filling.
    int EditRow = -1;

    // The first activation: the OK caption, the column widths and the
    // pickers' lists. The caller runs it before showing the dialog.
    void FormActivate();
    // The conditions of the grid, one per condition row.
    QList<CondSearch::Condition> Conditions() const;

    void GridCondClick();
    void BtnAddClick();
    void BtnDelClick();
    void BtnClearClick();
    void BtnFindClick();
    void BtnOKClick();
    // Cancel, Escape and the close box: nothing is found.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Recaption();
    void SetColumnWidths();
    void PickerClick(QListView* list, int column);
    void OpenList(QListView* list, int row, int col);
    void OpenEdit(int row, int col);
    bool TypeAhead(QListView* list, const QKeyEvent* key);
    void EditCondEnter();
    void EditCondF3();
    void EnableButtons(bool on);
    QString EditHint(int field) const;

    TDatabase* database_;
    bool listsLoaded_ = false;
    QStringListModel* kwModel_ = nullptr;
    QStringListModel* phModel_ = nullptr;
    QStringListModel* authorModel_ = nullptr;
    QStringListModel* caseModel_ = nullptr;
    // The letters typed into the open picker, and when the last one came.
    QString typed_;
    QElapsedTimer typedAt_;
    LangWindow Lang{this, [this] { Recaption(); }};
};

// Sets MainHooks::FindFileSystems to this dialog on the database.
void InstallFindFileSystems(TDatabase* database);
