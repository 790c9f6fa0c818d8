/*
 * Restores, shows, raises and activates a top-level window, and ignores a null one.
 */
#include "FirstUse.h"

#include <QWidget>

void BringToFront(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
