// The choice among listed cases: a radio group filled from a ";"-delimited
// list, with OK, Cancel and an optional "Add" for one case of the user's.
// The window is kept after its first use so that the last list can be read.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The items of a delimited text as the platform splits it: items end at the
// delimiter or, unquoted, at a blank; an item in quotes may hold both (a
// doubled quote stands for one).
QStringList DelimitedTextItems(const QString& text, QChar delimiter = u';', QChar quote = u'"');
// The items each in quotes (inner quotes doubled), joined by the delimiter.
QString QuotedDelimitedText(const QStringList& items, QChar delimiter = u';', QChar quote = u'"');

class TFormSelectCase : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectCase(QWidget* parent = nullptr);

    // The text of case index of the list shown last; "" when there is none.
    QString CaseText(int index) const;

    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    // -1 when no case is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    // Width from the widest case, height from their number.
    void SizeToItems();

    void btnAddClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildButtons();

    QGroupBox* RadioGroup;
    QGridLayout* radioLayout_;
    QButtonGroup* buttons_;
    QPushButton* btnAdd;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QStringList items_;
    int columns_ = 1;
};

// Made by the first SelectCaseEx and kept for the next: set by the window
// when it is made, emptied when it goes (at the program's end at the latest).
extern QPointer<TFormSelectCase> FormSelectCase;

// The index of the chosen case on OK (-1 when none is selected), or def on
// Cancel. Parent, when given, is the window the choice is centred over.
int SelectCaseEx(QWidget* parent, const QString& caption, const QString& title, const QString& cases, int def,
                 bool allowAdd);
int SelectCase(QWidget* parent, const QString& caption, const QString& title, const QString& cases, int def);
