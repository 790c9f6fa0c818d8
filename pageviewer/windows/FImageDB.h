// The record form of the page table: one record at a time as a column of
// field panels under a navigator, moving with the image window's page. Its
// unit's entry points serve the control panel's page-table commands.
#pragma once
#include <QPointer>
#include <QList>
#include <functional>
#include <QWidget>

class QFrame;
class QScrollArea;
class QToolButton;
class TDBNavigator;
class TDBPanel;
class TDataSource;
class TDbfQuery;
class TField;

class TFormImageDB : public QWidget {
    Q_OBJECT
public:
    explicit TFormImageDB(QWidget* parent = nullptr);  // FormCreate
    ~TFormImageDB() override;                          // FormDestroy

    QFrame* TopPanel;
    TDBNavigator* DBNavigator;
    QToolButton* BtnQuery;
    QToolButton* BtnTable;
    QToolButton* BtnFileProp;
    QToolButton* BtnDefineOrder;
    QScrollArea* ScrollBox;
    QWidget* ScrollClient;
    TDataSource* DataSource;
    TDbfQuery* Query;

    QList<TDBPanel*> FieldPanels;
    bool PanelsVisible = true;
    bool PanelsBuilt = false;
    QString TableFile;  // as the statement names it (Windows form)
    bool Following = true;

    void ApplyCaptions();
    void FindOrAddRecord(const QString& PageName);
    // Makes the page's own record current; false when the result holds none.
    bool LocatePageRecord(const QString& PageName);
    void ReadFileProperties();
    void FormClose();

    // Handlers.
    void QueryAfterOpen();
    void DataSourceDataChange(TField* Field);
    void DataSourceUpdateData();
    void ScrollBoxResize();
    void BtnQueryClick();
    void BtnTableClick();
    void BtnFilePropClick() { ReadFileProperties(); }
    void BtnDefineOrderClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goToRecordPage();
};

extern QPointer<TFormImageDB> FormImageDB;
extern bool PageTableChanged;

// Entry points of the control panel.
void OpenPageTable(const QString& TableFile);
bool CreatePageTable(const QString& TableFile, int LongestName);
void ModifyPageTable(const QString& TableFile);
void ClosePageTable();
void SetFieldPanelsVisible(TFormImageDB* Form, bool Visible);
// True when the current record is then the page's own.
bool SyncPageRecord(const QString& PageName);
// Renames the record of the page OldName, in or outside the query's result;
// false when the record could not take the new name (the user was told).
bool RenamePageRecord(const QString& OldName, const QString& NewName);
// Deletes the page's own record, if it has one.
void DeletePageRecord(const QString& PageName);
void PostPageRecord();
void ExportPageTable(const QString& AccessFile);

class TDataSet;
class TDatabase;
// The MS Access export of the data tools (data set, file, database, owner),
// set by the main program; while empty the export is not present.
namespace PageTableHooks {
extern std::function<bool(TDataSet* dataSet, const QString& file, TDatabase* database, QWidget* owner)> ExportToMSAccess;
}
