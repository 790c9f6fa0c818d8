// The "Change Set" dialog: the sets of the catalogue, one to be chosen.
#pragma once
#include <QDialog>

class QPushButton;
class TStringGrid;

class TFormChangeSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormChangeSet(QWidget* parent = nullptr);

    TStringGrid* SG_SetList;  // "ID" and "Set", one row per set below the header
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
};
