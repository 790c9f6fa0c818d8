// The programs' windows that live in globals: a window is made when it is
// first asked for, and its global forgets it by itself when it goes, so a
// window closed and deleted is made anew at the next use. A window chosen
// again from a menu is brought back to the front.
#pragma once
#include <QPointer>
#include <utility>

class QWidget;

template <typename T, typename... Args>
T* MadeOnFirstUse(QPointer<T>& window, Args&&... args) {
    if (!window) window = new T(std::forward<Args>(args)...);
    return window;
}

// Shows the window, restored when it was minimised (a maximised window
// stays maximised), raised and active: with no panel to restore it from,
// choosing it again is the user's one way back to it.
void BringToFront(QWidget* window);
