/*
 * Collects reset functions as Resetter objects are built; ResetAll calls them in the order they
 * registered.
 */
#include "ProcessState.h"

#include <vector>

namespace ProcessState {

namespace {

// A function-local static, so resetters built during other units' static initialisation find the
// list already constructed.
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

Resetter::Resetter(void (*reset)()) { resets().push_back(reset); }

void ResetAll() {
    for (void (*reset)() : resets()) reset();
}

}  // namespace ProcessState
