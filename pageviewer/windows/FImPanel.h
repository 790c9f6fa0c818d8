// The control panel of the page viewer: a small borderless window on top of
// the image window that holds the page list of one directory, navigates it,
// and opens every further command of the viewer through its activity menu.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "PagePrefetch.h"
#include "PageTextView.h"
#include "Prompt.h"
#include "VellumcastServer.h"

class QAction;
class QComboBox;
class QDateTime;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QTimer;
class QToolButton;
class TClickLabel;
class TDetail;
class TImage;
class TRadioButton;
class TScrollBox;

// The FTP session window as the panel uses it: it lists and fetches the
// remote pages of a mirrored directory and takes back changed files.
class TPageSession {
public:
    virtual ~TPageSession() = default;
    virtual void ListRemotePages(const QString& RasterType, QStringList& Pages) = 0;
    virtual int DownloadMatching(const QString& Mask, bool Overwrite) = 0;
    virtual int UploadMatching(const QString& Mask) = 0;
    virtual void DeleteRemote(const QString& Name) = 0;
    virtual bool Synchronizing() const = 0;
    virtual void SetTableChanged(bool Changed) = 0;
};

class TFormImPanel : public QDialog {
    Q_OBJECT
public:
    explicit TFormImPanel(QWidget* parent = nullptr);  // FormCreate
    ~TFormImPanel() override;                          // FormDestroy

    // Components.
    QFrame* Panel1;
    QLabel* LabelTitle;
    QPushButton* BtnCancel;
    TClickLabel* LabelPage;
    QComboBox* PageList;
    QToolButton* BtnFirst;
    QToolButton* BtnPrior;
    QToolButton* BtnNext;
    QToolButton* BtnLast;
    QLabel* LabelSiz;
    QComboBox* ComboSize;
    QComboBox* ComboPrc;
    QToolButton* BtnRefresh;
    QToolButton* ShowMenu;
    TRadioButton* RBnormal;
    TRadioButton* RBhalfround;
    TRadioButton* RBclock;
    TRadioButton* RBcounter;
    Prompt::FileRequest SaveDlg;
    Prompt::FileRequest OpenDlgDetail;
    Prompt::FileRequest OpenDlgMdb;
    QTimer* Timer1;
    QMenu* PopupActivity;
    QAction *Directory1, *Actualizelist1, *SortPages1, *OrderbyName, *OrderbySize, *OrderbyDate, *OrderbyIndex,
        *Randomly1, *N2, *Setup1, *Print1, *Animate1, *N1, *CreateDBtable1, *ModifyDBtable1, *ShowDBtable1,
        *ExportAccess1, *PackDBtable1, *Rename1, *RenameSeries1, *Text1, *Savescript, *DeleteScript, *CreateHTML1,
        *SaveAsBMP1, *Wall1, *ProcessOCR1, *PageDelete1, *N4, *OpenFTP1, *Vellumcast1, *AddtoVellumcast1, *ReplaceinVellumcast1,
        *N3, *ShowControlform1, *ShowMainform1, *Hide1;

    // State.
    quint16 CaptionLanguage = 409;
    quint8 Rotation = 0;         // 0 none, 1 counter-clockwise, 2 clockwise, 3 half round
    quint8 DefaultRotation = 0;  // for pages without a page script
    quint8 SortMode = 0;         // see PageList::SortMode
    QPoint DragStart{-1, -1};
    int IndexPosition = 1;       // the character position of sort mode 3
    bool KeepListPosition = false;
    QList<TDetail*>* Details = nullptr;  // of the page on display
    int JpegDivisor = 1;
    double Zoom = 1.0;
    bool DetailsChanged = false;
    int ShownIndex = 0;
    int SlidePeriod = 0;
    QPoint SlideMousePoint;
    bool Printing = false;
    bool GoToLastPage = false;
    std::unique_ptr<IVellumcastServer> OverlayServer;  // the overlay server while connected
    QString RasterType;     // "BMP", "JPG", "TIF", "GIF", "PNG" or empty
    QString PageDirectory;  // ends in "\" when not empty
    int LeftOutPages = 0;   // page files the last listing left out: no address can carry their names
    QPointer<QWidget> MainForm;
    QPointer<QWidget> CallerForm;
    TPageSession* FTPSession = nullptr;
    TImage* Image = nullptr;
    QWidget* ImageWindow = nullptr;
    TScrollBox* ScrollBox = nullptr;
    std::function<void()> ClearSelection;
    std::unique_ptr<IPageTextView> TextView;  // the page text window while it exists
    QString ShownPath;         // the file on display (a detail page too); empty for none
    QString DetailsPage;       // the page the details were read from or made on
    bool DetailPageShown = false;  // a detail page stands in for the page
    PagePrefetch Prefetch;         // the next page, decoded in the background
    std::unique_ptr<QPrinter> Printer;  // made by the first print or printer set-up
    QPrinter* PrinterInUse();
    QString PageTable;  // the open page table, empty when none

    // What the page table's record form asks about the pages.
    bool PageListed(const QString& Name) const;  // an item at index 1 or more
    // The selected page's file size, and its modification time in Modified.
    qint64 PageFileInfo(QDateTime& Modified) const;
    // The pixels of the page on display at full scale.
    qint64 PagePixelCount() const;
    // The list in the table's order: unsorted, sort mode 4, only the empty entry.
    void BeginTableOrder();
    void PostPageTable();

    // The page list.
    void SetPageDirectory(const QString& Dir, bool Quiet);
    void FillPageList(const QString& Mask);
    QString PageMask() const;  // page directory + "*." + raster type
    bool PageListSorted() const { return pageListSorted_; }

    // Showing pages.
    bool ShowCurrentPage(QObject* Sender);
    bool LoadPage(const QString& Path, const QString& TextSwitch, const QString& DetailValue);
    bool LoadPageImage(const QString& Path, const QString& TextSwitch);
    void SizeFromBitmap(const QSize& bitmap);
    void CenterImage();
    void ZoomStep(int Step);
    void CopyRegion(QPoint TopLeft, QPoint BottomRight, bool SaveToFile);
    void CreateDetail(int Left, int Top, int Height, int Width);
    // Display (scroll-box) coordinates and page pixels, by the image's place,
    // the rotation and the zoom.
    QPoint ScreenToPage(QPoint screen) const;
    QPoint PageToScreen(QPoint page) const;
    void SaveDetails();  // into the script of the page they belong to
    // Page file commands.
    void RenamePageDialog(QPoint Center);
    bool RenamePage(const QString& NewName);  // false when the page kept its name

    // The slide show. The pointer's place on the screen is read through
    // SlidePointer, which tests replace.
    static std::function<QPoint()> SlidePointer;
    void StopSlideShow();
    void SlideMouseCheck();

    // Keys, menu and captions.
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void FormActivate();
    void FormClose();

    // The page table of the directory, opened and kept by its record form.
    void OpenPageTable(const QString& TableFile);
    void ClosePageTable();
    void PostPageRecord();
    // True when the record form then stands on the page's own record.
    bool SyncPageRecord(const QString& PageName);
    // The record form's following flag, off while page files change under it.
    void SetPageRecordFollowing(bool Following);
    // False when the record could not take the new name (and said why).
    bool RenamePageRecord(const QString& OldName, const QString& NewName);
    void DeletePageRecord(const QString& PageName);  // sets following again
    void SetFieldPanelsVisible(bool Visible);
    void ClosePageTableGrid();
    bool PageTableGridActive() const;

    // The FTP session that opened the viewer.
    void UploadToSession(const QString& FileName);
    void DeleteInSession(const QString& FileName);
    void MarkSessionChanged();

    // Handlers.
    void BtnCancelClick();
    void LabelPageClick(QObject* Sender);
    void LabelPageMouseDown(Qt::MouseButton Button);
    void PageListChange(QObject* Sender);
    void BtnFirstClick(QObject* Sender);
    void BtnPriorClick(QObject* Sender);
    void BtnNextClick(QObject* Sender);
    void BtnLastClick(QObject* Sender);
    void ComboSizeChange();
    void ComboPrcChange();
    void BtnRefreshClick();
    void ShowMenuClick();
    void PopupActivityPopup();
    void RBnormalClick(QObject* Sender);
    void RBhalfroundClick(QObject* Sender);
    void RBclockClick(QObject* Sender);
    void RBcounterClick(QObject* Sender);
    void RBnormalDblClick();
    void RBhalfroundDblClick();
    void RBclockDblClick();
    void RBcounterDblClick();
    void Timer1Timer();
    void Directory1Click();
    void Actualizelist1Click(QObject* Sender);
    void OrderbyNameClick();
    void OrderbySizeClick();
    void OrderbyDateClick();
    void OrderbyIndexClick();
    void Randomly1Click();
    void Setup1Click();
    void Print1Click();
    void Animate1Click();
    void CreateDBtable1Click();
    void ModifyDBtable1Click();
    void ShowDBtable1Click();
    void ExportAccess1Click();
    void PackDBtable1Click();
    void Rename1Click();
    void RenameSeries1Click();
    void Text1Click();
    void SaveScriptClick();
    void DeleteScriptClick();
    void CreateHTML1Click();
    void SaveAsBMP1Click();
    void Wall1Click();
    void ProcessOCR1Click();
    void PageDelete1Click();
    void OpenFTP1Click();  // the FTP session window
    void Vellumcast1Click();
    void AddtoVellumcast1Click();
    void ReplaceinVellumcast1Click();
    // Reports a failed call of the overlay server; false then.
    bool OverlayCallOk(const VellumcastResult& Result);
    void ShowControlform1Click();
    void ShowMainform1Click();
    void Hide1Click();
    // Shows the panel again (a key, F5, a click on the page area): also when
    // its image window, shown or restored, has marked it shown without
    // showing it, which a plain show takes as done.
    void ShowAgain();
    void FormMouseDown(Qt::MouseButton Button, int X, int Y);
    void FormMouseMove(int X, int Y);
    void FormMouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildComponents();
    void buildTitleRow();
    void buildNavigation();
    void buildSizeRow();
    void buildRotationButtons();
    void buildDialogs();
    void buildMenu();
    void readSettings();
    void writeSettings();
    // The page list's items as a string list, and back (the empty entry included).
    QStringList pageItems() const;
    void setPageItems(const QStringList& items);
    // SetPageDirectory; ShowFirst false leaves the choice of the page to the caller.
    void openPageDirectory(const QString& Dir, bool Quiet, bool ShowFirst);
    void setPageListSorted(bool sorted);
    void selectPage(int index);             // -1 when the index does not exist
    void focusPageList();
    void pageError(int id, const QString& reason);
    void freeDetails();
    QString selectedName() const;  // the selected page, empty for none
    void showPageText(const QString& TextSwitch);
    void captionPage(const QString& Path, QSize fullSize);
    QSize captionSize_;  // the full size the caption names
    void rotationClick(quint8 value, TRadioButton* button, QObject* Sender);
    void rotationDblClick(quint8 value, TRadioButton* button);

    bool pageListSorted_ = true;
    QRect slideWindowPlace_;  // the image window's place while its frame is off
};

extern QPointer<TFormImPanel> FormImPanel;
