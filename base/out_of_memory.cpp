// The program's one answer to memory that cannot be had.
#include "base/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

void out_of_memory(const char *where) {
  if (where != nullptr)
    std::fprintf(stderr, "fatal error - out of memory in %s\n", where);
  else
    std::fputs("fatal error - out of memory\n", stderr);
  std::exit(OUT_OF_MEMORY_STATUS);
}

void out_of_memory_new_handler() { out_of_memory("operator new"); }

namespace {

// Installed while the program starts, before any code of ours allocates.
[[maybe_unused]] const std::new_handler previous_new_handler =
    std::set_new_handler(out_of_memory_new_handler);

}  // namespace
