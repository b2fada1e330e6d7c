// A TOLVIDAR_SANITIZE build of the program (the tests start it) has the tests' sanitizer options
// and third-party leak suppressions.
#include "SanitizerOptions.h"
