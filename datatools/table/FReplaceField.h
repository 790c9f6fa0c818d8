// The value writer: fills one field of a data set over a run of records
// (from the first or the current record to the last) by erasing it,
// writing a constant, an integer series, the values of a text file line by
// line, padding numbers held in a text field, or replacing a text inside
// the values. Every value is checked before anything is written, and the
// whole run is one transaction: an error or Cancel leaves every record as
// it was. A table's or an editable result's rows get their new values
// worked out first and written by key with one prepared statement; other
// data sets, and those whose posts are checked, are posted record by record.
#pragma once
#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSet;
class TDataSource;
class TField;
class TLngModule;

class TFormReplaceField : public QDialog {
    Q_OBJECT
public:
    explicit TFormReplaceField(QWidget* parent = nullptr);

    // The module's texts in place of the designed Czech ones (none: the
    // designed texts stay).
    void SetLanguage(TLngModule* module);
    // Runs the dialog on the data set placed at left and top, and the
    // chosen write on OK; the data source (the caller's grid) shows nothing
    // while the write runs.
    void Execute(TDataSet* dataSet, int left, TDataSource* dataSource, int top);
    // The write of the selected radio button on the chosen field; false
    // when nothing was written (a check failed, an error, Cancel).
    bool WriteChosen();

    int LargestLength() const { return largestLength_; }

    QLabel* LabelAttrib;
    QComboBox* CBfields;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* EditConst;
    QRadioButton* RadioButton3;
    QLabel* LblR3a;
    QLineEdit* EditFrom;
    QLabel* LblR3b;
    QLineEdit* EditStep;
    QRadioButton* RadioButton4;
    QLineEdit* EditFile;
    QPushButton* btnOpen;
    QRadioButton* RadioButton5;
    QLineEdit* EditNumLen;
    QLabel* LblR5;
    QLineEdit* EditNumChar;
    QRadioButton* RadioButton6;
    QLineEdit* EditFind;
    QLabel* LblR6;
    QLineEdit* EditReplace;
    QCheckBox* CBnull;
    QGroupBox* RG_start;
    QRadioButton* RG_start0;
    QRadioButton* RG_start1;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CBfieldsChange();
    void EditNumLenChange();
    void btnOpenClick();
    bool EditFileExit();
    QString FileMissing(const QString& file) const;

    QPointer<TDataSet> dataSet_;
    TDataSource* source_ = nullptr;
    int largestLength_ = 0;
    bool repeat_ = false;
    QButtonGroup* modes_;
};

extern QPointer<TFormReplaceField> FormReplaceField;

// Sets the table browser's Fill command to this window.
void InstallValueWriter();
