// The result list of a file search: the names with their file facts on a
// list model, with commands to save them, select by text, extension or
// date, remove items, open one file or delete the selected files; and the
// date interval dialog it asks with.
#pragma once
#include <QDialog>
#include <QPointer>

#include "FileSearch.h"

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenuBar;
class QPushButton;
class QRadioButton;
class TResultModel;

class TFormResultList : public QDialog {
    Q_OBJECT
public:
    explicit TFormResultList(QWidget* parent = nullptr);
    ~TFormResultList() override;

    // Copies the items, sorts them and shows the count.
    void SetItems(const TFileList& files, const QString& caption, bool fileCommands);
    const TFileList& Items() const;
    // The selected rows in list order.
    QList<int> SelectedRows() const;
    void SetSelectedRows(const QList<int>& rows);

    QListView* ListBox;
    QLabel *LblCount, *Label1;
    QRadioButton *RBadd, *RBdel;
    QPushButton* BtnClose;
    QMenuBar* MainMenu1;
    QAction *I_Save1, *I_SaveSel1, *I_Execute1, *I_Delete1;
    QAction *I_Sort1, *I_FilterItems1, *I_FilterExts1, *I_ClearSel1, *I_InvertSel1, *I_SelectDate1, *I_DOSNames1;

    void I_Save1Click();
    void I_SaveSel1Click();
    void I_Execute1Click();
    void I_Delete1Click();
    void I_Sort1Click();
    void I_FilterItems1Click();
    void I_FilterExts1Click();
    void I_ClearSel1Click();
    void I_InvertSel1Click();
    void I_SelectDate1Click();
    void I_DOSNames1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool SaveNames(const QStringList& names, QString& fileName);
    // Selects ("+") or unselects ("-") the rows for which match holds.
    template <class Match>
    void MarkRows(Match match);
    void KeepRows(const QList<bool>& keep);
    void ShowCount();
    TResultModel* model_;
};

extern QPointer<TFormResultList> FormResultList;

class TFormSelectDateInterval : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectDateInterval(QWidget* parent = nullptr);
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    QPushButton *btnOk, *btnCancel;
};
