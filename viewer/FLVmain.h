// The viewer's main window: a rich edit showing the collection's documents,
// whose link commands lead on to further documents, programs and pages.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QDialog;
class QLineEdit;
class QMenu;
class TRichEdit;

// Where the viewer finds its collection: the folder of the program, or a
// folder or document named by an absolute first argument. Document is the
// document to show first (native path; may not exist).
struct TCollectionStart {
    QString Folder;    // native, no trailing "/"
    QString Document;  // native
};
TCollectionStart CollectionStart(const QString& programFolder, const QStringList& arguments);

class TFormLVmain : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: programFolder is the collection folder (native), arguments
    // the command line after the program name.
    TFormLVmain(const QString& programFolder, const QStringList& arguments, QWidget* parent = nullptr);
    ~TFormLVmain() override;

    TRichEdit* RichEdit;
    QMenuBar* MainMenu1;
    QMenu *File1, *Bitmaps1, *Bitmapformat1, *Command1, *System1;
    QAction *Open1, *Close1, *N1, *Find1, *Insertlink1, *Font1, *Saveas1, *N3, *Print1, *N2, *Exit1;
    QAction *BitmapView1, *JPG1, *BMP1, *TIF1, *GIF1;
    QAction *Run1, *Next1;
    QAction *I_Helponline, *Help1, *Language1, *OCR1, *About1;
    QPointer<QDialog> FindDlg;

    quint16 CaptionLanguage = 409;
    QString BitmapFormat = QStringLiteral("JPG");
    QString ProgramFolder;  // Windows form with "\"

    void FormActivate();  // the first activation's work
    void Open1Click();
    bool Close1Click();  // false when the user kept the document
    void Find1Click();
    void FindDlgFind();
    void Insertlink1Click();
    void Font1Click();
    bool Saveas1Click();  // false when nothing was saved
    void Print1Click();
    void Exit1Click();
    void BitmapView1Click();
    void Bitmapformat1Click();
    void Run1Click();
    void Next1Click();
    void I_HelponlineClick();
    void Help1Click();
    void Language1Click();
    void OCR1Click();
    void About1Click();
    bool RichEditProtectChange(int start, int end);
    void RichEditMouseDown(bool doubleClick);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowDocumentCaption();
    bool activated_ = false;
    bool exiting_ = false;
    QLineEdit* findText_ = nullptr;
    QCheckBox* findCase_ = nullptr;
    QCheckBox* findWord_ = nullptr;
};

extern QPointer<TFormLVmain> FormLVmain;
