// The find dialog the programs share: the text to find, "Match case" and,
// where the caller offers it, "Match whole word only"; Find Next asks the
// caller to search, Cancel hides the dialog. It does not search itself.
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    TFindDialog(QWidget* parent, bool wholeWord);
    QLineEdit* FindText;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;  // hidden when the caller does not offer it
    QPushButton* BtnFindNext;
    QPushButton* BtnCancel;

signals:
    void FindNext();
};
