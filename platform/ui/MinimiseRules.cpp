#include "MinimiseRules.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "FirstUse.h"

namespace {

class MinimiseRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::WindowStateChange) || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (type == QEvent::Show) {
            // Shown, not yet mapped: the window manager reads the link when
            // the window is mapped.
            if (!event->spontaneous() && w->windowType() == Qt::Dialog && !w->isModal()) standAlone(w);
        } else if (event->spontaneous() && w->isModal() && w->isMinimized()) {
            // Not from within the change the window manager is reporting.
            QTimer::singleShot(0, w, [window = QPointer<QWidget>(w)] {
                if (window && window->isVisible() && window->isModal() && window->isMinimized()) BringToFront(window);
            });
        }
        return false;
    }

private:
    // A dialog with an owner is marked as belonging to that window, and a
    // window manager minimises the one with the other.
    static void standAlone(QWidget* dialog) {
        if (QWindow* handle = dialog->windowHandle(); handle && handle->transientParent())
            handle->setTransientParent(nullptr);
    }
};

}  // namespace

void InstallMinimiseRules() {
    auto* app = QCoreApplication::instance();
    const QString name = QStringLiteral("MinimiseRules");
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* rules = new MinimiseRules(app);
    rules->setObjectName(name);
    app->installEventFilter(rules);
}
