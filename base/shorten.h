// Texts shortened to fit a width, visibly: the middle of a line that is too
// wide gives way to "...", so that its start and its end still show. Lines
// that fit are kept as they are.
#pragma once

#include <functional>
#include <string>

// The width of a one-line text, in whatever unit the caller's limit has
// (pixels in a font, characters). Adding characters never makes it smaller.
using TextMeasure = std::function<long(const std::string &)>;

// The mark that stands for what a shortened line leaves out.
extern const char *const SHORTENED_MARK;

// line itself when it is at most max_width wide; else as many of its first
// and last characters around SHORTENED_MARK as fit, the first ones getting
// the odd one; the mark alone when nothing more fits.
std::string shorten_line_to_width(const std::string &line, long max_width, const TextMeasure &measure);

// Each line of text (split at "\n") shortened by shorten_line_to_width; the
// line breaks stay.
std::string shorten_text_to_width(const std::string &text, long max_width, const TextMeasure &measure);
