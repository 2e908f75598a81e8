// Process entry.
#include "app.h"

int main(int argc, char **argv) {
  vorna_main(argc, argv);
  return 0;
}
