// printf into a std::string; texts made fit for a message.
#include "base/format.h"

#include <cstdarg>
#include <cstdio>

std::string format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The size probe below uses up ap, so this copy is what the real write reads.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    // One extra byte for the null that vsnprintf writes, removed by the resize after; "x%d" with 7
    // needs 2, is written into 3.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

std::string visible_text(const std::string &text) {
  std::string out;
  for (char ch : text) {
    // Unsigned, so that bytes from 128 up compare as large and are escaped.
    auto c = static_cast<unsigned char>(ch);
    if (c == '\\')
      out += "\\\\";
    else if (c >= 32 && c < 127)
      out += ch;
    else
      out += format("\\%03o", c);
  }
  return out;
}
