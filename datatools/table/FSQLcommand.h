// The SQL console: the user's own statements on a connected database,
// helped by pickers of tables, fields and field values that insert names
// and values into the text or build a query or an update. Statements are
// executed, or opened as a result in a new table browser; the chosen table
// can be shown there too; statements are saved to and loaded from ".sql"
// files. One window, made on first use and kept.
#pragma once
#include <QPointer>
#include <QWidget>

#include "SqlDatabase.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TSqlQuery;
class TSqlTable;

class TFormSQLcommand : public QWidget {
    Q_OBJECT
public:
    explicit TFormSQLcommand(QWidget* parent = nullptr);
    ~TFormSQLcommand() override;

    // Sets the window up for the database: its tables, the table
    // directory and the caption.
    void SetDatabase(TDatabase* database);
    TDatabase* Database() const { return database_; }
    QString TableDir() const { return tableDir_; }

    // Name references as they are put into statements: with "Names in []"
    // a field's dotted name becomes its parts in brackets joined by dots; a
    // table (named as the database names it) is bracketed whole.
    QString FieldRef(const QString& name) const;
    QString TableRef(const QString& name) const;
    // A text as an SQL literal, inner quotes doubled.
    static QString Quoted(const QString& value);

    void cbTblsChange();
    void cbFldsChange();
    void btnReadValuesClick();
    void I_UpdateClick();
    void I_QueryClick();
    void I_QuottedClick();
    void I_SaveClick();
    void I_LoadClick();
    // Runs the memo's text as one statement; true when it ran. A failure
    // shows "Error in the SQL command." and logs the engine's reason.
    bool btnExecuteClick();
    void btnShowClick();
    void btnTableClick();
    void btnClearClick();

    QWidget* Panel1;
    QPushButton* btnExecute;
    QPushButton* btnShow;
    QPushButton* btnTable;
    QPushButton* btnClear;
    QCheckBox* cbBrackets;
    QCheckBox* cbRequestLive;
    QWidget* Panel2;
    QLabel* LabelTbls;
    QComboBox* cbTbls;
    QLabel* LabelFlds;
    QComboBox* cbFlds;
    QPushButton* btnReadValues;
    QLabel* LabelVals;
    QListWidget* ListVals;
    QSplitter* Splitter1;
    QPlainTextEdit* MemoSQL;
    QMenu* SQLPopup;
    QAction* I_Update;
    QAction* I_Query;
    QAction* I_Quotted;
    QAction* I_Save;
    QAction* I_Load;
    TSqlQuery* Query;
    TSqlTable* Table;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Insert(const QString& text);
    QString ChosenTable() const;
    QString ChosenField() const;
    QString ChosenValue() const;

    QPointer<TDatabase> database_;
    QString tableDir_;
};

extern QPointer<TFormSQLcommand> FormSQLcommand;

// Opens the console on the database; a database that is not connected
// gives "Database is not connected!" and nothing else.
void ShowSQLCommand(TDatabase* database);
