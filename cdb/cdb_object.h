// Reading and writing the target objects that C values designate.
#pragma once

#include "cdb/cdb_value.h"

// Reads the object that a value designates into its words (a value that
// is not an lvalue is left as it is): 1 done, 0 failed after a message.
int cdb_fetch_value(cdb_value *v);
