// The export-file dialog: the file that the Export command writes, as one
// fixed file, a file of a standard name in the work directory or in each
// document's own directory, or any file chosen after the dialog.
#pragma once
#include <QDialog>

#include "LangWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFormExportFile : public QDialog {
    Q_OBJECT
public:
    explicit TFormExportFile(QWidget* parent = nullptr);

    // Set by OK when "Select any text file" was chosen: the caller shows
    // the save dialog.
    bool SelectAnyFile = false;

    QLabel* LabelCur;
    QLabel* LbCurrent;
    QLabel* LabelStn;
    QLabel* LabelExt;
    QLineEdit* EditFileName;
    QComboBox* CB_Extension;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QRadioButton* RB3;
    QRadioButton* RB4;
    QRadioButton* RB5;
    QPushButton* BitBtn1;

    // Every activation: the captions in the current language, the name and
    // extension of the current export file.
    void FormActivate();
    // The two standard names after a change of the name or extension.
    void EditFileNameChange();
    // OK: the chosen export file becomes the setting.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString StandardName() const;
    CaptionLanguage Lang;
};
