// Design records and record allocation.
#include "records.h"

const char *const FREE_RECORD_NAME = "__dummy__";
