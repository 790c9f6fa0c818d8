// The number prompt: a title and an edit holding an integer.
#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

class TFormInput : public QDialog {
    Q_OBJECT
public:
    explicit TFormInput(QWidget* parent = nullptr);

private:
    QLineEdit* Edit1;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    friend int InputInteger(const QString&, int);
};

// The number typed on OK, -1 on Cancel. A text that is not an integer is
// reported and also gives -1.
int InputInteger(const QString& caption, int def);
