// The main window of Lumivardex: it owns the catalogue database and the
// tables and data sources that its controls and commands work on, and
// carries the catalogue commands.
#pragma once
#include <QMainWindow>
#include <QStringList>

class QAction;
class TDatabase;
class TDataSource;
class TSqlQuery;
class TSqlTable;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The catalogue database "kw_database" and its tables. The set table is
    // the master of the document table, the document table the master of
    // the keyword, phrase, author and word tables.
    TDatabase* DatabaseWords = nullptr;
    TSqlTable* TableSet = nullptr;
    TSqlTable* TableFile = nullptr;
    TSqlTable* TableDisk = nullptr;
    TSqlTable* TableKeywords = nullptr;
    TSqlTable* TablePhrases = nullptr;
    TSqlTable* TableAuthors = nullptr;
    TSqlTable* TableWords = nullptr;
    TSqlTable* TableSel = nullptr;
    TSqlTable* TableWrdList = nullptr;
    TSqlQuery* Query1 = nullptr;
    TDataSource* DS_Set = nullptr;
    TDataSource* DS_File = nullptr;
    TDataSource* DS_Disk = nullptr;
    TDataSource* DSkw = nullptr;
    TDataSource* DSph = nullptr;
    TDataSource* DSauthors = nullptr;

    QAction* I_NewDB = nullptr;

    // The main section of "Lumivardex.ini" as name=value lines.
    QStringList IniList;
    // The value of the first line whose name matches without regard to
    // case; "" when there is none.
    QString IniValue(const QString& name) const;
    // Replaces that line's value, appends a new line for a new name, and
    // removes the line when the value is empty.
    void SetIniValue(const QString& name, const QString& value);

    // The folder of the program, stored form with a trailing "\": the
    // table script and the named statements lie there.
    QString ProgramFolder;

    // Opens every table the window works on (masters first); false after
    // the first that failed, its error shown.
    bool OpenCatalogueTables();
    // Posts the set, document and disk tables when they are being edited
    // and closes every table; false (nothing closed) when a post failed.
    bool PostAndCloseTables();

public slots:
    // System, New database: creates the tables of the script in a chosen
    // directory and, when the user agrees, makes it the tables directory.
    void I_NewDBClick();

private:
    void RestoreDatabase(const QString& oldPath);
};

extern TFormMain* FormMain;
