#include "SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QBasicTimer>
#include <QTimerEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include "Prompt.h"

namespace {

// A window drawn without a frame (the viewer's control panel) is its own
// frame: the window manager adds nothing around it.
bool Frameless(const QWidget* form) { return form->windowFlags().testFlag(Qt::FramelessWindowHint); }

// The frame's margins around the inner area: the window's own once it is
// framed, else those of a framed window of the program.
QMargins FrameMargins(const QWidget* form) {
    auto margins = [](const QWidget* w) {
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    if (Frameless(form)) return {};
    if (form->isVisible() && !margins(form).isNull()) return margins(form);
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == form || !w->isVisible() || w->windowType() != Qt::Window) continue;
        const QMargins m = margins(w);
        if (!m.isNull()) return m;
    }
    return {};
}

// The area a window may use: that of its screen once shown, else that of
// the primary screen, where a window opens.
QRect AvailableArea(const QWidget* form) {
    const QScreen* screen = form->isVisible() ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool IsFramed(const QWidget* form) {
    return form->isVisible() && (Frameless(form) || form->frameGeometry() != form->geometry());
}

// The menu bars of the program's other shown windows, on the screen.
QList<QRect> MenuBarsBesides(const QWidget* form) {
    QList<QRect> bars;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == form || !w->isVisible() || w->isMinimized()) continue;
        for (const QMenuBar* bar : w->findChildren<QMenuBar*>())
            if (bar->isVisible() && bar->window() == w) bars << QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    }
    return bars;
}

// Where a window is let stand: within the area and, when it stays on top,
// off the other windows' menu bars.
QRect AllowedFrame(const QWidget* form, const QRect& frame, const QRect& area) {
    const QRect within = FrameWithin(frame, area);
    return form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? FrameClearOf(within, MenuBarsBesides(form), area)
                                                                   : within;
}

// The smallest frame the window takes: its layout will not let it be
// narrower or lower, whatever it is given.
QSize MinimumFrame(QWidget* form, const QMargins& m) {
    if (form->layout()) form->layout()->activate();
    return form->minimumSize().grownBy(m);
}

// Waits for the window manager to frame a window, which it does only some
// time after the window is shown: the frame known before is a guess, or
// the bare window where no window has been framed yet. Once the frame is
// real the window gets the frame it was meant to have (the inner size is
// the wanted frame less the frame's own margins), and a frame that reaches
// beyond the screen's available area is brought within it.
// The window is let go only once its frame has stood where it belongs for a
// while: Qt takes a place it asks for at once, and a busy window manager
// carries out earlier requests (a place it chose, a width the layout has
// since outgrown) after that, so the window still ends up beyond the edge.
class FrameKeeper : public QObject {
public:
    // wanted: the frame the window was placed at, or empty when the window
    // keeps the place it has. The latest placing counts.
    static void Watch(QWidget* form, const QRect& wanted) {
        const auto old = form->findChildren<FrameKeeper*>(Name(), Qt::FindDirectChildrenOnly);
        QRect keep = wanted;
        for (FrameKeeper* k : old) {
            if (keep.isNull() && !k->done_) keep = k->wanted_;
            delete k;
        }
        auto* keeper = new FrameKeeper(form, keep);
        keeper->setObjectName(Name());
        form->installEventFilter(keeper);
        if (form->isVisible()) keeper->Start();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                if (!timer_.isActive()) {
                    // Placed again by the program meanwhile: that place holds.
                    if (form_->geometry() != placed_) wanted_ = QRect();
                    Start();
                }
                Check(false);
                break;
            case QEvent::Move:
            case QEvent::Resize:
                // The window manager is still at work on the frame: it has
                // not stood still yet.
                if (event->spontaneous() && IsFramed(form_) && !done_) Start();
                Check(false);
                break;
            case QEvent::Expose:
            case QEvent::WindowActivate:
            case QEvent::UpdateRequest:
                Check(false);
                break;
            default:
                break;
        }
        return false;
    }
    void timerEvent(QTimerEvent*) override {
        // A busy machine frames late: a window not framed yet is watched a
        // while longer. Without a window manager it never is, and it was
        // placed and kept within already.
        if (!IsFramed(form_)) {
            if (waitedLong_) {
                Leave();
                return;
            }
            waitedLong_ = true;
            timer_.start(20000, this);
            return;
        }
        // The frame has stood still: where it belongs, or placed once more.
        if (!Check(true)) Leave();
    }

private:
    static QString Name() { return QStringLiteral("FrameKeeper"); }
    // How often the window is placed again before a window manager that
    // will not have the place is left to it.
    static constexpr int kMostAsks = 5;
    FrameKeeper(QWidget* form, const QRect& wanted)
        : QObject(form), form_(form), wanted_(wanted), placed_(form->geometry()) {}
    // Long enough for any window manager to have framed the window, or to
    // have carried out what it was asked.
    void Start() { timer_.start(3000, this); }
    void Leave() {
        done_ = true;
        timer_.stop();
        form_->removeEventFilter(this);
        deleteLater();
    }
    // settled: the frame has stood still since it was last asked for or
    // moved by the window manager. True when the window was placed again.
    bool Check(bool settled) {
        // The window's own moves and resizes while it is placed are Qt's
        // echo of the request, not the window manager's answer.
        if (done_ || placing_ || !IsFramed(form_) || form_->isMaximized() || form_->isFullScreen()) return false;
        const QRect f = form_->frameGeometry();
        const QRect g = form_->geometry();
        // On its way to what was asked: looked at again once it stands still.
        if (asked_ && f != *asked_ && !settled) return false;
        const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        QRect target = wanted_.isNull() || asked_ ? f : wanted_;
        target.setSize(target.size().expandedTo(MinimumFrame(form_, m)));
        target = AllowedFrame(form_, target, AvailableArea(form_));
        // Once there, the place it was meant to have has served: where the
        // program or the user puts it next holds, kept within the screen.
        if (target == f) wanted_ = QRect();
        if (target == f || asks_ == kMostAsks) return false;
        ++asks_;
        asked_ = target;
        // The window's own area, not its frame: a framed window moved by its
        // frame's corner is moved by the window manager's reckoning of
        // the frame, which is not always the one the program knows.
        placing_ = true;
        form_->setGeometry(target.marginsRemoved(m));
        placing_ = false;
        Start();
        return true;
    }
    QWidget* form_;
    QRect wanted_;
    QRect placed_;
    std::optional<QRect> asked_;
    QBasicTimer timer_;
    int asks_ = 0;
    bool done_ = false;
    bool placing_ = false;
    bool waitedLong_ = false;
};

}  // namespace

QRect WindowFrame(const QWidget* form) {
    if (IsFramed(form)) return form->frameGeometry();
    return form->geometry().marginsAdded(FrameMargins(form));
}

void PlaceWindowFrame(QWidget* form, const QRect& frame) {
    const QMargins m = FrameMargins(form);
    form->resize(frame.marginsRemoved(m).size());
    // A window's position is that of its frame.
    form->move(frame.topLeft());
    // Before the window manager has framed it the frame may be a guess (or
    // unknown): the window is placed again when its own frame is known.
    if (!IsFramed(form)) FrameKeeper::Watch(form, frame);
}

QRect FrameWithin(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    QRect r(frame.topLeft(), frame.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
    return r;
}

QRect FrameClearOf(const QRect& frame, const QList<QRect>& bars, const QRect& area) {
    const auto clear = [&bars](const QRect& r) {
        return std::none_of(bars.begin(), bars.end(), [&r](const QRect& bar) { return r.intersects(bar); });
    };
    if (clear(frame)) return frame;
    std::optional<QRect> best;
    for (const QRect& bar : bars) {
        for (const int top : {bar.bottom() + 1, bar.top() - frame.height()}) {
            const QRect r = frame.translated(0, top - frame.top());
            if ((!area.isEmpty() && !area.contains(r)) || !clear(r)) continue;
            if (!best || std::abs(r.top() - frame.top()) < std::abs(best->top() - frame.top())) best = r;
        }
    }
    return best.value_or(frame);
}

void KeepWithinScreen(QWidget* form) {
    if (!form || form->isMaximized() || form->isFullScreen()) return;
    const QRect frame = WindowFrame(form);
    const QRect area = AvailableArea(form);
    if (IsFramed(form)) {
        const QRect allowed = AllowedFrame(form, frame, area);
        if (allowed != frame) PlaceWindowFrame(form, allowed);
        return;
    }
    // The frame known now is a guess: the window is brought within as far
    // as the guess goes, and checked again on the frame the window manager
    // gives (a guess is never kept as the frame the window is meant to have).
    // A window that stays on top and would open over a menu bar is placed
    // off it here, before the window manager puts it anywhere.
    const QRect within = AllowedFrame(form, frame, area);
    // The window's own area, whose place every window manager keeps: a
    // window not framed yet may be taken for its frame's corner or not.
    if (within != frame) form->setGeometry(within.marginsRemoved(FrameMargins(form)));
    FrameKeeper::Watch(form, QRect());
}

TSettingsStore::TSettingsStore() = default;
TSettingsStore::~TSettingsStore() = default;

bool TSettingsStore::OpenKey(const QString& programName, const QString& shortVersion) {
    CloseKey();
    const QString path = QStringLiteral("\\Software\\QRX\\") + programName + u'\\' + shortVersion + u'\\';
    auto key = std::make_unique<RegistryKey>();
    openError_.clear();
    if (!key->Open(RegistryKey::LocalMachine, path, true) && !key->Open(RegistryKey::CurrentUser, path, true)) {
        openError_ = RegistryKey::RootDirectory(RegistryKey::CurrentUser) + QStringLiteral(": ") + key->LastError();
        return false;
    }
    key_ = std::move(key);
    return true;
}

void TSettingsStore::CloseKey() { key_.reset(); }

bool TSettingsStore::IsOpen() const { return key_ && key_->IsOpen(); }

// A write the store refuses is shown with the store's reason, as the
// platform would report it, and gives false. A store that refuses one value
// refuses the next ones too: the user is told once.
bool TSettingsStore::reportWrite(bool written) const {
    if (!written && !refusalReported_) {
        refusalReported_ = true;
        Prompt::MessageBox(key_->LastError(), Prompt::DlgType::Error);
    }
    return written;
}

bool TSettingsStore::RegWriteStr(const QString& name, const QString& value) {
    return IsOpen() && reportWrite(key_->WriteString(name, value));
}

bool TSettingsStore::RegWriteInt(const QString& name, int value) {
    return IsOpen() && reportWrite(key_->WriteInteger(name, value));
}

bool TSettingsStore::RegWriteBool(const QString& name, bool value) { return RegWriteInt(name, value ? 1 : 0); }

bool TSettingsStore::RegReadStr(const QString& name, QString& value) const {
    value.clear();
    if (!IsOpen()) return false;
    switch (key_->ValueKind(name)) {
        case RegistryKey::Kind::None: return true;
        case RegistryKey::Kind::String: return key_->ReadString(name, value);
        case RegistryKey::Kind::Integer: return false;
    }
    return false;
}

bool TSettingsStore::RegReadInt(const QString& name, int& value) const {
    value = -1;
    if (!IsOpen() || !key_->ReadInteger(name, value)) {
        value = -1;
        return false;
    }
    return true;
}

bool TSettingsStore::RegReadBool(const QString& name, bool& value) const {
    value = false;
    int v = 0;
    if (!IsOpen() || !key_->ReadInteger(name, v)) return false;
    value = v != 0;
    return true;
}

bool TSettingsStore::LoadPlace(const QString& prefix, FormPlace& place, int screenWidth, int screenHeight) const {
    if (!IsOpen()) return false;
    int top, left, height, width;
    if (!RegReadInt(prefix + QStringLiteral("Top"), top)) return false;
    if (top < 0) {
        place.maximized = true;
        return true;
    }
    place.top = top;
    if (!RegReadInt(prefix + QStringLiteral("Left"), left) || left <= 0) return false;
    place.left = left;
    if (!RegReadInt(prefix + QStringLiteral("Height"), height) || height <= 0) return false;
    if (!RegReadInt(prefix + QStringLiteral("Width"), width) || width <= 0) return false;
    if (screenHeight <= height && screenWidth <= width) {
        place.maximized = true;
    } else {
        place.height = height;
        place.width = width;
    }
    if (place.left > screenWidth - place.width) place.left = screenWidth - place.width;
    if (place.top > screenHeight - place.height) place.top = screenHeight - place.height;
    return true;
}

bool TSettingsStore::SavePlace(const QString& prefix, const FormPlace& place) {
    return RegWriteInt(prefix + QStringLiteral("Top"), place.maximized ? -8 : place.top) &&
           RegWriteInt(prefix + QStringLiteral("Left"), place.left) &&
           RegWriteInt(prefix + QStringLiteral("Height"), place.height) &&
           RegWriteInt(prefix + QStringLiteral("Width"), place.width);
}

bool TSettingsStore::RegLoadFormPos(const QString& prefix, QWidget* form) const {
    if (!form || !IsOpen()) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize(1024, 768);
    const QRect g = WindowFrame(form);
    FormPlace place{g.top(), g.left(), g.height(), g.width(), false};
    const bool ok = LoadPlace(prefix, place, s.width(), s.height());
    // Nothing (usable) stored: the window keeps the place it has.
    if (!ok && !place.maximized) return false;
    if (place.maximized) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return ok;
    }
    // Exactly what was saved, shown or not: the stored size is the frame's;
    // a place from a larger screen (or one with a panel now) is brought
    // within the area windows may use, and a window that stays on top off
    // the menu bars that have come there since.
    QRect frame(place.left, place.top, place.width, place.height);
    if (screen) frame = AllowedFrame(form, frame, screen->availableGeometry());
    PlaceWindowFrame(form, frame);
    return ok;
}

bool TSettingsStore::RegSaveFormPos(const QString& prefix, QWidget* form) {
    if (!form || !IsOpen()) return false;
    const QRect g = form->isMaximized() ? form->normalGeometry() : WindowFrame(form);
    return SavePlace(prefix, FormPlace{g.top(), g.left(), g.height(), g.width(), form->isMaximized()});
}
