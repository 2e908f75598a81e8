// The program's one answer to memory that cannot be had.
#include "base/out_of_memory.h"

#include <cstdio>
#include <cstdlib>

void out_of_memory(const char *where) {
  if (where != nullptr)
    std::fprintf(stderr, "fatal error - out of memory in %s\n", where);
  else
    std::fputs("fatal error - out of memory\n", stderr);
  std::exit(OUT_OF_MEMORY_STATUS);
}
