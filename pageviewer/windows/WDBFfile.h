// The definition dialog of a page table: the fields of "images.dbf" with
// their captions, kept in "images.def" beside it. It creates the table or
// changes its fields; the dialog is captioned in Czech only.
#pragma once
#include <QDialog>
#include <QStringList>
#include <QVector>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

struct TParamDef {
    QString Name;       // the caption
    QString FieldName;  // empty while the user has given none
    QString FieldType;  // "Numeric", "Character", "Date", "Memo" or empty
    quint8 Length = 0;
    quint8 Decimals = 0;
    bool InTable = false;
    bool Changed = false;
    QString TableFieldName;
};

// The definitions of the open directory, in order.
extern QVector<TParamDef> ParamDefs;

// A pair of arrow buttons beside a number edit.
class TNumberUpDown : public QWidget {
public:
    explicit TNumberUpDown(QWidget* parent = nullptr);
    QToolButton* Up;
    QToolButton* Down;
    int Position = 0;
    std::function<void(bool up)> OnClick;
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

class TFDBFfile : public QDialog {
    Q_OBJECT
public:
    explicit TFDBFfile(QWidget* parent = nullptr);  // FormCreate
    ~TFDBFfile() override;

    QListWidget* ListBoxDefs;
    QLineEdit* EditFieldName;
    QComboBox* CB_FType;
    QLineEdit* EditLength;
    TNumberUpDown* UpDownL;
    QLineEdit* EditDecimals;
    TNumberUpDown* UpDownD;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QPushButton *BtnNewField, *BtnModify, *BtnCreate, *BtnSave, *BtnClose;

    bool Updating = false;
    QString Directory;  // Windows form with a trailing "\", empty when none
    QStringList TableFieldNames;
    bool TableChanged = false;
    int FileNameLength = 10;

    bool OpenDirectory(const QString& Dir);
    // Opens Dir, adds a definition for every Extra caption not yet present
    // and shows the dialog; its result (1 OK, 2 Cancel).
    int ShowDefinition(const QString& Dir, const QStringList& Extra = {});
    void CloseDirectory();
    bool TableExists() const;

    // Handlers.
    void FormActivate();
    void ListBoxDefsClick();
    void ListBoxDefsDblClick();
    void EditFieldNameDblClick();
    void EditFieldNameExit();
    void CB_FTypeChange();
    void EditLengthChange();
    void EditDecimalsChange();
    void UpDownLClick(bool up);
    void UpDownDClick(bool up);
    void UpDownLExit();
    void UpDownDExit();
    void BtnNewFieldClick();
    void BtnCreateClick();
    void BtnModifyClick();
    void BtnSaveClick();

    // The table and definition files of the open directory (native).
    QString TablePath() const;
    QString DefinitionPath() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int current() const;
    void colour();
    bool writeDefinition();
    // The CREATE TABLE text the user reads when the fields are refused.
    QString createStatement() const;
};

extern TFDBFfile* FDBFfile;
