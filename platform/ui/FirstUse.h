// The programs' windows that live in globals: a window is made when it is
// first asked for, and its global forgets it by itself when it goes, so a
// window closed and deleted is made anew at the next use.
#pragma once
#include <QPointer>
#include <utility>

template <typename T, typename... Args>
T* MadeOnFirstUse(QPointer<T>& window, Args&&... args) {
    if (!window) window = new T(std::forward<Args>(args)...);
    return window;
}
