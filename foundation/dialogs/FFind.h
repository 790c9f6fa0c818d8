// The find window of a rich-text editor: finds the next occurrence of a
// text from where the last match ended, optionally as a whole word or with
// case, and starts again at the top after a miss. A new window serves each
// find command and frees itself when closed; it never outlives its editor.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QTextEdit>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TFormFind : public QDialog {
    Q_OBJECT
public:
    explicit TFormFind(QWidget* parent = nullptr);

    // The editor searched; the window closes when the editor goes.
    void SetEditor(QTextEdit* editor);
    QTextEdit* Editor() const { return editor_; }
    int SearchStart() const { return searchStart_; }

    // First activation: takes the editor's text length, or reports that
    // there is no editor and closes.
    void FormActivate();
    void BtnFindClick();
    void EditStrExit();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* EditStr;
    QPushButton* BtnFind;
    QPushButton* BitBtn1;
    QCheckBox* CB_Word;
    QCheckBox* CB_Case;

    QPointer<QTextEdit> editor_;
    int searchStart_ = 0;
    int textLength_ = 0;
    bool initialized_ = false;
    bool activated_ = false;
};

// Opens a find window for editor, over the editor's window.
TFormFind* ShowFindDialog(QTextEdit* editor);
