// The number prompt: a title and an edit holding an integer.
#pragma once
#include <QDialog>
#include <optional>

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

    friend std::optional<int> InputIntegerValue(const QString&, int);
};

// The number typed on OK, -1 on Cancel. A text that is not an integer is
// reported and also gives -1.
int InputInteger(const QString& caption, int def);
// The number typed on OK; nothing on Cancel, nor for a text that is not an
// integer (that one is reported), so that both differ from a typed -1.
std::optional<int> InputIntegerValue(const QString& caption, int def);
