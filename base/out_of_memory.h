// What the whole program does when memory that its caller cannot do without
// cannot be had: one line on standard error and the end of the program with
// status 2, the status with which the scanners' own fatal errors (a buffer
// that cannot grow) end too. Going on would only write through a null
// pointer a little later, or lose part of a design without a word.
#pragma once

enum { OUT_OF_MEMORY_STATUS = 2 };

// Writes "fatal error - out of memory in WHERE\n" ("fatal error - out of
// memory\n" without a where) on standard error and ends the program with
// OUT_OF_MEMORY_STATUS.
[[noreturn]] void out_of_memory(const char *where = nullptr);
