// Export of any open data set into a table of an MS Access database file
// through its ODBC data source "MSAccessToTables", described by the shared
// settings file "MSAccessODBC.ini". A missing file is made from the empty
// template of its extension; the target table is chosen or named new, and
// an existing one is re-written or appended to, in one transaction.
#pragma once
#include <QList>
#include <QString>

class QProgressBar;
class QWidget;
class TDataSet;
class TDatabase;
class TField;

// How a value goes into its column.
enum TExportKind { ekNone = -1, ekText = 0, ekBoolean = 1, ekInteger = 2, ekFloat = 3, ekDateTime = 4 };

// One field of the source: its column (empty when the field is not
// exported), the source field, whether the target table has the column,
// its size and how its values are written.
struct TExportFlds {
    QString columnName;
    TField* sourceField = nullptr;
    bool hasTarget = false;
    int size = 0;
    int kind = ekNone;
};

// The column definition after the name for a source field (" INTEGER",
// " text(40)", ...), empty for a field that is not exported; *kind gets how
// its values go.
QString AccessColumnType(const TField* field, int* kind);

// Writes the data source entries and names its driver. False only when the
// settings file holds a value that is not a number (the export ends).
bool RegisterAccessODBC(const QString& dataSourceName, const QString& fileName, const QString& aliasName);
// The target table: one of the database's tables or a new name. False when
// the user cancelled the naming of a new table.
bool SelectAccessTable(TDatabase* database, QWidget* owner, QString& tableName);
// Whether the database has the table (case ignored; system tables left out).
bool AccessTableExists(TDatabase* database, const QString& tableName);
// The export (messages shown); true when the table was written.
bool ExportToMSAccess(TDataSet* dataSet, const QString& fileName, TDatabase* database, QProgressBar* progressBar,
                      QWidget* owner);

// Bare driver file names of the settings files are taken from the folder
// of the setting "ODBCDriverFolder" (stored or native form), else from the
// system's driver folder.
void UseOdbcDriverFolderSetting();

// The data source and alias name of the export.
extern const QString MSAccessDataSource;
