// The control panel: its components, creation and destruction with the
// stored options, and the routing of its keys and mouse events.
#include "FImPanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "FInfo.h"
#include "PageDecoder.h"
#include "PageList.h"
#include "PageWidgets.h"
#include "ProgramVariant.h"

// The constructor sets this pointer, and the destructor clears it only if it still points at that
// panel.
QPointer<TFormImPanel> FormImPanel;

namespace {
// Wide enough for the Czech captions and a shortened directory title.
constexpr int PanelWidth = 320;
}  // namespace

namespace {

// place names the widget and gives it absolute geometry. A negative width takes the natural width
// after adjustSize, and a negative height takes the size hint's height.
template <class W>
W* place(W* w, const char* name, int x, int y, int width = -1, int height = -1) {
    w->setObjectName(QLatin1String(name));
    if (width < 0) w->adjustSize();
    w->setGeometry(x, y, width < 0 ? w->width() : width, height < 0 ? w->sizeHint().height() : height);
    return w;
}

}  // namespace

TFormImPanel::TFormImPanel(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The global is set before any component is built.
    FormImPanel = this;
    setObjectName(QStringLiteral("FormImPanel"));
    setWindowTitle(QStringLiteral("FormImPanel"));
    // The panel's size matches the Panel1 frame built in buildTitleRow, and every child is placed
    // at fixed coordinates inside it.
    setFixedSize(PanelWidth, 85);
    // The layout is a small fixed one; a small font keeps every caption whole.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    // The menu must exist before the visibility lines below touch its actions. readSettings comes
    // last because it sets ComboSize and ComboPrc.
    buildComponents();
    buildMenu();
    RBnormal->setFocus();

    // What the program's title decides: only the main program makes HTML.
    CreateHTML1->setVisible(QGuiApplication::applicationDisplayName().toLower() == QLatin1String("lumivardex"));
    // The viewer variant hides the three Vellumcast actions.
    if (ProgramVariant::IsViewer()) {
        Vellumcast1->setVisible(false);
        AddtoVellumcast1->setVisible(false);
        ReplaceinVellumcast1->setVisible(false);
    }
    readSettings();
    // The program's exit frees no windows: the options are kept then too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TFormImPanel::writeSettings);
}

TFormImPanel::~TFormImPanel() {
    // Details are freed, the prefetch is dropped and the decoder's cache is released before the
    // global is cleared.
    freeDetails();
    Prefetch.Drop();
    PageDecoder::ReleaseCachedMemory();
    if (FormImPanel == this) FormImPanel = nullptr;
}

void TFormImPanel::buildComponents() {
    // The order matters. The title row creates Panel1, which every later row uses as parent.
    // buildDialogs installs event filters on controls the earlier rows made.
    buildTitleRow();
    buildNavigation();
    buildSizeRow();
    buildRotationButtons();
    buildDialogs();
}

void TFormImPanel::buildTitleRow() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(0, 0, PanelWidth, 85);
    // Panel1's mouse presses, moves and releases go through eventFilter to the form's mouse
    // handlers.
    Panel1->installEventFilter(this);

    // The title's 236 pixels end before the Close button at x 245.
    LabelTitle = place(new QLabel(QStringLiteral("Dir:"), Panel1), "LabelTitle", 5, 5, 236, 16);
    BtnCancel = place(new QPushButton(QStringLiteral("Close"), Panel1), "BtnCancel", 245, 1, 71, 21);
    BtnCancel->setToolTip(QStringLiteral("Exit image viewing"));
    BtnCancel->setAutoDefault(false);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormImPanel::BtnCancelClick);

}

void TFormImPanel::buildNavigation() {
    LabelPage = place(new TClickLabel(QStringLiteral("Page"), Panel1), "LabelPage", 5, 22, 62, 16);
    {
        QFont f = LabelPage->font();
        f.setUnderline(true);
        LabelPage->setFont(f);
        QPalette pal = LabelPage->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 0, 255));
        LabelPage->setPalette(pal);
    }
    LabelPage->setToolTip(QStringLiteral("Click for actualize the file list"));
    LabelPage->setCursor(Qt::PointingHandCursor);
    // The label's Click and MouseDown signals go to separate handlers. Click passes the label as
    // sender.
    connect(LabelPage, &TClickLabel::Click, this, [this] { LabelPageClick(LabelPage); });
    connect(LabelPage, &TClickLabel::MouseDown, this, &TFormImPanel::LabelPageMouseDown);

    PageList = place(new QComboBox(Panel1), "PageList", 68, 24, 156, 22);
    PageList->setToolTip(QStringLiteral("Select page"));
    // activated fires on a user's choice, not when the index is set in code.
    connect(PageList, &QComboBox::activated, this, [this] { PageListChange(PageList); });

    const auto nav = [&](QToolButton*& b, const char* name, const char* caption, int x, const char* hint,
                         void (TFormImPanel::*handler)(QObject*)) {
        // The four buttons are 22 wide at x 228, 250, 272 and 294, edge to edge, ending at 316
        // inside the 320-pixel panel. Each handler receives its button.
        b = place(new QToolButton(Panel1), name, x, 25, 22, 20);
        b->setText(QLatin1String(caption));
        b->setToolTip(QLatin1String(hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
    };
    nav(BtnFirst, "BtnFirst", "<<", 228, "First page", &TFormImPanel::BtnFirstClick);
    nav(BtnPrior, "BtnPrior", "<", 250, "Prior page", &TFormImPanel::BtnPriorClick);
    nav(BtnNext, "BtnNext", ">", 272, "Next page", &TFormImPanel::BtnNextClick);
    nav(BtnLast, "BtnLast", ">>", 294, "Last page", &TFormImPanel::BtnLastClick);

}

void TFormImPanel::buildSizeRow() {
    LabelSiz = place(new QLabel(QStringLiteral("Size:"), Panel1), "LabelSiz", 5, 43, 60, 13);
    ComboSize = place(new QComboBox(Panel1), "ComboSize", 4, 56, 45, 24);
    // The index of this combo is what JpegSize stores: 0 for 1/1 through 3 for 1/8.
    ComboSize->addItems({QStringLiteral("1/1"), QStringLiteral("1/2"), QStringLiteral("1/4"), QStringLiteral("1/8")});
    ComboSize->setCurrentIndex(0);
    connect(ComboSize, &QComboBox::activated, this, &TFormImPanel::ComboSizeChange);

    ComboPrc = place(new QComboBox(Panel1), "ComboPrc", 50, 56, 56, 24);
    ComboPrc->setEditable(true);
    // Typed percents are not added to the list.
    ComboPrc->setInsertPolicy(QComboBox::NoInsert);
    ComboPrc->addItems({QStringLiteral("200"), QStringLiteral("150"), QStringLiteral("100"), QStringLiteral("75"),
                        QStringLiteral("50"), QStringLiteral("25")});
    ComboPrc->setCurrentText(QStringLiteral("100"));
    // A typed "20" stays 20: no completing it to "200" from the list.
    ComboPrc->setCompleter(nullptr);
    // textEdited fires only on typing, so each keystroke reaches ComboPrcChange. activated covers
    // picks from the list.
    connect(ComboPrc->lineEdit(), &QLineEdit::textEdited, this, &TFormImPanel::ComboPrcChange);
    connect(ComboPrc, &QComboBox::activated, this, &TFormImPanel::ComboPrcChange);

    BtnRefresh = place(new QToolButton(Panel1), "BtnRefresh", 110, 56, 20, 21);
    BtnRefresh->setText(QStringLiteral("R"));
    BtnRefresh->setToolTip(QStringLiteral("Refresh"));
    // The refresh button is created hidden.
    BtnRefresh->hide();
    connect(BtnRefresh, &QToolButton::clicked, this, &TFormImPanel::BtnRefreshClick);

    ShowMenu = place(new QToolButton(Panel1), "ShowMenu", 132, 56, 92, 21);
    ShowMenu->setText(QStringLiteral("Activity (F5)"));
    ShowMenu->setToolTip(QStringLiteral("Other functions"));
    connect(ShowMenu, &QToolButton::clicked, this, &TFormImPanel::ShowMenuClick);

}

void TFormImPanel::buildRotationButtons() {
    const auto rb = [&](TRadioButton*& b, const char* name, const char* caption, int x, int y, const char* hint,
                        void (TFormImPanel::*click)(QObject*), void (TFormImPanel::*dbl)()) {
        // Each radio button is 44 x 17. The click handler receives the button, and the
        // double-click handler takes no argument.
        b = place(new TRadioButton(QLatin1String(caption), Panel1), name, x, y, 44, 17);
        b->setToolTip(QLatin1String(hint));
        b->setAutoFillBackground(true);
        connect(b, &TRadioButton::clicked, this, [this, b, click] { (this->*click)(b); });
        connect(b, &TRadioButton::DblClick, this, dbl);
    };
    // The '&' in each caption gives an Alt key: 0, 1, - and +.
    rb(RBnormal, "RBnormal", "&0", 228, 46, "Normal position", &TFormImPanel::RBnormalClick,
       &TFormImPanel::RBnormalDblClick);
    rb(RBhalfround, "RBhalfround", "&180", 228, 63, "Halfround", &TFormImPanel::RBhalfroundClick,
       &TFormImPanel::RBhalfroundDblClick);
    rb(RBclock, "RBclock", "&- 90", 272, 46, "Clockwise rotation", &TFormImPanel::RBclockClick,
       &TFormImPanel::RBclockDblClick);
    rb(RBcounter, "RBcounter", "&+90", 272, 63, "Counterclockwise rotation", &TFormImPanel::RBcounterClick,
       &TFormImPanel::RBcounterDblClick);
    RBnormal->setChecked(true);
    // The default rotation's button wears the shadow colour.
    QPalette shadow = RBnormal->palette();
    // The Window role takes the Dark colour. The background shows because autoFillBackground was
    // set in rb.
    shadow.setColor(QPalette::Window, shadow.color(QPalette::Dark));
    RBnormal->setPalette(shadow);

}

void TFormImPanel::buildDialogs() {
    // Only the dialogs' settings are stored here; no dialog is opened.
    SaveDlg.defaultExt = QStringLiteral("bmp");
    SaveDlg.filter = QStringLiteral("Windows bitmap (*.bmp)");
    OpenDlgDetail.filter = QStringLiteral("JPG image (*.jpg)");
    OpenDlgMdb.defaultExt = QStringLiteral("mdb");
    OpenDlgMdb.filter = QStringLiteral("MS Access database (*.mdb) (*.mdb);;All files (*.*)");

    // The timer is created but not started here.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TFormImPanel::Timer1Timer);

    // Keys of these controls reach the panel's key handler first.
    for (QWidget* w : std::initializer_list<QWidget*>{PageList, ComboSize, BtnCancel, RBnormal, RBhalfround, RBclock,
                                                      RBcounter})
        w->installEventFilter(this);
}

void TFormImPanel::buildMenu() {
    PopupActivity = new QMenu(this);
    PopupActivity->setObjectName(QStringLiteral("PopupActivity"));
    connect(PopupActivity, &QMenu::aboutToShow, this, &TFormImPanel::PopupActivityPopup);
    // A null handler leaves the connection to the caller. Actualizelist1 uses this because its
    // handler needs the action as its argument.
    const auto item = [this](QMenu* menu, QAction*& a, const char* name, const char* caption, void (TFormImPanel::*handler)()) {
        a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        if (handler) connect(a, &QAction::triggered, this, handler);
    };
    const auto separator = [this](QAction*& a, const char* name) {
        a = PopupActivity->addSeparator();
        a->setObjectName(QLatin1String(name));
    };
    item(PopupActivity, Directory1, "Directory1", "&Directory", &TFormImPanel::Directory1Click);
    item(PopupActivity, Actualizelist1, "Actualizelist1", "Actualize list of pages", nullptr);
    connect(Actualizelist1, &QAction::triggered, this, [this] { Actualizelist1Click(Actualizelist1); });
    auto* sortMenu = PopupActivity->addMenu(QStringLiteral("S&ort pages"));
    // The submenu's own action is kept as SortPages1.
    SortPages1 = sortMenu->menuAction();
    SortPages1->setObjectName(QStringLiteral("SortPages1"));
    item(sortMenu, OrderbyName, "OrderbyName", "Order by &Name", &TFormImPanel::OrderbyNameClick);
    item(sortMenu, OrderbySize, "OrderbySize", "Order by &Size", &TFormImPanel::OrderbySizeClick);
    item(sortMenu, OrderbyDate, "OrderbyDate", "Order by &Date", &TFormImPanel::OrderbyDateClick);
    item(sortMenu, OrderbyIndex, "OrderbyIndex", "Order by name at i-th character", &TFormImPanel::OrderbyIndexClick);
    item(sortMenu, Randomly1, "Randomly1", "Randomly", &TFormImPanel::Randomly1Click);
    for (QAction* a : {OrderbyName, OrderbySize, OrderbyDate, OrderbyIndex, Randomly1}) a->setCheckable(true);
    separator(N2, "N2");
    item(PopupActivity, Setup1, "Setup1", "Printer &setup", &TFormImPanel::Setup1Click);
    item(PopupActivity, Print1, "Print1", "&Print", &TFormImPanel::Print1Click);
    item(PopupActivity, Animate1, "Animate1", "&Animate", &TFormImPanel::Animate1Click);
    separator(N1, "N1");
    item(PopupActivity, CreateDBtable1, "CreateDBtable1", "Create DB table", &TFormImPanel::CreateDBtable1Click);
    item(PopupActivity, ModifyDBtable1, "ModifyDBtable1", "Modify DB table", &TFormImPanel::ModifyDBtable1Click);
    item(PopupActivity, ShowDBtable1, "ShowDBtable1", "Show DB table", &TFormImPanel::ShowDBtable1Click);
    item(PopupActivity, ExportAccess1, "ExportAccess1", "Export table into MS Access", &TFormImPanel::ExportAccess1Click);
    item(PopupActivity, PackDBtable1, "PackDBtable1", "Pack DB table", &TFormImPanel::PackDBtable1Click);
    // The five table actions start disabled.
    for (QAction* a : {CreateDBtable1, ModifyDBtable1, ShowDBtable1, ExportAccess1, PackDBtable1}) a->setEnabled(false);
    item(PopupActivity, Rename1, "Rename1", "Bitmap &Rename", &TFormImPanel::Rename1Click);
    item(PopupActivity, RenameSeries1, "RenameSeries1", "Rename series of bitmaps", &TFormImPanel::RenameSeries1Click);
    item(PopupActivity, Text1, "Text1", "Page &Text", &TFormImPanel::Text1Click);
    item(PopupActivity, Savescript, "Savescript", "Save page script", &TFormImPanel::SaveScriptClick);
    item(PopupActivity, DeleteScript, "DeleteScript", "Delete page script", &TFormImPanel::DeleteScriptClick);
    item(PopupActivity, CreateHTML1, "CreateHTML1", "&Create HTML", &TFormImPanel::CreateHTML1Click);
    item(PopupActivity, SaveAsBMP1, "SaveAsBMP1", "Save as &BMP", &TFormImPanel::SaveAsBMP1Click);
    item(PopupActivity, Wall1, "Wall1", "Set as &Wallpaper", &TFormImPanel::Wall1Click);
    item(PopupActivity, ProcessOCR1, "ProcessOCR1", "Process OCR", &TFormImPanel::ProcessOCR1Click);
    item(PopupActivity, PageDelete1, "PageDelete1", "Page delete", &TFormImPanel::PageDelete1Click);
    // Under the widget shortcut context set below, Ctrl+Delete, F2 and F3 are shown in the menu,
    // while the panel's key handler acts on them.
    PageDelete1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    separator(N4, "N4");
    item(PopupActivity, OpenFTP1, "OpenFTP1", "Open FTP", &TFormImPanel::OpenFTP1Click);
    item(PopupActivity, Vellumcast1, "Vellumcast1", "Vellumcast", &TFormImPanel::Vellumcast1Click);
    Vellumcast1->setCheckable(true);
    item(PopupActivity, AddtoVellumcast1, "AddtoVellumcast1", "Add page to Vellumcast", &TFormImPanel::AddtoVellumcast1Click);
    item(PopupActivity, ReplaceinVellumcast1, "ReplaceinVellumcast1", "Replace page in Vellumcast",
         &TFormImPanel::ReplaceinVellumcast1Click);
    separator(N3, "N3");
    item(PopupActivity, ShowControlform1, "ShowControlform1", "Show Control form", &TFormImPanel::ShowControlform1Click);
    ShowControlform1->setShortcut(QKeySequence(Qt::Key_F2));
    item(PopupActivity, ShowMainform1, "ShowMainform1", "Show Main form", &TFormImPanel::ShowMainform1Click);
    ShowMainform1->setShortcut(QKeySequence(Qt::Key_F3));
    item(PopupActivity, Hide1, "Hide1", "&Hide", &TFormImPanel::Hide1Click);
    // The key handler runs these; the menu only shows the keys.
    for (QAction* a : PopupActivity->actions()) a->setShortcutContext(Qt::WidgetShortcut);
}

void TFormImPanel::readSettings() {
    if (!FormInfo) return;
    int value = 0;
    // A stored index outside the combo's range is ignored, and the default 1/1 stays.
    if (FormInfo->RegReadInt(QStringLiteral("JpegSize"), value) && value >= 0 && value < ComboSize->count())
        ComboSize->setCurrentIndex(value);
    if (FormInfo->RegReadInt(QStringLiteral("ImageSizeFactor"), value))
        ComboPrc->setCurrentText(QString::number(value));
    // A positive value holds the sort mode in its low byte. A negative value means ByIndex at
    // position -value, so -5 gives ByIndex at 5. Zero gives mode 0.
    if (FormInfo->RegReadInt(QStringLiteral("SortPages"), value)) {
        SortMode = 0;
        if (value > 0) {
            SortMode = quint8(value & 0xff);
        } else if (value < 0) {
            SortMode = PageList::ByIndex;
            IndexPosition = -value;
        }
    }
    bool last = false;
    // GoToLastPage is true only when the value was read and is true.
    GoToLastPage = FormInfo->RegReadBool(QStringLiteral("GoToLastPage"), last) && last;
}

void TFormImPanel::writeSettings() {
    if (!FormInfo) return;
    // JpegSize is written before the percent is checked. A non-integer percent such as "abc" shows
    // the message and returns, so the other three options are not written that time.
    FormInfo->RegWriteInt(QStringLiteral("JpegSize"), ComboSize->currentIndex());
    bool ok = false;
    const int percent = ComboPrc->currentText().toInt(&ok);
    if (!ok) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(ComboPrc->currentText()),
                           Prompt::DlgType::Error);
        return;
    }
    FormInfo->RegWriteInt(QStringLiteral("ImageSizeFactor"), percent);
    // This is the reverse of readSettings: ByIndex at position 5 is stored as -5.
    FormInfo->RegWriteInt(QStringLiteral("SortPages"), SortMode == PageList::ByIndex ? -IndexPosition : SortMode);
    FormInfo->RegWriteBool(QStringLiteral("GoToLastPage"), GoToLastPage);
}

// Panel1's mouse events are consumed. Key presses from the filtered controls reach FormKeyDown
// before the control sees them.
bool TFormImPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1) {
        // Panel1 sees every kind of event; only mouse events are cast.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(event);
            // The press position is truncated to integer panel coordinates.
            FormMouseDown(me->button(), int(me->position().x()), int(me->position().y()));
            return true;
        }
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            FormMouseMove(int(me->position().x()), int(me->position().y()));
            return true;
        }
        // A release is passed on without its button or position.
        case QEvent::MouseButtonRelease:
            FormMouseUp();
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = ke->key();
        FormKeyDown(key, ke->modifiers());
        // The key event is consumed only when key is 0 after FormKeyDown; otherwise the control
        // handles it as usual.
        return key == 0;
    }
    return false;
}

void TFormImPanel::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    // The dialog's default key handling runs only when key is not 0 after FormKeyDown.
    if (key != 0) QDialog::keyPressEvent(event);
}

void TFormImPanel::closeEvent(QCloseEvent* event) {
    // FormClose runs before the base class handles the close.
    FormClose();
    QDialog::closeEvent(event);
}

void TFormImPanel::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // FormActivate runs only when the panel becomes active, not when it loses activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}
