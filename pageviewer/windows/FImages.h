// The image window: the page images of one directory, with a selection
// rectangle and its region commands. It is the one door into the page
// viewer; the control panel beside it holds the page list and does the work.
#pragma once
#include <optional>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class QAction;
class QColorDialog;
class QMenu;
class TFormImPanel;
class TImage;
class TPageSession;
class TScrollBox;
class TShape;

class TFormImages : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(bool Editable READ GetEditable WRITE SetEditable)
public:
    explicit TFormImages(QWidget* parent = nullptr);  // FormCreate
    ~TFormImages() override;

    // Components.
    TScrollBox* ScrollBox1;
    TImage* Image1;
    TShape* SelRectangle;
    QColorDialog* ColorDialog1 = nullptr;  // made on first use
    QMenu* PopupRectangle;
    QAction *Saveasbitmap, *Copytoclipboard, *N1, *Clearselection1, *Maximize1, *Createdetail1;

    // State.
    bool Editable = true;
    quint16 CaptionLanguage = 409;
    QPoint PressPoint{0, 0};  // in Image1's pixels
    bool SelectionShown = false;
    quint8 DragMode = 0;      // 0 move, 1 left, 2 top, 3 right, 4 bottom edge
    QPoint GrabOffset;
    QPointer<QWidget> MainForm;
    TPageSession* LinkedSession = nullptr;
    // The control panel this window made and owns; null once it is gone.
    QPointer<TFormImPanel> Panel;

    // Entry points.
    void ShowPages(const QString& Dir, const QString& RasterType, QWidget* Caller);
    void ShowPagesQuiet(const QString& Dir, const QString& RasterType, QWidget* Caller);
    void GoToPage(const QString& PageName);
    QString CurrentPageName() const;
    void SetCaller(QWidget* Caller);
    // The FTP session lets go of this window and its panel: they list and
    // fetch pages through it no more.
    void UnlinkSession(const TPageSession* Session);
    QString CallerClassName() const;
    bool GetEditable() const { return Editable; }
    void SetEditable(bool Value);

    void PrepareViewer();
    void ClearSelection();
    void ShowSelection(bool Show, QPoint TopLeft, QPoint BottomRight);
    QPoint SelectionToBitmap(int X, int Y) const;

    // Handlers.
    void FormActivate();
    void FormClose();
    bool FormCloseQuery();
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void FormMouseMove();
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void FormResize();
    void ScrollBox1MouseDown(Qt::MouseButton Button, int X, int Y);
    void Image1MouseDown(Qt::MouseButton Button, int X, int Y);
    void Image1MouseUp(Qt::MouseButton Button, int X, int Y);
    void SelRectangleMouseDown(Qt::MouseButton Button, int X, int Y);
    void SelRectangleMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void SelRectangleMouseUp();
    void SaveasbitmapClick();
    void CopytoclipboardClick();
    void Clearselection1Click();
    void Maximize1Click();
    void Createdetail1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void makePanel();
    // Puts the panel on the window's corner; followPanel does so only while
    // the panel is still where the window put it last.
    void placePanel();
    void followPanel();
    QPoint panelCorner_{-1, -1};
    // Where the panel was shown, until its window is first exposed: a
    // window manager that maps it can leave the program believing it
    // elsewhere (its frame's first place), which would end the following.
    std::optional<QPoint> panelShownAt_;
    void showPages(const QString& Dir, const QString& RasterType, QWidget* Caller, bool Quiet);
    bool pageShown() const;
    void regionCommand(bool SaveToFile);
};

// Names the running program goes by: the upper-cased file name without
// directory and extension ("VLUMIVARDEX" for the viewer).
QString ProgramFileName();

extern QPointer<TFormImages> FormImages;
