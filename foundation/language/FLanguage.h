// The language dialog: the user chooses English or Czech for the interface
// texts (LanguageCode). Created for one modal use through the prompt
// service and freed by its caller.
#pragma once
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TFormLanguage : public QDialog {
    Q_OBJECT
public:
    explicit TFormLanguage(QWidget* parent = nullptr);

    // The radio group's chosen item: 0 English, 1 Czech, -1 none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    void FormActivate();
    void BtnOKClick();
    void BtnCancelClick();

    QGroupBox* RGlanguage;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* items_;
};

// Creates the dialog, shows it modally through the prompt service and
// frees it; true when LanguageCode changed.
bool RunLanguageDialog(QWidget* parent = nullptr);
