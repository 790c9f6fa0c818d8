// Record update from a text file: each line is cut into columns at a
// separator, the columns are mapped in order to fields, key columns and
// constant conditions find the record, and the other columns are written
// into it. Lines that find no record are skipped; no record is added. The
// whole file is one transaction: an error or Cancel changes nothing.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TDataSet;
class TDataSource;

class TFormTextInput : public QDialog {
    Q_OBJECT
public:
    explicit TFormTextInput(QWidget* parent = nullptr);

    // The map's rows in the order shown: field name and role ("P" a key
    // column, "" a value column, "P:" and a constant for a condition).
    struct MapRow {
        QString field;
        QString role;
    };
    QList<MapRow> Map() const;

    // Updates the data set from the memo's lines by the map; false when
    // nothing was changed (a check failed, an error, Cancel). The data
    // source, when given, shows nothing while it runs.
    bool Import(TDataSet* dataSet, TDataSource* source = nullptr);
    // The pieces of a line for a map of that many columns.
    static QStringList Split(const QString& line, QChar separator, int pieces);

    void BtnAdd1Click();
    void BtnAdd2Click();
    void BtnAddCClick();
    void BtnAdd3Click();
    void BtnDelClick();

    QLabel* Label1;
    QListWidget* ListBoxAttrib;
    QPushButton* BtnAdd1;
    QPushButton* BtnAdd2;
    QLabel* Label4;
    QLineEdit* EditCnd;
    QPushButton* BtnAddC;
    QPushButton* BtnAdd3;
    QPushButton* BtnDel;
    QTableWidget* SelectGrid;
    QLabel* Label2;
    QPlainTextEdit* DataMemo;
    QLabel* Label3;
    QRadioButton* RBsep1;
    QRadioButton* RBsep2;
    QRadioButton* RBsep3;
    QLineEdit* EditSep;
    QWidget* Panel1;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddField(const QString& field, const QString& role);
    int FirstFreeRow();
    QChar Separator() const;
    bool HasLocator() const;
};

extern QPointer<TFormTextInput> FormTextInput;

// Shows the dialog for the file and the data set; on OK updates the data
// set and gives true, otherwise false.
bool ImportFromTextFile(const QString& fileName, TDataSet* dataSet, TDataSource* source = nullptr);

// Sets the table browser's import command to this dialog.
void InstallTextImport();
