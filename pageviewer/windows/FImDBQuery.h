// The query dialog of the page table: its condition and field order, and
// the order of its records stored in the table as a page order (ORDERID).
#pragma once
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TDbfQuery;

class TFormImDBQuery : public QDialog {
    Q_OBJECT
public:
    explicit TFormImDBQuery(QWidget* parent = nullptr);
    ~TFormImDBQuery() override;

    QListWidget* ListBoxAll;
    QListWidget* ListBoxSelected;
    QToolButton* BtnAdd;
    QToolButton* BtnDel;
    QPushButton* BtnSQL;
    QLabel* Label1;
    QLineEdit* EditCond;
    QPlainTextEdit* SQLmemo;
    QCheckBox* CB_SaveOrder;
    QPushButton* BtnOK;

    QPointer<TDbfQuery> Query;
    QString TableFile;

    int EditQuery(TDbfQuery* AQuery, const QString& ATableFile, const QString& Condition);
    void BtnAddClick();
    void BtnDelClick();
    void BtnSQLClick();
    void BtnOKClick();
    // Numbers the records of the statement 1, 2, 3 ... in ORDERID, adding
    // the field first when the table lacks it.
    bool SaveItemOrder();
};

extern QPointer<TFormImDBQuery> FormImDBQuery;

// The table's name as the statement names it: in single quotes, inner
// quotes doubled.
QString QuotedTableName(const QString& TableFile);
