// Small windows that serve the table browser, each bound to one of its
// data sources so that it follows the current record: the memo viewer of
// one memo field, the field chooser, and the character codes of a text
// field.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>

#include "DataSet.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDBEdit;
class TDBMemo;

// ---- memo viewer

class TFormMemoField : public QWidget {
    Q_OBJECT
public:
    explicit TFormMemoField(QWidget* parent = nullptr);
    ~TFormMemoField() override;
    TDBMemo* DBMemo;
};

// The newest memo window.
extern QPointer<TFormMemoField> FormMemoField;

// A data source and one of its memo fields with the window that shows it.
class TMemoBrowse {
public:
    TMemoBrowse(TDataSource* source, const QString& fieldName);
    ~TMemoBrowse();  // closes the window
    QPointer<TDataSource> DataSource;
    QString FieldName;  // upper case
    QPointer<TFormMemoField> Window;
};

// Opens the memo window of that field, or brings up the one already open.
void ShowMemoField(TDataSource* source, TField* field);
// Closes every memo window of the data source.
void CloseMemoWindows(TDataSource* source);
// The open memo windows (for tests and the browser).
int MemoWindowCount();

// ---- field chooser

// Field kinds offered: a set holding TFieldType::Unknown keeps every field;
// fields the store numbers itself are offered only with autoInc.
struct TFieldKinds {
    QSet<TFieldType> types;
    bool autoInc = false;
    bool Accepts(const TField* field) const;
};

class TFormSelectField : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectField(QWidget* parent = nullptr);
    // Fills the list with the data set's fields of those kinds.
    void Setup(const QString& caption, TDataSet* dataSet, const TFieldKinds& kinds);
    QStringList Selected() const;

    QListWidget* ListBox;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnSelAll;
    QPushButton* BtnClear;

    void ListBoxClick();
    void BtnSelAllClick();
    void BtnClearClick();
};

extern QPointer<TFormSelectField> FormSelectField;

// Shows the chooser modally with multiple selection; the chosen field names
// in the order of the list, or nothing when the user cancels.
std::unique_ptr<QStringList> SelectFields(const QString& caption, TDataSet* dataSet, const TFieldKinds& kinds);

// ---- character codes

class TFormTextFieldAnalyze : public QWidget {
    Q_OBJECT
public:
    explicit TFormTextFieldAnalyze(QWidget* parent = nullptr);
    TDBEdit* DBEdit;
    QPlainTextEdit* Memo;

    // The code line of a text: each character's code page 1250 code,
    // right-aligned in four places.
    static QString CodeLine(const QString& text);
    void DBEditChange();
    // The memo selects the codes of the edit's selection (or of the
    // character after the caret).
    void FollowSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern QPointer<TFormTextFieldAnalyze> FormTextFieldAnalyze;

// Opens a new character-code window for a string field at the screen point.
TFormTextFieldAnalyze* ShowTextFieldAnalyze(TDataSource* source, TField* field, const QPoint& pos);
