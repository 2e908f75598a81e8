// printf into a std::string of whatever length the text needs, and a text
// made fit to be shown in a message.
#pragma once

#include <string>

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// text with each backslash doubled and each byte that is no printable ASCII
// character (the control characters, 127 and up) written as a backslash and
// three octal digits ("\001", "\303"): what the designer typed, shown
// unambiguously and without control characters.
std::string visible_text(const std::string &text);
