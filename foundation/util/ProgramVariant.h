// Which of the two programs this is: the main program or the CD/DVD viewer.
// The few places where the shared windows differ ask here, so that the
// shared units are compiled once for both programs; only ProgramVariant.cpp
// is compiled for each.
#pragma once

namespace ProgramVariant {
// True in the CD/DVD viewer, which has no page tables, overlay server,
// standard file names or insert-button row of its own.
bool IsViewer();
}  // namespace ProgramVariant
