// ACLs for the tests of who may read and write a library file: set, read
// and compared as text.
#pragma once

#include <acl/libacl.h>
#include <sys/acl.h>

#include <string>

// An ACL in the one form the system writes it: numeric ids, entries in
// their order; "" for none. The ACL is freed.
inline std::string acl_text(acl_t acl) {
  if (acl == nullptr) return "";
  char *t = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS | TEXT_ABBREVIATE);
  std::string s = t != nullptr ? t : "";
  acl_free(t);
  acl_free(acl);
  return s;
}

// An ACL given as text (names or numeric ids) in that form; "" for NULL or
// a bad one.
inline std::string normal_acl(const char *text) { return text != nullptr ? acl_text(acl_from_text(text)) : ""; }

// The access ACL of the file at path, "" where it has none beyond its mode.
inline std::string acl_of(const std::string &path) {
  return acl_extended_file_nofollow(path.c_str()) == 1 ? acl_text(acl_get_file(path.c_str(), ACL_TYPE_ACCESS))
                                                       : "";
}

// Gives path the ACL of that type; false where the file system takes none.
inline bool set_acl(const std::string &path, acl_type_t type, const char *text) {
  acl_t acl = acl_from_text(text);
  bool ok = acl != nullptr && acl_set_file(path.c_str(), type, acl) == 0;
  if (acl != nullptr) acl_free(acl);
  return ok;
}
