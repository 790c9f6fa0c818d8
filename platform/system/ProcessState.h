// What a process keeps in globals, and the way back to how a new process
// finds it. Each unit with such globals registers one reset beside them:
//     static const ProcessState::Resetter reset([] { DiskMappingUsed = false; ... });
// Tests run every case from that state.
#pragma once

namespace ProcessState {

struct Resetter {
    explicit Resetter(void (*reset)());
};

// Runs every registered reset.
void ResetAll();

}  // namespace ProcessState
