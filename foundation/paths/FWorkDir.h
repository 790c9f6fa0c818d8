// The start directory chooser: at start-up the main program picks its data
// directory from the list kept in "workdirs.ini" (lines "directory;name").
#pragma once
#include <QDialog>

class QPushButton;
class TStringGrid;

class TFormWorkDir : public QDialog {
    Q_OBJECT
public:
    // The result of the terminate button.
    static constexpr int ResultAbort = 3;

    explicit TFormWorkDir(QWidget* parent = nullptr);

    // Rows from the lines of a list file ("directory;name").
    void SetLines(const QStringList& lines);
    // The lines to store: rows with a directory, in grid order.
    QStringList Lines() const;
    // The selected data row, -1 when none (row 0 holds the headings).
    int SelectedRow() const;
    QString RowDirectory(int row) const;

    // The folder browser and then the name input box for one data row.
    void EditRow(int row);

    TStringGrid* GridDirs;
    bool Modified = false;

public slots:
    void BtnAddClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnTerminateClick();
    void GridDirsDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* BtnAdd;
    QPushButton* BtnDelete;
    QPushButton* BtnEdit;
    QPushButton* BtnOK;
    QPushButton* BtnTerminate;
};

// Shows the chooser over the list in listFile and gives the chosen data
// directory with a trailing "\" in dir; "" when the user terminates (the
// caller then ends the program). OK rewrites the list file.
void SelectWorkDir(const QString& listFile, QString& dir);
