// Feeds arbitrary bytes to both parse entries with every kind. A NUL byte
// splits the input into several texts parsed one after another, so that what
// one parse leaves behind meets the next.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang/parse.h"

// The scanners echo stray characters; the fuzzer need not see them.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FILE *sink = freopen("/dev/null", "w", stdout);
  (void)sink;  // without it the echoes merely reach the terminal
  return 0;
}

// The equation table belongs to the wire-width calculus, which frees it at
// the end of each run; do the same after each input.
static void free_equation_table() {
  for (int i = 0; i < ctn_coef_count; i++) free(ctn_var_names[i]);
  free(ctn_var_names);
  free(ctn_coefs);
  ctn_var_names = nullptr;
  ctn_coefs = nullptr;
  ctn_coef_count = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  do {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    std::string text = input.substr(start, end - start);
    for (int kind = 0; kind <= 9; kind++) {
      parse_string(text.c_str(), kind);
      parse_string_keep(text.c_str(), kind);
    }
    start = end + 1;
  } while (start <= input.size());
  free_equation_table();
  return 0;
}
