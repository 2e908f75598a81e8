// Process entry.
#include "ui/app/startup.h"

#include <cstdio>

int main(int argc, char **argv) {
  // Progress lines reach a pipe as they are written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  vorna_main(argc, argv);
  return 0;
}
