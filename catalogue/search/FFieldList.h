// The value picker: one value chosen from a sorted list (the distinct
// values of a document field), shown modally by its caller, which fills
// the list and reads the value after OK.
#pragma once
#include <QDialog>

#include "LangWindow.h"

class QListView;
class QPushButton;
class QStringListModel;

class TFormFieldList : public QDialog {
    Q_OBJECT
public:
    explicit TFormFieldList(QWidget* parent = nullptr);

    QListView* ListFieldVals = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Cancel

    // Fills the list; it keeps its own order (sorted).
    void SetValues(const QStringList& values);
    QStringList Values() const;
    // The chosen value: cleared when the picker is shown, set by OK.
    QString Value;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();
    void Recaption();
    QStringListModel* model_ = nullptr;
    LangWindow Lang{this, [this] { Recaption(); }};
};

// The texts in the order a sorted list shows them: by the locale's rules,
// without regard to case. Quick for long lists.
QStringList SortedForList(QStringList values);
