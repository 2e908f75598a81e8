// Feeds arbitrary bytes to the parse entries. A NUL byte splits the input
// into pieces parsed one after another, so that what one parse leaves behind
// meets the next. The first byte of each piece chooses its parse: the low
// four bits the kind (modulo 9, so that 0, a kind no language has, is tried
// too) and bit 0x40 the entry: "1" to "8" call parse_string with kinds 1 to
// 8, "A" to "H" parse_string_keep with them. Each piece is first checked
// with parse_foreign_char of its kind, as a typed name is. One parse per
// piece keeps the fuzzer on new inputs rather than on repeating each one.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    if (end > start) {
      unsigned char selector = static_cast<unsigned char>(input[start]);
      int kind = (selector & 0x0f) % 9;
      std::string text = input.substr(start + 1, end - start - 1);
      parse_foreign_char(text.c_str(), kind);
      if (selector & 0x40)
        parse_string_keep(text.c_str(), kind);
      else
        parse_string(text.c_str(), kind);
    }
    start = end + 1;
  }
  // The equation table belongs to the wire-width calculus, which frees it at
  // the end of each run; do the same after each input.
  free_equation_table();
  return 0;
}
