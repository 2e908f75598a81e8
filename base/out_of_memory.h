// What the whole program does when memory that its caller cannot do without
// cannot be had: one line on standard error and the end of the program with
// status 2, the status with which the scanners' own fatal errors (a buffer
// that cannot grow) end too. Going on would only write through a null
// pointer a little later, or lose part of a design without a word.
//
// The same holds for every operator new, the standard library's containers
// and strings included: a program that links this module has, before its
// main runs, a new handler that ends it this way ("... in operator new")
// instead of an uncaught std::bad_alloc. Every program built on the design
// database or the editor links it through their allocators.
#pragma once

enum { OUT_OF_MEMORY_STATUS = 2 };

// Writes "fatal error - out of memory in WHERE\n" ("fatal error - out of
// memory\n" without a where) on standard error and ends the program with
// OUT_OF_MEMORY_STATUS.
[[noreturn]] void out_of_memory(const char *where = nullptr);

// The new handler described above: out_of_memory("operator new").
[[noreturn]] void out_of_memory_new_handler();
