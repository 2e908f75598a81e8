// Texts shortened to fit a width.
#include "base/shorten.h"

const char *const SHORTENED_MARK = "...";

namespace {

// The first (kept + 1) / 2 and the last kept / 2 characters around the
// mark. One more kept character adds to one side and takes nothing away,
// so the width grows with `kept`.
std::string kept_ends(const std::string &line, size_t kept) {
  size_t tail = kept / 2;
  return line.substr(0, kept - tail) + SHORTENED_MARK + line.substr(line.size() - tail);
}

}  // namespace

std::string shorten_line_to_width(const std::string &line, long max_width, const TextMeasure &measure) {
  if (measure(line) <= max_width) return line;
  // The most characters that fit, between 0 (the mark alone) and all but one.
  size_t fits = 0, too_many = line.size();
  while (too_many - fits > 1) {
    size_t kept = fits + (too_many - fits) / 2;
    if (measure(kept_ends(line, kept)) <= max_width)
      fits = kept;
    else
      too_many = kept;
  }
  return kept_ends(line, fits);
}

std::string shorten_text_to_width(const std::string &text, long max_width, const TextMeasure &measure) {
  std::string result;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    result += shorten_line_to_width(text.substr(start, end == std::string::npos ? end : end - start), max_width,
                                    measure);
    if (end == std::string::npos) break;
    result += '\n';
    start = end + 1;
  }
  return result;
}
