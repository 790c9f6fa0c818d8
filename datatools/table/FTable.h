// The table browser: any open data set (a catalogue table, a query result,
// a table of a directory's database) in a grid with a navigator and the
// record count, its editing commands, save as text, the field windows and
// a chart of two fields. Every request makes a new window; it is shown
// without waiting and frees itself when closed.
//
// Calling order: new TFormTable, SetLanguage, DatabaseName for local data,
// then ShowDataSet or ShowTable.
#pragma once
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "DataSet.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolBar;
class TDBGrid;
class TDBNavigator;
class TDatabase;
class TLngModule;
class TSqlTable;
class TFormTable;

// Commands of the browser that other units bring (copy to another store,
// the value writer, the text import). Until one is set, its button says
// that the command is not present.
namespace TableHooks {
extern std::function<void(TFormTable* form)> DBCopy;
extern std::function<void(TFormTable* form)> DBCopyChoice;  // right mouse button
extern std::function<void(TFormTable* form)> Fill;
extern std::function<void(TFormTable* form, const QString& file)> Import;
// Every row of a table was deleted: other windows showing that table of
// that database read it again.
extern std::function<void(TDatabase* database, const QString& sqlTableName)> RowsDeleted;
}  // namespace TableHooks

class TFormTable : public QWidget {
    Q_OBJECT
public:
    explicit TFormTable(QWidget* parent = nullptr);
    ~TFormTable() override;

    // Texts of the window from the module "SetQuery" and the navigator's
    // hints, both of that language.
    void SetLanguage(quint16 langCode);
    // Shows an open data set (not owned) under that caption.
    void ShowDataSet(const QString& caption, TDataSet* dataSet);
    // Opens a table as an editable data set of this window and shows it. A
    // bare name ("t01_set.db") is a table of DatabaseName; a path names the
    // table of that directory's database, or, when the directory's database
    // has no such table and the path is a file, that file as a dBase table
    // (".db": a Paradox table, read only). False (the engine's or the
    // file's message shown) when it cannot be opened; nothing is created.
    bool ShowTable(const QString& tableName);

    // The shown data set and the window's data source.
    TDataSet* DataSet() const { return dataSet_; }
    TDataSource* DataSource() const { return dataSource_; }
    TLngModule* Lng() const { return lng_; }
    bool OwnsDataSet() const { return ownTable_ != nullptr; }

    // Refreshes LblCount: the record count, "---" when inactive.
    void UpdateCount();
    // Shows the commands that change the data when the data set can be modified.
    void UpdateEditCommands();

    // Writes the chosen fields of every record as tab-separated lines to a
    // file, replacing it whole; false (the reason shown) when it cannot be written.
    bool SaveAsText(const QString& fileName, const QStringList& fields);
    // Deletes every record in one transaction; an engine error rolls back.
    bool DeleteAll();
    // Adds a series of the chosen X and Y fields (line or points).
    bool AddSeries(bool line);

    void BtnDelAllClick();
    void BtnImportClick();
    void BtnFillClick();
    void BtnDBcopyClick();
    void BtnExportClick();
    void BtnGraphClick();
    void BtnAddLineClick() { AddSeries(true); }
    void BtnAddPointsClick() { AddSeries(false); }
    void DBGridCellClick(const QModelIndex& index);
    void DBGridDblClick(const QModelIndex& index);
    // The chart's own tool bar.
    void RemoveSeriesClick();
    void ResetZoomClick();
    void SaveChartClick();

    QString DatabaseName;

    QWidget* PanelBtns;
    TDBNavigator* DBNavigator;
    QPushButton* BtnDelAll;
    QPushButton* BtnImport;
    QPushButton* BtnFill;
    QLabel* LblCountTitle;
    QLabel* LblCount;
    QPushButton* BtnDBcopy;
    QPushButton* BtnExport;
    QPushButton* BtnGraph;
    QSplitter* SplitterGraph;
    TDBGrid* DBGrid;
    QWidget* PanelGraph;
    QWidget* PanelGraphSetting;
    QComboBox* CB_X;
    QComboBox* CB_Y;
    QCheckBox* CB_date;
    QPushButton* BtnAddPoints;
    QPushButton* BtnAddLine;
    QWidget* PanelChart;
    QToolBar* TeeCommander;
    QChartView* DBChart;
    QWidget* PanelPrg;
    QProgressBar* PrgBar;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Bind(TDataSet* dataSet);
    void Hook(TDataSet* dataSet);
    void Unhook();
    void RebuildAxes();
    QString Text(int id) const;

    TDataSource* dataSource_;
    std::unique_ptr<TDataSet> ownTable_;
    std::unique_ptr<TDatabase> ownDatabase_;
    QPointer<TDataSet> dataSet_;
    QList<QMetaObject::Connection> hooks_;
    TLngModule* lng_ = nullptr;
    bool closing_ = false;
};

// The newest browser; cleared by that window when it closes.
extern QPointer<TFormTable> FormTable;
// Every open browser, and those opened by ShowTable.
QList<TFormTable*> OpenTableForms();
QList<TFormTable*> OpenedTableForms();
