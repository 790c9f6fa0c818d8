// The table editor of the keyword search: one dictionary in a grid, for
// editing it or for picking a value from it.
#pragma once
#include <QDialog>

class QPushButton;
class TDataSource;
class TDBGrid;
class TSqlTable;

class TFormTableEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormTableEdit(QWidget* parent);
    TDBGrid* DBGrid = nullptr;
    TDataSource* DataSource = nullptr;
    QPushButton* BtnNew = nullptr;
    QPushButton* BtnDel = nullptr;
    QPushButton* BtnDelAll = nullptr;
    QPushButton* BtnSelect = nullptr;
    QPushButton* BtnClose = nullptr;

    // The caller's table whose rows are shown.
    TSqlTable* TableRef = nullptr;
    // The field whose value Select takes; empty: edit mode.
    QString SelectField;
    // The value Select took ("" when none).
    QString SelectedValue;

    // Activation: the grid shows TableRef, the buttons of the mode.
    void FormActivate();
    void BtnNewClick();
    void BtnDelClick();
    void BtnDelAllClick();
    void BtnSelectClick();
    void BtnCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetCaptions();
    void SettleEditedRow();
    void RefuseDuplicate();
    void dropPostedRow(const QString& reason);
    bool PostOrDrop();
    quint16 captionLanguage_ = 409;
    // A row refused as a duplicate waits to be dropped once its post returns.
    bool refused_ = false;
    QMetaObject::Connection beforePost_;
};
