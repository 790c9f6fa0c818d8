// The MS SQL Server settings dialog: the program's own server and database
// (the settings store), the shared settings file in a grid (user name shown
// plain, password masked and replaced only when typed) with its registry
// root, and loading from or saving to another file.
#pragma once
#include <QDialog>

#include "Prompt.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TStringGrid;

class TFormMSSql : public QDialog {
    Q_OBJECT
public:
    explicit TFormMSSql(QWidget* parent = nullptr);

    // Shows the settings of the file at path (stored form); on OK saves
    // them and gives true.
    bool Execute(const QString& path);
    // Loads a settings file into the grid and the registry choice.
    void LoadFile(const QString& path);
    // Saves the grid to path, or (empty) to the user's copy of the file
    // opened; false (the reason shown) when it cannot be written.
    bool SaveFile(const QString& path);
    QString Path() const { return path_; }

    void btnLoadClick();
    void btnSaveClick();
    void AddUserClick();
    void DeleteUserClick();

    QWidget* PanelLocal;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* EditServer;
    QLabel* Label3;
    QLineEdit* EditDatabase;
    QWidget* PanelQRX;
    QLabel* Label4;
    TStringGrid* ParamGrid;
    QMenu* PopupGrid;
    QLabel* Label5;
    QComboBox* cbRegKey;
    QWidget* PanelBtns;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnLoad;
    QPushButton* btnSave;
    Prompt::FileRequest OpenDlg;
    Prompt::FileRequest SaveDlg;

private:
    int RowOf(const QString& name) const;
    QString path_;
    // The stored password, scrambled: kept unless a new one is typed.
    QString passwordHex_;
};

// Shows the settings dialog (after closing the connection); true on OK.
bool ShowMSSqlSettings();
