// The image window.
#include "FImages.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "FImPanel.h"
#include "FInfo.h"
#include "FirstUse.h"
#include "LangVer.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "Prompt.h"
#include "SettingsStore.h"

// The current image window, cleared by QPointer when that window is destroyed; the destructor
// clears it only while it still names the window being destroyed.
QPointer<TFormImages> FormImages;

// Returns the executable's name without its last extension, with lowercase ASCII letters raised,
// e.g. "viewer.exe" gives "VIEWER"; a dot in first place is kept, since only a dot after position
// 0 cuts the name.
QString ProgramFileName() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const int dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    // Only a to z change, by the fixed ASCII distance of 32 between the cases, so the comparison
    // does not depend on the locale.
    for (QChar& c : name)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return name;
}

// Registers itself as FormImages at once, then builds the black scroll area with the image and the
// hidden selection rectangle on its canvas, the rectangle's menu, the mouse connections and event
// filters, and last the tool panel.
TFormImages::TFormImages(QWidget* parent) : QMainWindow(parent) {
    FormImages = this;
    setObjectName(QStringLiteral("FormImages"));
    setWindowTitle(QStringLiteral("View Image Files"));
    resize(632, 453);

    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->SetColor(Qt::black);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    setCentralWidget(ScrollBox1);
    // Image and rectangle share the canvas as parent, so the rectangle's geometry is in canvas
    // coordinates and the image's own position must be subtracted to get image coordinates.
    Image1 = new TImage(ScrollBox1->Canvas());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 10, 10);
    Image1->setMouseTracking(true);
    SelRectangle = new TShape(ScrollBox1->Canvas());
    SelRectangle->setObjectName(QStringLiteral("SelRectangle"));
    SelRectangle->SetPen(QColor(0, 128, 0), 3);
    SelRectangle->hide();


    PopupRectangle = new QMenu(this);
    PopupRectangle->setObjectName(QStringLiteral("PopupRectangle"));
    // Adds one menu entry, stores its action in the given member so captions and visibility can be
    // changed later, and connects it to the handler.
    const auto item = [this](QAction*& a, const char* name, const char* caption, void (TFormImages::*handler)()) {
        a = PopupRectangle->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
    };
    item(Saveasbitmap, "Saveasbitmap", "&Save as bitmap", &TFormImages::SaveasbitmapClick);
    item(Copytoclipboard, "Copytoclipboard", "&Copy to clipboard", &TFormImages::CopytoclipboardClick);
    N1 = PopupRectangle->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    item(Clearselection1, "Clearselection1", "C&lear selection", &TFormImages::Clearselection1Click);
    item(Maximize1, "Maximize1", "&Maximize", &TFormImages::Maximize1Click);
    item(Createdetail1, "Createdetail1", "Create &detail", &TFormImages::Createdetail1Click);

    // These lambdas drop the modifiers, which the handlers do not use; the rectangle's move
    // handler keeps them to recognise a plain left drag.
    connect(ScrollBox1, &TScrollBox::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { ScrollBox1MouseDown(b, x, y); });
    connect(Image1, &TImage::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { Image1MouseDown(b, x, y); });
    connect(Image1, &TImage::MouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { Image1MouseUp(b, x, y); });
    connect(SelRectangle, &TShape::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { SelRectangleMouseDown(b, x, y); });
    connect(SelRectangle, &TShape::MouseMove, this, &TFormImages::SelRectangleMouseMove);
    connect(SelRectangle, &TShape::MouseUp, this, [this] { SelRectangleMouseUp(); });
    // Filters on the scroll box, its viewport, the canvas and the image send keys, wheel turns and
    // mouse moves through eventFilter to the form's handlers.
    ScrollBox1->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->Canvas()->installEventFilter(this);
    Image1->installEventFilter(this);

    // The viewer program opens its pages over the whole screen.
    if (ProgramFileName() == QLatin1String("VLUMIVARDEX")) setWindowState(Qt::WindowMaximized);

    // The panel is made here, but it receives the image, scroll box and window links only when
    // PrepareViewer first shows the window.
    makePanel();
}

TFormImages::~TFormImages() {
    // Its own panel goes first, while the window it works on is whole; the
    // panel of another image window stays.
    delete Panel.data();
    // Another image window may have registered itself since, so only this window's own entry is
    // cleared.
    if (FormImages == this) FormImages = nullptr;
}

// The panel is owned by this window and clears the selection through the callback; its Show event
// is filtered here so that it can be placed.
void TFormImages::makePanel() {
    Panel = new TFormImPanel(this);
    Panel->ClearSelection = [this] { ClearSelection(); };
    Panel->installEventFilter(this);
}

// ---- Entry points

void TFormImages::PrepareViewer() {
    // A panel destroyed elsewhere leaves the QPointer null, so a new one is made before use.
    if (!Panel) makePanel();
    // Chosen again, the viewer comes back to the front, minimised or not.
    if (isVisible()) {
        BringToFront(this);
        return;
    }
    // These links are set only on the call that shows the window; while it is visible, calls
    // return above.
    Panel->setWindowTitle(QString());
    Panel->MainForm = MainForm;
    Panel->Image = Image1;
    Panel->ImageWindow = this;
    Panel->ScrollBox = ScrollBox1;
    show();
    // A stored place from another screen or a larger one must not put the
    // window, or the panel on its corner, out of reach.
    KeepWithinScreen(this);
    // The panel is placed after showing and after KeepWithinScreen, so it takes the window's final
    // corner.
    placePanel();
}

// Puts the panel on the window's top-left corner, at least 1 on each axis, and records where it
// ended so that followPanel can tell whether the user has moved it since.
void TFormImages::placePanel() {
    if (!Panel) return;
    Panel->move(std::max(x(), 1), std::max(y(), 1));
    // Staying on top, it stands off the menu bars of the other windows.
    KeepWithinScreen(Panel);
    panelCorner_ = Panel->pos();
}

// A window manager places a window only after it is shown, and frames it
// later still: the panel follows until the user moves it elsewhere.
void TFormImages::followPanel() {
    if (Panel && Panel->pos() == panelCorner_) placePanel();
}

// ShowPages and ShowPagesQuiet both end here; Quiet is passed on to the panel's SetPageDirectory.
void TFormImages::showPages(const QString& Dir, const QString& RasterType, QWidget* Caller, bool Quiet) {
    PrepareViewer();
    if (!Panel) return;
    // A session lists and fetches only the pages that it shows itself: any
    // other view lists its own directory.
    if (dynamic_cast<TPageSession*>(Caller) != LinkedSession) UnlinkSession(LinkedSession);
    Panel->RasterType = RasterType;
    Panel->CallerForm = Caller;
    Panel->SetPageDirectory(Dir, Quiet);
}

void TFormImages::ShowPages(const QString& Dir, const QString& RasterType, QWidget* Caller) {
    showPages(Dir, RasterType, Caller, false);
}

void TFormImages::ShowPagesQuiet(const QString& Dir, const QString& RasterType, QWidget* Caller) {
    showPages(Dir, RasterType, Caller, true);
}

// Searches the texts of the panel's page list; a name that is empty or not found warns the user
// and leaves the current page, otherwise the entry is selected and the panel's change handler is
// called to load it.
void TFormImages::GoToPage(const QString& PageName) {
    if (!Panel) return;
    QStringList items;
    for (int i = 0; i < Panel->PageList->count(); ++i) items << Panel->PageList->itemText(i);
    const int index = PageName.isEmpty() ? -1 : PageList::IndexOfText(items, PageName);
    if (index < 0) {
        Prompt::MessageBox(LangMessage(750, lfUpperFirst | lfBlankAfter) + PageName + LangMessage(880, lfBlankBefore),
                           Prompt::DlgType::Warning, Prompt::Buttons::OK);
        return;
    }
    Panel->PageList->setCurrentIndex(index);
    Panel->PageListChange(Panel->PageList);
}

QString TFormImages::CurrentPageName() const {
    // Index -1 means an empty list or no selection; the empty string returned then is what
    // pageShown tests.
    return Panel && Panel->PageList->currentIndex() >= 0 ? Panel->PageList->currentText() : QString();
}

void TFormImages::SetCaller(QWidget* Caller) {
    if (!Panel) return;
    Panel->CallerForm = Caller;
    // The panel also receives whatever session is linked now, possibly none.
    Panel->FTPSession = LinkedSession;
}

// Clears the session from both the window and its panel so that neither keeps pointing to it; null
// does nothing.
void TFormImages::UnlinkSession(const TPageSession* Session) {
    if (!Session) return;
    if (LinkedSession == Session) LinkedSession = nullptr;
    if (Panel && Panel->FTPSession == Session) Panel->FTPSession = nullptr;
}

QString TFormImages::CallerClassName() const {
    return Panel && Panel->CallerForm ? QString::fromLatin1(Panel->CallerForm->metaObject()->className())
                                                  : QString();
}

// The detail entry and the panel's editing actions are shown or hidden together; the flag is
// stored even without a panel.
void TFormImages::SetEditable(bool Value) {
    Createdetail1->setVisible(Value);
    if (Panel)
        for (QAction* a : {Panel->Rename1, Panel->Savescript, Panel->DeleteScript,
                           Panel->PageDelete1, Panel->Text1})
            a->setVisible(Value);
    Editable = Value;
}

// ---- Window events

void TFormImages::FormActivate() {
    // Captions are rewritten only when the language has changed since they were last set;
    // CaptionLanguage records that language.
    if (LanguageCode == CaptionLanguage) return;
    Saveasbitmap->setText(LangCaption(710));
    Copytoclipboard->setText(LangCaption(150));
    Clearselection1->setText(LangCaption(100));
    Maximize1->setText(LangCaption(430));
    Createdetail1->setText(LangCaption(174));
    CaptionLanguage = LanguageCode;
}

bool TFormImages::FormCloseQuery() {
    // The window's place is saved on every close while the info form exists; closing is never
    // refused.
    if (FormInfo) FormInfo->RegSaveFormPos(QStringLiteral("FormImages"), this);
    return true;
}

void TFormImages::FormClose() {
    // A hidden panel is closed too: closing it keeps its options.
    if (Panel) {
        Panel->TextView.reset();
        Panel->close();
    }
}

bool TFormImages::pageShown() const { return !CurrentPageName().isEmpty(); }

// Re-places the panel, then, with a page shown, centres the image: e.g. a box 632 wide and an
// image 400 wide give x = 116; on an axis where the image is larger it stays at 0.
void TFormImages::FormResize() {
    placePanel();
    if (!pageShown()) return;
    const int cw = ScrollBox1->width(), ch = ScrollBox1->height();
    Image1->move(cw > Image1->width() ? (cw - Image1->width()) / 2 : 0,
                 ch - 24 > Image1->height() ? (ch - 24 - Image1->height()) / 2 : 0);
    ScrollBox1->UpdateExtent();
    // Scrolls to half of the range beyond the visible width, so a wider image opens at its middle:
    // range 1000, width 600 gives 200.
    ScrollBox1->SetHorzPosition((ScrollBox1->HorzRange() - cw) / 2);
}

void TFormImages::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // The panel may set Key to 0 to mark the key handled; eventFilter and keyPressEvent test that.
    if (Panel) Panel->FormKeyDown(Key, Shift);
}

void TFormImages::FormMouseMove() {
    // Mouse moves matter only while the panel's timer runs.
    if (Panel && Panel->Timer1->isActive()) Panel->SlideMouseCheck();
}

void TFormImages::FormMouseWheelDown() {
    // A wheel turn toward the user steps the zoom by -5, one away from the user by +5.
    if (Panel) Panel->ZoomStep(-5);
}

void TFormImages::FormMouseWheelUp() {
    if (Panel) Panel->ZoomStep(5);
}

// The panel's Show event re-places it and records the place it asked for; on its first exposure
// that place is set again once. Keys on the scroll box and wheel turns on its viewport go to the
// form's handlers.
bool TFormImages::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (watched == Panel.data()) {
            followPanel();
            panelShownAt_ = Panel->pos();
            // Its platform window exists by now; it is watched once.
            if (QWindow* handle = Panel->windowHandle()) {
                handle->removeEventFilter(this);
                handle->installEventFilter(this);
            }
        }
        break;
    case QEvent::Expose:
        if (Panel && watched == Panel->windowHandle() && panelShownAt_ && Panel->windowHandle()->isExposed()) {
            // The place asked for holds: saying it again puts the program's
            // reckoning right, and the window stays where it is.
            if (Panel->pos() != *panelShownAt_) Panel->move(*panelShownAt_);
            // Cleared, so later exposures, such as after being uncovered, leave the panel where it
            // is.
            panelShownAt_.reset();
        }
        break;
    case QEvent::KeyPress:
        if (watched == ScrollBox1) {
            auto* ke = static_cast<QKeyEvent*>(event);
            int key = ke->key();
            FormKeyDown(key, ke->modifiers());
            // Keys the handler zeroed stop here; the others still reach the scroll box.
            return key == 0;
        }
        break;
    case QEvent::Wheel:
        if (watched == ScrollBox1->viewport()) {
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (dy < 0) FormMouseWheelDown();
            else if (dy > 0) FormMouseWheelUp();
            // Consumed even with no vertical turn, so the viewport never scrolls by wheel.
            return true;
        }
        break;
    case QEvent::MouseMove:
        // Not consumed, so mouse moves still reach the image's and rectangle's own handlers.
        FormMouseMove();
        break;
    default:
        break;
    }
    return false;
}

void TFormImages::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    // The base class sees only keys the panel left alone.
    if (key != 0) QMainWindow::keyPressEvent(event);
}

void TFormImages::closeEvent(QCloseEvent* event) {
    // A false answer keeps the window open and skips the close steps.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TFormImages::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Runs after the base class, so the sizes it reads are the new ones.
    FormResize();
}

void TFormImages::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Window moves carry the panel along only while it sits where placePanel put it.
    followPanel();
}

void TFormImages::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Runs only when activation is gained, not when it is lost.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// ---- Mouse on the page area

void TFormImages::ScrollBox1MouseDown(Qt::MouseButton Button, int, int) {
    // The right button picks the background colour; any other button brings the panel forward with
    // focus on its page list.
    if (Button == Qt::RightButton) {
        // Made on first use: building it costs the window's opening a
        // noticeable part of its time.
        if (!ColorDialog1) {
            ColorDialog1 = new QColorDialog(this);
            ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
        }
        ColorDialog1->setCurrentColor(ScrollBox1->Color());
        // A cancelled dialog leaves the colour as it was.
        if (Prompt::RunModal(ColorDialog1) == QDialog::Accepted) ScrollBox1->SetColor(ColorDialog1->currentColor());
        return;
    }
    if (!Panel) return;
    Panel->ShowAgain();
    Panel->activateWindow();
    Panel->PageList->setFocus();
}

void TFormImages::Image1MouseDown(Qt::MouseButton Button, int X, int Y) {
    if (!pageShown() || !Panel) return;
    if (Button == Qt::RightButton) {
        const QRect f = frameGeometry();
        // The rename dialog is centred on the window frame: a frame at (100,50) sized 632 by 453
        // gives (416,276).
        Panel->RenamePageDialog(QPoint(f.left() + f.width() / 2, f.top() + f.height() / 2));
        return;
    }
    // Any other button records the press point from which a selection is drawn on release.
    PressPoint = QPoint(X, Y);
}

void TFormImages::Image1MouseUp(Qt::MouseButton, int X, int Y) {
    // A release on the press's column or row would make a rectangle with no width or height, so
    // instead any shown selection is cleared.
    if (X == PressPoint.x() || Y == PressPoint.y()) {
        if (SelectionShown) ClearSelection();
        return;
    }
    ShowSelection(true, PressPoint, QPoint(X, Y));
}

// ---- The selection rectangle

void TFormImages::ShowSelection(bool Show, QPoint TopLeft, QPoint BottomRight) {
    if (!Show) {
        ClearSelection();
        return;
    }
    // Limited to the displayed image; the press point takes the smaller corner.
    int x1 = std::max(0, std::min(BottomRight.x(), Image1->width()));
    int y1 = std::max(0, std::min(BottomRight.y(), Image1->height()));
    PressPoint = TopLeft;
    if (x1 < PressPoint.x()) {
        const int t = x1;
        x1 = PressPoint.x();
        PressPoint.setX(t);
    }
    if (y1 < PressPoint.y()) {
        const int t = y1;
        y1 = PressPoint.y();
        PressPoint.setY(t);
    }
    // Offset by the image's position, since the rectangle lives in canvas coordinates.
    SelRectangle->setGeometry(Image1->x() + PressPoint.x(), Image1->y() + PressPoint.y(), x1 - PressPoint.x(),
                              y1 - PressPoint.y());
    SelRectangle->show();
    SelRectangle->raise();
    SelectionShown = true;
    // Mode 0 means that a left drag moves the whole rectangle.
    DragMode = 0;
}

void TFormImages::ClearSelection() {
    SelRectangle->hide();
    // The empty geometry means that a region command after clearing works on an empty rectangle at
    // the canvas origin.
    SelRectangle->setGeometry(0, 0, 0, 0);
    SelectionShown = false;
}

void TFormImages::Clearselection1Click() { ClearSelection(); }

// The right button opens the menu near the top-left corner. A left press within 5 pixels of an
// edge chooses that edge (left 1, top 2, right 3, bottom 4), tested in that order so corners go to
// left or top; further inside it moves the rectangle from the grab point.
void TFormImages::SelRectangleMouseDown(Qt::MouseButton Button, int X, int Y) {
    if (Button == Qt::RightButton) {
        PopupRectangle->popup(SelRectangle->mapToGlobal(QPoint(4, 0)));
        return;
    }
    const int w = SelRectangle->width(), h = SelRectangle->height();
    if (X < 5) DragMode = 1;
    else if (Y < 5) DragMode = 2;
    else if (X > w - 5) DragMode = 3;
    else if (Y > h - 5) DragMode = 4;
    else {
        DragMode = 0;
        GrabOffset = QPoint(X, Y);
    }
}

// X and Y are relative to the rectangle: dragging the left edge by X = -10 on a rectangle at x 40,
// 100 wide, gives x 30, width 110. With no button held, the cursor shows the edge band under it.
void TFormImages::SelRectangleMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) {
    const QRect r = SelRectangle->geometry();
    if (Buttons == Qt::LeftButton && Shift == Qt::NoModifier) {
        switch (DragMode) {
        case 0: SelRectangle->move(r.x() + X - GrabOffset.x(), r.y() + Y - GrabOffset.y()); break;
        case 1: SelRectangle->setGeometry(r.x() + X, r.y(), r.width() - X, r.height()); break;
        case 2: SelRectangle->setGeometry(r.x(), r.y() + Y, r.width(), r.height() - Y); break;
        case 3: SelRectangle->resize(X, r.height()); break;
        case 4: SelRectangle->resize(r.width(), Y); break;
        }
        return;
    }
    if (Buttons != Qt::NoButton) return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (X < 5) shape = Qt::SizeHorCursor;
    else if (Y < 5) shape = Qt::SizeVerCursor;
    else if (X > r.width() - 5) shape = Qt::SizeHorCursor;
    else if (Y > r.height() - 5) shape = Qt::SizeVerCursor;
    // The cursor is set only when its shape changes.
    if (SelRectangle->cursor().shape() != shape) SelRectangle->setCursor(shape);
}

void TFormImages::SelRectangleMouseUp() {
    SelRectangle->setCursor(Qt::ArrowCursor);
    DragMode = 0;
}

// The selection then covers the whole displayed image.
void TFormImages::Maximize1Click() { SelRectangle->setGeometry(Image1->geometry()); }

// ---- Region commands

QPoint TFormImages::SelectionToBitmap(int X, int Y) const {
    const QImage& bitmap = Image1->Picture();
    // Displayed pixels are divided by the zoom, and a zoom of zero or less counts as 1. With zoom
    // 0.5, X 300 gives 600, clamped to 499 on a bitmap 500 wide; an empty bitmap gives 0.
    const double scale = Panel && Panel->Zoom > 0 ? Panel->Zoom : 1.0;
    const auto clamp = [](int v, int size) { return v < 0 ? 0 : (v >= size ? std::max(size - 1, 0) : v); };
    return QPoint(clamp(int(X / scale), bitmap.width()), clamp(int(Y / scale), bitmap.height()));
}

void TFormImages::regionCommand(bool SaveToFile) {
    if (!Panel) return;
    const QRect r = SelRectangle->geometry();
    // Canvas coordinates less the image's position give image coordinates; both corners then go to
    // bitmap pixels, and SaveToFile chooses between a file and the clipboard in CopyRegion.
    const QPoint topLeft(r.x() - Image1->x(), r.y() - Image1->y());
    const QPoint bottomRight = topLeft + QPoint(r.width(), r.height());
    Panel->CopyRegion(SelectionToBitmap(topLeft.x(), topLeft.y()),
                            SelectionToBitmap(bottomRight.x(), bottomRight.y()), SaveToFile);
}

void TFormImages::SaveasbitmapClick() { regionCommand(true); }
void TFormImages::CopytoclipboardClick() { regionCommand(false); }

void TFormImages::Createdetail1Click() {
    if (!Panel) return;
    const QRect r = SelRectangle->geometry();
    // The rectangle is passed in canvas coordinates, not converted to bitmap pixels as the region
    // commands do, and the selection is cleared afterwards.
    Panel->CreateDetail(r.x(), r.y(), r.height(), r.width());
    ClearSelection();
}
