/*
 * Answers from whether LUMIVARDEX_VIEWER is defined when this unit is compiled.
 */
#include "ProgramVariant.h"

bool ProgramVariant::IsViewer() {
#ifdef LUMIVARDEX_VIEWER
    return true;
#else
    return false;
#endif
}
