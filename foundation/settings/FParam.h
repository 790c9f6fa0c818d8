// The parameters dialog: the data directory (shown only), the temporary
// directory, the directory of a new CD/DVD edition and the tables
// directory. The caller fills the edits and takes the texts back.
#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormParam : public QDialog {
    Q_OBJECT
public:
    explicit TFormParam(QWidget* parent = nullptr);

    QLineEdit* EditDataPath;
    QLineEdit* EditTempDir;
    QLineEdit* EditNewCDPath;
    QLineEdit* EditTables;

public slots:
    void BtnTempDirClick();
    void BtnNewCDPathClick();
    void BtnTablesClick();
    void BtnOKClick();

private:
    // The directory picker at the edit's text; a chosen directory replaces
    // the text. With mayCreate a directory that does not exist is offered
    // for creation.
    void selectDirectory(QLineEdit* edit, bool mayCreate);

    QPushButton* BtnTempDir;
    QPushButton* BtnNewCDPath;
    QPushButton* BtnTables;
    QPushButton* BtnOK;
};
