/*
 * The about box and start-up notice. The constructor builds a fixed-width window of labels, two
 * drawn emblems and a hidden memo. SetInfo fills the memo with name=value lines from the version
 * information, the application path and the user's SID, then takes any label text the caller
 * leaves empty from that memo. InfoValue and SetInfoValue read and edit the memo as the program's
 * info table, so later lookups such as AppDataDirectory depend on SetInfo having run. ShowFor
 * either runs the window modally or shows it as a self-closing notice; while the notice is up, an
 * application-wide event filter moves it off windows that open under it, and BtnOKClick stops the
 * timer and removes that filter.
 */
#include "FInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "AppDirs.h"
#include "PathUnit.h"
#include "ProcessState.h"
#include "Prompt.h"
#include "Shell.h"
#include "UCommon.h"
#include "VersionInfo.h"

// A QPointer, so it reads null once the dialog is deleted; the destructor also clears it
// explicitly.
QPointer<TFormInfo> FormInfo;
bool ProgramInitialized = false;
// The lambda handed to the process-state resetter puts the flag back to false.
static const ProcessState::Resetter resetInitialized([] { ProgramInitialized = false; });

const char* const MakerWebAddress = "https://lumivardex.example.org";
const char* const MakerMailAddress = "lumivardex@example.org";

namespace {

const char* const kMakerName = "QRX software";
const char* const kMakerPostal = "1 Example Street, 000 00 Example City";
const char* const kMakerPhone = "tel. +000 000 000 000";
// Used only when the version information has no LegalCopyright; the enclosed years follow it.
const char* const kMakerLine = "Copyright QRX software ";

// The version names in the order the memo lists them.
const char* const kVersionNames[] = {"CompanyName",      "FileDescription", "FileVersion", "InternalName",
                                     "LegalCopyright",   "LegalTradeMarks", "OriginalFileName",
                                     "ProductName",      "ProductVersion",  "Comments"};

// Draws a rounded rectangle filled with a gradient running from the top-left to the bottom-right
// corner, with the letters centred in white bold. The font's pixel size is a third of the shorter
// side, but at least 8; for example, 140x140 gives 46 px and a corner radius of 17.5.
QPixmap emblem(int w, int h, const QColor& from, const QColor& to, const QString& letters) {
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The rectangle is inset by one pixel so that its antialiased edge is not cut off at the
    // pixmap border.
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), w / 8.0, w / 8.0);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(8, qMin(w, h) / 3));
    p.setFont(f);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, letters);
    return pm;
}

// Gives each widget an object name so that it can be found by name, as SelectCaseEx does with
// findChild.
QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Returns the index of the first line whose text before its first '=' equals name, ignoring case;
// for example, "fileversion" finds "FileVersion=1.2". Lines without '=' never match, and the
// result is -1 when nothing matches.
qsizetype lineOf(const QStringList& lines, const QString& name) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq >= 0 && lines[i].left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

}  // namespace

TFormInfo::TFormInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormInfo"));
    setWindowTitle(QStringLiteral("Program info"));
    // The title bar has no close button, and the window stays above the program's other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setProperty("HelpContext", 10);

    Image1 = label(this, "Image1");
    Image1->setFixedSize(70, 70);
    Image1->setScaledContents(true);
    // The emblem is drawn at twice the label's size and scaled down to fit it.
    Image1->setPixmap(emblem(140, 140, QColor(0x1f, 0x4e, 0x79), QColor(0x5b, 0x9b, 0xd5), QStringLiteral("LV")));
    Image2 = label(this, "Image2");
    Image2->setFixedSize(96, 150);
    Image2->setScaledContents(true);
    // Clicks on the picture pass through to the dialog beneath it.
    Image2->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image2->setPixmap(emblem(96, 150, QColor(0xe8, 0xe4, 0xd8), QColor(0x8a, 0x7f, 0x63), QStringLiteral("QRX")));

    LblTitle = label(this, "LblTitle");
    QFont big = LblTitle->font();
    big.setPointSize(16);
    big.setBold(true);
    LblTitle->setFont(big);
    // The title may be wider than the window; its font shrinks on showing.
    LblTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LblComment = label(this, "LblComment");
    LblVersion = label(this, "LblVersion");
    LblCopyright = label(this, "LblCopyright");
    LabelMaker = label(this, "LabelMaker", QLatin1String(kMakerName));
    LabelPostal = label(this, "LabelPostal", QLatin1String(kMakerPostal));
    LabelPhone = label(this, "LabelPhone", QLatin1String(kMakerPhone));
    LabelMail = label(this, "LabelMail", QStringLiteral("e-mail"));
    LblAddress = label(this, "LblAddress", QLatin1String(MakerMailAddress));
    LblAddress->setCursor(Qt::PointingHandCursor);
    // The filter turns a left-button release on either link label into LblAddressClick or
    // LabelWebClick.
    LblAddress->installEventFilter(this);
    LabelWeb = label(this, "LabelWeb", QLatin1String(MakerWebAddress));
    LabelWeb->setCursor(Qt::PointingHandCursor);
    LabelWeb->installEventFilter(this);
    for (QLabel* link : {LblAddress, LabelWeb}) {
        QPalette pal = link->palette();
        pal.setColor(QPalette::WindowText, QColor(0x00, 0x33, 0x99));
        link->setPalette(pal);
    }
    LabelUser = label(this, "LabelUser");
    LabelCompany = label(this, "LabelCompany");
    Label1 = label(this, "Label1", QStringLiteral("Info form ver. 2022.5"));
    QFont small = Label1->font();
    // Two points smaller than the default font, but never below 6.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 2));
    Label1->setFont(small);

    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnMore = new QPushButton(QStringLiteral("More Info >>"), this);
    BtnMore->setObjectName(QStringLiteral("BtnMore"));
    // Stays hidden until SetInfo has put lines into the memo.
    BtnMore->hide();
    BtnAppDataDir = new QPushButton(QStringLiteral("AppDataDir"), this);
    BtnAppDataDir->setObjectName(QStringLiteral("BtnAppDataDir"));
    BtnAppDataDir->setToolTip(QStringLiteral("Open application data dictionary"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // The layout keeps the design whole whatever the window frame is like.
    auto* left = new QVBoxLayout;
    left->addWidget(Image1);
    left->addWidget(Label1);
    left->addStretch();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    for (QLabel* l : {LblTitle, LblComment, LblVersion, LblCopyright}) texts->addWidget(l);
    texts->addSpacing(8);
    for (QLabel* l : {LabelMaker, LabelPostal, LabelPhone}) texts->addWidget(l);
    auto* mail = new QHBoxLayout;
    mail->setSpacing(8);
    mail->addWidget(LabelMail);
    mail->addWidget(LblAddress);
    mail->addStretch();
    texts->addLayout(mail);
    for (QLabel* l : {LabelWeb, LabelUser, LabelCompany}) texts->addWidget(l);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(texts, 1);
    top->addWidget(Image2, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnAppDataDir);
    buttons->addWidget(BtnMore);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(Memo1, 1);
    // 470 logical pixels, scaled by DPI; at 144 dpi the window is 705 pixels wide.
    setFixedWidth(scaled(470));
    // 248 is the collapsed height; BtnMoreClick switches between it and 392.
    resize(width(), scaled(248));

    connect(BtnOK, &QPushButton::clicked, this, &TFormInfo::BtnOKClick);
    connect(Timer1, &QTimer::timeout, this, &TFormInfo::Timer1Timer);
    connect(BtnMore, &QPushButton::clicked, this, &TFormInfo::BtnMoreClick);
    connect(BtnAppDataDir, &QPushButton::clicked, this, &TFormInfo::BtnAppDataDirClick);
}

// Clears the global only when it still points here, so a newer instance is not lost.
TFormInfo::~TFormInfo() {
    settings_.CloseKey();
    if (FormInfo == this) FormInfo = nullptr;
}

// Scales by the vertical DPI against 96 and truncates; for example, 248 at 120 dpi gives 310.
int TFormInfo::scaled(int pixels) const { return static_cast<int>(pixels * logicalDpiY() / 96.0); }

// An empty memo gives an empty list rather than one empty line, so SetInfoValue on an empty memo
// writes no blank first line.
QStringList TFormInfo::InfoLines() const {
    const QString text = Memo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Returns everything after the first '=', so a value may itself contain '='. A missing name and an
// empty value both give an empty string.
QString TFormInfo::InfoValue(const QString& name) const {
    const QStringList lines = InfoLines();
    const qsizetype i = lineOf(lines, name);
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(u'=') + 1);
}

// A line that exists keeps its name as written, case included, and only the part after its '=' is
// replaced. A name that is missing becomes a new last line, and the whole memo text is rewritten.
void TFormInfo::SetInfoValue(const QString& name, const QString& value) {
    QStringList lines = InfoLines();
    const qsizetype i = lineOf(lines, name);
    if (i < 0) lines << name + u'=' + value;
    else lines[i] = lines[i].left(lines[i].indexOf(u'=') + 1) + value;
    Memo1->setPlainText(lines.join(u'\n'));
}

void TFormInfo::SetInfo(const QString& title, const QString& description, const QString& version,
                        const QString& years) {
    QStringList lines;
    // Only names with a non-empty value are listed, in the order of kVersionNames.
    for (const char* name : kVersionNames) {
        const QString value = VersionInfo::Value(QLatin1String(name));
        if (!value.isEmpty()) lines << QLatin1String(name) + u'=' + value;
    }
    lines << QStringLiteral("Application path=") +
                 AddBackslash(PathUnit::fromNative(QCoreApplication::applicationDirPath()));
    if (lineOf(lines, QStringLiteral("SID")) < 0) lines << QStringLiteral("SID=") + GetCurrentUserSid();
    Memo1->setPlainText(lines.join(u'\n'));
    if (!lines.isEmpty()) BtnMore->show();

    // With no title given, the title is "Program " followed by InternalName, or by the application
    // name when the memo has no InternalName.
    QString t = title;
    if (t.isEmpty()) {
        const QString internal = InfoValue(QStringLiteral("InternalName"));
        t = QStringLiteral("Program ") + (internal.isEmpty() ? QCoreApplication::applicationName() : internal);
    }
    LblTitle->setText(t);
    LblComment->setText(description.isEmpty() ? InfoValue(QStringLiteral("FileDescription")) : description);

    // The file version takes precedence for shortVersion_. The caller's version is put before it
    // in the label, or stands alone when there is no file version.
    const QString fileVersion = InfoValue(QStringLiteral("FileVersion"));
    if (!fileVersion.isEmpty()) {
        shortVersion_ = ShortVersionOf(fileVersion);
        LblVersion->setText(version.isEmpty() ? QStringLiteral("Version ") + fileVersion
                                              : QStringLiteral("Version ") + version + u' ' + fileVersion);
    } else {
        shortVersion_ = ShortVersionOf(version);
        LblVersion->setText(QStringLiteral("Version ") + version);
    }

    const QString copyright = InfoValue(QStringLiteral("LegalCopyright"));
    LblCopyright->setText(copyright.isEmpty() ? QLatin1String(kMakerLine) + EncloseStr(2, years) : copyright);
    // The user and company labels are cleared on every call.
    LabelUser->clear();
    LabelCompany->clear();
}

// The key is named after the application and shortVersion_, so SetInfo must run first or the
// version part is empty.
bool TFormInfo::OpenSettingsKey() {
    return settings_.OpenKey(QCoreApplication::applicationName(), shortVersion_);
}

// Zero seconds means InfoAutoCloseTime; for example, 3 starts a timer of 3000 ms. Any time below
// 1, including a negative argument, runs the window modally and returns false.
bool TFormInfo::ShowFor(int seconds) {
    const int time = seconds != 0 ? seconds : InfoAutoCloseTime;
    if (time < 1) {
        Prompt::RunModal(this);
        return false;
    }
    Timer1->setInterval(time * 1000);
    Timer1->start();
    // Staying on top, the notice would hide what start-up asks next.
    qApp->installEventFilter(this);
    show();
    KeepWithinScreen(this);
    raise();
    // Painting and processing events here draw the notice at once, before the caller goes on with
    // start-up without returning to the event loop.
    repaint();
    QCoreApplication::processEvents();
    return true;
}

// The window is centred on the primary screen's available area using its frame size, and then
// FormActivate runs.
void TFormInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    FormActivate();
}

// Shows the AppDataDir button only when the memo has an AppDataDirectory line. It then shrinks the
// title font by one point at a time until the title's minimum width fits the room or the size
// reaches 8. For example, a title needing 360 px at 16 points in a room of 300 steps down until it
// fits.
void TFormInfo::FormActivate() {
    BtnAppDataDir->setVisible(!InfoValue(QStringLiteral("AppDataDirectory")).isEmpty());
    const int left = LblTitle->mapTo(this, QPoint(0, 0)).x();
    // The room is the label's own once the layout has given it one: the
    // picture column beside it takes the rest of the window.
    int room = width() - left - 5;
    if (LblTitle->width() > 0) room = qMin(room, LblTitle->width());
    QFont f = LblTitle->font();
    while (room < LblTitle->minimumSizeHint().width() && f.pointSize() >= 9) {
        f.setPointSize(f.pointSize() - 1);
        LblTitle->setFont(f);
    }
}

// Stops the timer and removes the application-wide filter before closing, so no StepAside runs
// after the notice has gone. The timer and StepAside both end here too.
void TFormInfo::BtnOKClick() {
    Timer1->stop();
    qApp->removeEventFilter(this);
    accept();
}

// Does nothing unless the two frames overlap. It tries, in order, above, below, left of and right
// of the other window, 4 pixels away, and moves to the first place that lies wholly inside the
// other window's available screen area. For example, a 248-high notice against a window whose top
// is at y=200 would go to y=-52 above it, which lies off the screen, so below is tried next. When
// no place fits, or there is no screen, the notice closes.
void TFormInfo::StepAside(const QWidget* other) {
    const QRect them = other->frameGeometry();
    const QRect me = frameGeometry();
    if (!me.intersects(them)) return;
    const QScreen* screen = other->screen() ? other->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    constexpr int gap = 4;
    const QPoint places[] = {
        {me.x(), them.top() - gap - me.height()},
        {me.x(), them.bottom() + 1 + gap},
        {them.left() - gap - me.width(), me.y()},
        {them.right() + 1 + gap, me.y()},
    };
    for (const QPoint& p : places) {
        if (area.contains(QRect(p, me.size()))) {
            move(p);
            return;
        }
    }
    BtnOKClick();
}

void TFormInfo::Timer1Timer() { BtnOKClick(); }

// Each click toggles the memo. When it opens, a CommonQRXPath line is set first if CommonPath is
// not empty, and the window grows to 392 scaled pixels.
void TFormInfo::BtnMoreClick() {
    if (Memo1->isVisible()) {
        Memo1->hide();
        resize(width(), scaled(248));
        BtnMore->setText(QStringLiteral("More Info >>"));
        return;
    }
    if (!CommonPath.isEmpty()) SetInfoValue(QStringLiteral("CommonQRXPath"), CommonPath);
    Memo1->show();
    resize(width(), scaled(392));
    BtnMore->setText(QStringLiteral("<< Info"));
}

// Opens whatever the memo's AppDataDirectory line holds.
void TFormInfo::BtnAppDataDirClick() { Shell::Open(InfoValue(QStringLiteral("AppDataDirectory"))); }

// Builds a mailto link addressed to the label's text, with the window title in the subject.
void TFormInfo::LblAddressClick() {
    Shell::Open(QStringLiteral("mailto:") + LblAddress->text() + QStringLiteral("?Subject=") + LblTitle->text() +
                QStringLiteral(": User request"));
}

void TFormInfo::LabelWebClick() { Shell::Open(QLatin1String(MakerWebAddress)); }

// Sees events of the two link labels always, and of every object while ShowFor's application-wide
// install is in place. Only top-level windows other than popups, tooltips and splash screens,
// shown while the notice is visible and its timer runs, make it step aside.
bool TFormInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() && Timer1->isActive() &&
        isVisible()) {
        const auto* w = static_cast<const QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        // Once the window has its place (a dialog is centred after its show).
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            QTimer::singleShot(0, this, [this, other = QPointer<const QWidget>(w)] {
                // The zero-delay timer runs after the other window has been placed. The QPointer
                // and the repeated checks skip a window that has been deleted or hidden by then,
                // or a notice that has already closed.
                if (other && other->isVisible() && Timer1->isActive() && isVisible()) StepAside(other);
            });
    }
    // A left-button release counts as a click on a link. The event is always passed on to the base
    // filter, so nothing is swallowed.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == LblAddress) LblAddressClick();
        else if (watched == LabelWeb) LabelWebClick();
    }
    return QDialog::eventFilter(watched, event);
}
