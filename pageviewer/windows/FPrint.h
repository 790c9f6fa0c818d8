// The print conditions dialog: fit to page or a size, the page border, the
// orientation, a separating first sheet, page numbers and the font. Made on
// the first print and kept until the program ends, so that its settings
// carry over from one print to the next.
#pragma once
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <optional>

class QCheckBox;
class QFontDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFormPrint : public QDialog {
    Q_OBJECT
public:
    explicit TFormPrint(QWidget* parent = nullptr);  // FormCreate
    ~TFormPrint() override;

    // Components.
    QFrame* Panel1;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QLineEdit* EditSize;
    QLabel* Label1;
    QLineEdit* EditBorder;
    QCheckBox* CBmatch;
    QToolButton* BtnFont;
    QCheckBox* CBfirstblank;
    QCheckBox* CBpagenumbers;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QFontDialog* FontDlg;

    // State.
    quint16 CaptionLanguage = 409;
    bool OKPressed = false;
    std::optional<QFont> ChosenFont;  // none until the font dialog is confirmed

    // Handlers.
    void FormActivate();
    void RB1Click();
    void RB2Click();
    void EditSizeExit();
    void EditBorderExit();
    void BtnFontClick();
    void BtnOKClick();
    void BtnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The dialog from the first print on, else null.
extern QPointer<TFormPrint> FormPrint;

// The warnings of the size and border edits.
QString PrintSizeWarning();    // "Value must be an integer between 1 and 100"
QString PrintBorderWarning();  // "Value must be an integer between 0 and 45"
