/* The sanitizers' options for every program of an LV_SANITIZE build, so
 * that ctest, its test discovery and the programs the tests start need no
 * environment of their own. Options in ASAN_OPTIONS, LSAN_OPTIONS and
 * UBSAN_OPTIONS still come after these. */
#define LV_VISIBLE __attribute__((visibility("default"), used))

LV_VISIBLE const char* __asan_default_options(void) {
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1";
}

/* Leaks of the system's libraries only: a leak of ours is a fault. */
LV_VISIBLE const char* __lsan_default_options(void) {
    return "suppressions=" LV_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

LV_VISIBLE const char* __ubsan_default_options(void) {
    return "print_stacktrace=1:halt_on_error=1";
}
