// Environment variables through the C run-time's _putenv_s, which getenv
// reads; an empty value removes the variable.
#include "environment_variable.hpp"

#include <cstdlib>

namespace hidsim::test {

void set_environment_variable(const char* name, const char* value) { ::_putenv_s(name, value); }

void unset_environment_variable(const char* name) { ::_putenv_s(name, ""); }

}  // namespace hidsim::test
