// Compiled into a sanitizer build's editor test program that is not
// LEAK_CHECKED: Motif keeps its caches for the life of the process, and
// leak reports from the toolkit are not ours to fix. Said by the program
// itself rather than by CTest's environment, so that a run by hand checks
// what CTest's run checks. ASAN_OPTIONS still overrides it.
extern "C" const char *__asan_default_options();

extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
