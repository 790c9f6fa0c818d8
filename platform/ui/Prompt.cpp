#include "Prompt.h"

#include <QApplication>
#include <QBasicTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "PathUnit.h"

namespace Prompt {
namespace {

QPointer<QWidget>& parentWindow() {
    static QPointer<QWidget> w;
    return w;
}

// The window whose prompt closed last. A prompt that follows at once (the
// answer to a picker, an error after a dialog's OK) comes before the
// window manager has given that window the keyboard back, when no window
// of ours is active.
QPointer<QWidget>& lastAsker() {
    static QPointer<QWidget> w;
    return w;
}

// Where a picker starts: the folder given, or its nearest existing parent;
// else the home directory. Never the process's working directory, which is
// wherever the program happened to be started from.
QString nativeDir(const QString& dir) {
    QString n = dir.isEmpty() ? QString() : PathUnit::toNative(dir);
    if (!QFileInfo(n).isAbsolute()) n.clear();
    while (!n.isEmpty() && !QFileInfo(n).isDir()) {
        const QString parent = QFileInfo(n).path();
        n = parent == n ? QString() : parent;
    }
    return n.isEmpty() ? QDir::homePath() : n;
}

QString startPath(const FileRequest& r) {
    QString dir = nativeDir(r.initialDir);
    if (r.fileName.isEmpty()) return dir;
    QString name = PathUnit::toNative(r.fileName);
    if (name.isEmpty()) name = r.fileName;
    if (QFileInfo(name).isAbsolute() || dir.isEmpty()) return name;
    return dir + u'/' + name;
}

bool staysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// A prompt must not open behind any window of ours, or the program looks
// frozen: while a window that stays on top is shown (the asking one or
// another, as the page text beside the page table's definition), the
// prompt stays on top too.
void keepAbove(QWidget* dialog, const QWidget* parent) {
    bool above = parent && staysOnTop(parent->window());
    for (const QWidget* w : QApplication::topLevelWidgets())
        above = above || (w != dialog && w->isVisible() && w->windowType() != Qt::ToolTip && staysOnTop(w));
    if (!above) return;
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A window manager opens a prompt that belongs to one window just over
    // that window's kin, under any other window of ours that stays on top
    // (the page text beside the viewer, the editor over the main window):
    // belonging to the program as a whole, it opens above them all.
    dialog->winId();
    if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(nullptr);
}

// The window a prompt opens over: the window it belongs to when that is
// shown, else the one that asks; none while no window of ours is shown.
QWidget* askerOf(const QWidget* dialog) {
    if (const QWidget* p = dialog->parentWidget(); p && p->window()->isVisible()) return p->window();
    QWidget* asker = ParentWindow();
    return asker && asker != dialog && asker->isVisible() ? asker : nullptr;
}

// A window's frame as the window system has it: the widget learns its
// frame only when it is moved or resized after the window manager framed
// it, and a prompt that is not moved again never would.
QRect frameOf(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle ? handle->frameGeometry() : w->frameGeometry();
}

QMargins marginsOf(const QWidget* w) {
    const QRect f = frameOf(w), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The margins of a frame: those of the asking window once framed, else of
// another window of ours that is; none before any window is framed.
QMargins frameMarginsNear(const QWidget* asker) {
    if (asker && !marginsOf(asker).isNull()) return marginsOf(asker);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !marginsOf(w).isNull()) return marginsOf(w);
    return {};
}

// Centres a prompt whose frame has the given margins over the window that
// asked, or over the screen, never beyond the screen's edges.
void centreOver(QWidget* prompt, const QWidget* asker, const QMargins& margins, bool placeAgain = true) {
    const QScreen* screen = asker ? asker->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), prompt->size().grownBy(margins));
    frame.moveCenter((asker ? frameOf(asker) : area).center());
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    // The window's own area, whose place every window manager keeps; a
    // window not yet framed may be taken for its frame's corner or not.
    prompt->setGeometry(frame.marginsRemoved(margins));
    // Not a place of the program's: a dialog shown again is placed anew.
    if (placeAgain) prompt->setAttribute(Qt::WA_Moved, false);
}

// Centres a prompt once more when its frame comes: the first window the
// program shows has no frame to guess from. The frame's margins are known
// some time after the window is shown, with no event of their own.
class CentreWhenFramed : public QObject {
public:
    CentreWhenFramed(QWidget* prompt, const QWidget* asker) : QObject(prompt), prompt_(prompt), asker_(asker) {
        timer_.start(50, this);
    }

protected:
    void timerEvent(QTimerEvent*) override {
        const QMargins m = marginsOf(prompt_);
        // A window manager frames a window within moments, a busy machine's
        // within seconds; without one the prompt stays as placed.
        if (m.isNull() && ++ticks_ < 100) return;
        timer_.stop();
        if (!m.isNull() && prompt_->isVisible()) centreOver(prompt_, asker_, m);
        deleteLater();
    }

private:
    QWidget* prompt_;
    QPointer<const QWidget> asker_;
    QBasicTimer timer_;
    int ticks_ = 0;
};

// Opens a prompt centred over the window that asked, or over the screen.
// A prompt that the program placed itself keeps its place. Called as the
// prompt is shown, when its size is known and before the window system
// has it.
void placeOver(QWidget* prompt, const QWidget* asker, bool placeAgain = true) {
    if (prompt->testAttribute(Qt::WA_Moved)) return;
    if (asker && !asker->isVisible()) asker = nullptr;
    const QMargins margins = frameMarginsNear(asker);
    centreOver(prompt, asker, margins, placeAgain);
    if (margins.isNull()) new CentreWhenFramed(prompt, asker);
}

// Qt's boxes come to their size only as they are shown: they are placed
// after that.
template <class Box>
class Placed : public Box {
public:
    template <class... Args>
    explicit Placed(QWidget* asker, Args&&... args) : Box(asker, std::forward<Args>(args)...), asker_(asker) {}

protected:
    void showEvent(QShowEvent* event) override {
        Box::showEvent(event);
        if (!event->spontaneous()) placeOver(this, asker_);
    }

private:
    QPointer<QWidget> asker_;
};

// Places one of our own dialogs as it is shown (its size is known then).
// A dialog centres itself in its own show unless it was placed, so it is
// marked placed until it hides.
class PlaceOnShow : public QObject {
public:
    PlaceOnShow(QWidget* dialog, QWidget* asker) : QObject(dialog), asker_(asker) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once: a filter that placing installs comes first and the show is
        // handed to this one again.
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !event->spontaneous() && !placed_) {
            placed_ = true;
            moved_ = dialog->testAttribute(Qt::WA_Moved);
            placeOver(dialog, asker_, false);
        } else if (event->type() == QEvent::Hide && placed_) {
            dialog->setAttribute(Qt::WA_Moved, moved_);
        }
        return false;
    }

private:
    QPointer<QWidget> asker_;
    bool placed_ = false;
    bool moved_ = false;
};

// Runs a prompt modally and notes the window that asked it.
int execFor(QDialog* prompt, QWidget* asker) {
    const int result = prompt->exec();
    if (asker) lastAsker() = asker;
    return result;
}

// The modes of the file pickers that the static helpers of QFileDialog set.
void pickerFor(QFileDialog& dlg, QFileDialog::FileMode mode, const QString& selectedFilter) {
    dlg.setFileMode(mode);
    if (mode == QFileDialog::Directory) dlg.setOption(QFileDialog::ShowDirsOnly);
    if (!selectedFilter.isEmpty()) dlg.selectNameFilter(selectedFilter);
}

class WidgetResponder : public Responder {
public:
    int MessageBox(const QString& caption, const QString& text, DlgType type, Buttons buttons) override {
        QWidget* asker = ParentWindow();
        Placed<QMessageBox> box(asker);
        keepAbove(&box, asker);
        box.setWindowTitle(caption);
        box.setText(text);
        switch (type) {
            case DlgType::Warning: box.setIcon(QMessageBox::Warning); break;
            case DlgType::Error: box.setIcon(QMessageBox::Critical); break;
            case DlgType::Information: box.setIcon(QMessageBox::Information); break;
            case DlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
        }
        QMessageBox::StandardButtons set;
        QMessageBox::StandardButton escape = QMessageBox::NoButton;
        switch (buttons) {
            case Buttons::OK: set = QMessageBox::Ok; escape = QMessageBox::Ok; break;
            case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
            case Buttons::OKCancel: set = QMessageBox::Ok | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
            case Buttons::YesNoCancel:
                set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
                escape = QMessageBox::Cancel;
                break;
        }
        box.setStandardButtons(set);
        box.setEscapeButton(escape);
        switch (execFor(&box, asker)) {
            case QMessageBox::Ok: return IdOK;
            case QMessageBox::Yes: return IdYes;
            case QMessageBox::No: return IdNo;
            case QMessageBox::Cancel: return IdCancel;
            default: return escape == QMessageBox::No ? IdNo : escape == QMessageBox::Ok ? IdOK : IdCancel;
        }
    }

    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
        QWidget* asker = ParentWindow();
        Placed<QInputDialog> dlg(asker);
        keepAbove(&dlg, asker);
        dlg.setWindowTitle(caption);
        dlg.setLabelText(prompt);
        dlg.setTextValue(value);
        if (execFor(&dlg, asker) != QDialog::Accepted) return false;
        value = dlg.textValue();
        return true;
    }

    bool OpenFile(const FileRequest& r, QString& fileName) override {
        QStringList fs;
        if (!openPicker(r, QFileDialog::ExistingFile, fs) || !addressable(fs)) return false;
        fileName = PathUnit::fromNative(fs.constFirst());
        return true;
    }

    bool OpenFiles(const FileRequest& r, QStringList& fileNames) override {
        QStringList fs;
        if (!openPicker(r, QFileDialog::ExistingFiles, fs) || !addressable(fs)) return false;
        fileNames.clear();
        for (const QString& f : fs) fileNames << PathUnit::fromNative(f);
        return true;
    }

    bool SaveFile(const FileRequest& r, QString& fileName) override {
        QWidget* asker = ParentWindow();
        Placed<QFileDialog> dlg(asker, r.caption, startPath(r), r.filter);
        keepAbove(&dlg, asker);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.selectedFilter.isEmpty()) dlg.selectNameFilter(r.selectedFilter);
        if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
        if (!r.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
        if (!r.filterExts.isEmpty()) {
            const QStringList filters = r.filter.split(QStringLiteral(";;"));
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, &r, filters](const QString& f) {
                dlg.setDefaultSuffix(r.filterExts.value(filters.indexOf(f)));
            });
        }
        if (execFor(&dlg, asker) != QDialog::Accepted || dlg.selectedFiles().isEmpty() ||
            !addressable(dlg.selectedFiles().mid(0, 1)))
            return false;
        fileName = PathUnit::fromNative(dlg.selectedFiles().constFirst());
        return true;
    }

    QString SelectFolder(const QString& caption, const QString& startDir) override {
        QWidget* asker = ParentWindow();
        Placed<QFileDialog> dlg(asker, caption, nativeDir(startDir));
        keepAbove(&dlg, asker);
        pickerFor(dlg, QFileDialog::Directory, QString());
        if (execFor(&dlg, asker) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
        const QString d = dlg.selectedFiles().constFirst();
        return d.isEmpty() || !addressable({d}) ? QString() : PathUnit::fromNative(d);
    }

    int RunModal(QDialog* dialog) override {
        // A dialog made without a parent belongs, while it asks, to the
        // window that asked, so that it opens above it.
        QWidget* lent = dialog->parentWidget() ? nullptr : ParentWindow();
        if (lent == dialog) lent = nullptr;
        const Qt::WindowFlags flags = dialog->windowFlags();
        if (lent) dialog->setParent(lent, flags);
        keepAbove(dialog, dialog->parentWidget());
        QWidget* asker = askerOf(dialog);
        const QPointer<PlaceOnShow> placer = new PlaceOnShow(dialog, asker);
        const int result = execFor(dialog, asker ? asker : lent);
        delete placer.data();
        // Its owner frees it, not the window it was lent to; and it is
        // shown again as it was made.
        if (lent) dialog->setParent(nullptr, flags);
        else if (dialog->windowFlags() != flags) dialog->setWindowFlags(flags);
        return result;
    }

private:
    // A picked folder or file whose name holds "\" has no address: its
    // address would lead to another one. It is refused, never taken.
    bool addressable(const QStringList& picked) {
        for (const QString& f : picked) {
            if (PathUnit::isAddressablePath(f)) continue;
            MessageBox(TypeCaption(DlgType::Warning), PathUnit::notAddressableMessage(f), DlgType::Warning, Buttons::OK);
            return false;
        }
        return true;
    }

    static bool openPicker(const FileRequest& r, QFileDialog::FileMode mode, QStringList& files) {
        QWidget* asker = ParentWindow();
        Placed<QFileDialog> dlg(asker, r.caption, startPath(r), r.filter);
        keepAbove(&dlg, asker);
        pickerFor(dlg, mode, r.selectedFilter);
        if (execFor(&dlg, asker) != QDialog::Accepted) return false;
        files = dlg.selectedFiles();
        return !files.isEmpty();
    }
};

Responder*& installed() {
    static Responder* r = nullptr;
    return r;
}

}  // namespace

void SetResponder(Responder* responder) { installed() = responder; }

Responder* CurrentResponder() {
    static WidgetResponder widgets;
    return installed() ? installed() : &widgets;
}

void SetParentWindow(QWidget* window) { parentWindow() = window; }

ParentScope::ParentScope(QWidget* window) : before_(parentWindow()), set_(window && window->isVisible()) {
    if (set_) parentWindow() = window;
}

ParentScope::~ParentScope() {
    if (set_) parentWindow() = before_;
}

QWidget* ParentWindow() {
    if (parentWindow()) return parentWindow();
    // The modal window waits for the answer, so the prompt goes above it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* last = lastAsker(); last && last->isVisible()) return last;
    // No window of ours is active (the focus is elsewhere, or between two
    // windows): the top one shown, a window that stays on top first.
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Desktop)
            continue;
        if (!top || (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                     !top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)))
            top = w;
    }
    return top;
}

QString TypeCaption(DlgType type) {
    switch (type) {
        case DlgType::Warning: return QStringLiteral("Warning");
        case DlgType::Error: return QStringLiteral("Error");
        case DlgType::Information: return QStringLiteral("Information");
        case DlgType::Confirmation: return QStringLiteral("Confirmation");
    }
    return {};
}

int MessageBox(const QString& text, DlgType type, Buttons buttons, const QString& caption) {
    return CurrentResponder()->MessageBox(caption.isEmpty() ? TypeCaption(type) : caption, text, type, buttons);
}

void ShowMessage(const QString& text) {
    CurrentResponder()->MessageBox(QCoreApplication::applicationName(), text, DlgType::Information, Buttons::OK);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    return CurrentResponder()->InputQuery(caption, prompt, value);
}

QString InputBox(const QString& caption, const QString& prompt, const QString& value) {
    QString v = value;
    return InputQuery(caption, prompt, v) ? v : value;
}

bool OpenFile(const FileRequest& request, QString& fileName) {
    return CurrentResponder()->OpenFile(request, fileName);
}

bool OpenFiles(const FileRequest& request, QStringList& fileNames) {
    return CurrentResponder()->OpenFiles(request, fileNames);
}

bool SaveFile(const FileRequest& request, QString& fileName) {
    return CurrentResponder()->SaveFile(request, fileName);
}

QString SelectFolder(const QString& caption, const QString& startDir) {
    return CurrentResponder()->SelectFolder(caption, startDir);
}

int RunModal(QDialog* dialog) { return CurrentResponder()->RunModal(dialog); }

}  // namespace Prompt
