// What the editor keeps of a typed text, and why it refuses a name.
#include "edit/typed_names.h"

#include "base/format.h"
#include "db/records.h"
#include "lang/parse.h"

std::string without_leading_blanks(const std::string &text) {
  size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? "" : text.substr(start);
}

std::string without_outer_blanks(const std::string &text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string typed_name_refusal(const std::string &name, int kind) {
  // The character first, so that no control character reaches a message.
  if (int c = parse_foreign_char(name.c_str(), kind); c != 0) {
    return format("New Name \"%s\" holds the Character '%s', which a Name cannot hold\n",
                  visible_text(name).c_str(), visible_text(std::string(1, static_cast<char>(c))).c_str());
  }
  if (name.size() >= NAME_LEN)
    return format("New Name \"%s\" is too long (at most %d Characters)\n", name.c_str(), NAME_LEN - 1);
  return "";
}
