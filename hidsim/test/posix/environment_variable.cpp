// Environment variables through POSIX setenv and unsetenv.
#include "environment_variable.hpp"

#include <cstdlib>

namespace hidsim::test {

void set_environment_variable(const char* name, const char* value) { ::setenv(name, value, 1); }

void unset_environment_variable(const char* name) { ::unsetenv(name); }

}  // namespace hidsim::test
