// The map of characters and symbols: the 8-bit code page in a grid, the
// selected character large with its code, copied to the clipboard or
// inserted into the edit field that was entered last.
#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QToolButton;
class TStringGrid;

class TFormCharMap : public QDialog {
    Q_OBJECT
public:
    explicit TFormCharMap(QWidget* parent = nullptr);

    // The edit that receives inserted characters; inserting is possible
    // only for single- and multi-line edits. Nullptr disables it.
    void SetTargetControl(QWidget* control);
    QWidget* TargetControl() const { return target_; }
    void SetCharFont(const QFont& font);
    // The first character of the current cell; "" when none is current.
    QString SelectedChar() const;

    void CharGridSelectCell(int col, int row);
    void btnCopyClick();
    void btnInsertInEditClick();
    void CharGridDblClick();

private:
    TStringGrid* CharGrid;
    QLabel* LabelPom;
    QLabel* LabelAlt;
    QToolButton* btnInsertInEdit;
    QToolButton* btnCopy;
    QPointer<QWidget> target_;
};

// The character map while it exists: set by the window when it is made and
// emptied when it goes (closing frees it; the program's end frees it too).
extern QPointer<TFormCharMap> FormCharMap;

// Shows the character map without waiting.
void ShowCharMap();
