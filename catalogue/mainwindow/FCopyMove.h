// The options of the Copy and move command: what is copied (page images
// and scripts, page texts and listed files), what is moved, whether the
// document's directory follows, and the destination.
#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

class TFormCopyMove : public QDialog {
    Q_OBJECT
public:
    explicit TFormCopyMove(QWidget* parent = nullptr);

    QCheckBox* CB_FileSystem;
    QCheckBox* CB_Text;
    QCheckBox* CB_Bitmaps;
    QCheckBox* CB_TextMove;
    QCheckBox* CB_BitmapsMove;
    QComboBox* CB_destination;
    QLabel* LabelDes;
    QToolButton* SpeedBtnDir;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

    quint16 CaptionLanguage = 409;
    QString SourceDir;  // the document's expanded directory

    void FormActivate();
    void SpeedBtnDirClick();

protected:
    void showEvent(QShowEvent* event) override;
};
