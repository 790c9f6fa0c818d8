// The one-line edit dialog of the keyword search: one lower-case text,
// typed or picked from a dictionary in the table editor.
#pragma once
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class TFormTableEdit;
class TSqlTable;

class TFormEdit : public QDialog {
    Q_OBJECT
public:
    TFormEdit(TFormTableEdit* tableEdit, QWidget* parent);
    QLineEdit* Edit1 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnTableList = nullptr;
    // Called with the edit's text before the table editor is shown (the
    // keyword search positions its dictionary there).
    std::function<void(const QString& text)> OnList;
    // The table the List button shows (the table editor lets go of its
    // table each time it closes).
    TSqlTable* ListTable = nullptr;

    // Activation: the List button shows when the table editor picks a
    // value; the edit gets the focus.
    void FormActivate();
    void BtnTableListClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetCaptions();
    TFormTableEdit* tableEdit_;
    quint16 captionLanguage_ = 409;
};
