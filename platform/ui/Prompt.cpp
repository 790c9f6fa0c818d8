#include "Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include "PathUnit.h"

namespace Prompt {
namespace {

QPointer<QWidget>& parentWindow() {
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

// A prompt asked by a window that stays on top must stay on top too, or it
// opens behind the window that waits for it and the program looks frozen.
void keepAbove(QWidget* dialog, const QWidget* parent) {
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

class WidgetResponder : public Responder {
public:
    int MessageBox(const QString& caption, const QString& text, DlgType type, Buttons buttons) override {
        QMessageBox box(ParentWindow());
        keepAbove(&box, box.parentWidget());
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
        switch (box.exec()) {
            case QMessageBox::Ok: return IdOK;
            case QMessageBox::Yes: return IdYes;
            case QMessageBox::No: return IdNo;
            case QMessageBox::Cancel: return IdCancel;
            default: return escape == QMessageBox::No ? IdNo : escape == QMessageBox::Ok ? IdOK : IdCancel;
        }
    }

    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
        QInputDialog dlg(ParentWindow());
        keepAbove(&dlg, dlg.parentWidget());
        dlg.setWindowTitle(caption);
        dlg.setLabelText(prompt);
        dlg.setTextValue(value);
        if (dlg.exec() != QDialog::Accepted) return false;
        value = dlg.textValue();
        return true;
    }

    bool OpenFile(const FileRequest& r, QString& fileName) override {
        QString selected = r.selectedFilter;
        const QString f = QFileDialog::getOpenFileName(ParentWindow(), r.caption, startPath(r), r.filter,
                                                       selected.isEmpty() ? nullptr : &selected);
        if (f.isEmpty()) return false;
        fileName = PathUnit::fromNative(f);
        return true;
    }

    bool OpenFiles(const FileRequest& r, QStringList& fileNames) override {
        QString selected = r.selectedFilter;
        const QStringList fs = QFileDialog::getOpenFileNames(ParentWindow(), r.caption, startPath(r), r.filter,
                                                             selected.isEmpty() ? nullptr : &selected);
        if (fs.isEmpty()) return false;
        fileNames.clear();
        for (const QString& f : fs) fileNames << PathUnit::fromNative(f);
        return true;
    }

    bool SaveFile(const FileRequest& r, QString& fileName) override {
        QFileDialog dlg(ParentWindow(), r.caption, startPath(r), r.filter);
        keepAbove(&dlg, dlg.parentWidget());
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
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        fileName = PathUnit::fromNative(dlg.selectedFiles().constFirst());
        return true;
    }

    QString SelectFolder(const QString& caption, const QString& startDir) override {
        const QString d = QFileDialog::getExistingDirectory(ParentWindow(), caption, nativeDir(startDir));
        return d.isEmpty() ? QString() : PathUnit::fromNative(d);
    }

    int RunModal(QDialog* dialog) override {
        // A dialog made without a parent belongs, while it asks, to the
        // window that asked, so that it opens above it.
        QWidget* asker = dialog->parentWidget() ? nullptr : ParentWindow();
        if (asker == dialog) asker = nullptr;
        const Qt::WindowFlags flags = dialog->windowFlags();
        if (asker) dialog->setParent(asker, flags);
        keepAbove(dialog, dialog->parentWidget());
        const int result = dialog->exec();
        // Its owner frees it, not the window it was lent to.
        if (asker) dialog->setParent(nullptr, flags);
        return result;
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

QWidget* ParentWindow() {
    if (parentWindow()) return parentWindow();
    // The modal window waits for the answer, so the prompt goes above it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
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
