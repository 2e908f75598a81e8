// ACL reads that can fail. A test that uses acl_read_error brings this
// file, and with it these two functions, into its program, where they stand
// in front of the ACL library's; when they do not fail they call that
// library's own.
#include "tests/support/failing_acl.h"

#include <sys/acl.h>

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>

int acl_read_error = 0;

namespace {

// The function of that name in the libraries after this program: the ACL
// library's.
template <class F>
F next_function(const char *name) {
  void *f = dlsym(RTLD_NEXT, name);
  if (f == nullptr) abort();
  return reinterpret_cast<F>(f);
}

}  // namespace

extern "C" acl_t acl_get_fd(int fd) {
  if (acl_read_error != 0) {
    errno = acl_read_error;
    return nullptr;
  }
  static const auto library_get_fd = next_function<acl_t (*)(int)>("acl_get_fd");
  return library_get_fd(fd);
}

extern "C" acl_t acl_get_file(const char *path, acl_type_t type) {
  if (acl_read_error != 0) {
    errno = acl_read_error;
    return nullptr;
  }
  static const auto library_get_file = next_function<acl_t (*)(const char *, acl_type_t)>("acl_get_file");
  return library_get_file(path, type);
}
