// Components are made with their given names, so that windows and tests
// find them by name.
#pragma once
#include <QLatin1String>
#include <utility>

template <typename T, typename... Args>
T* Named(const char* name, Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->setObjectName(QLatin1String(name));
    return object;
}
