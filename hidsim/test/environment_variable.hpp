// Setting and clearing environment variables in tests, one implementation
// per platform.
#pragma once

namespace hidsim::test {

void set_environment_variable(const char* name, const char* value);
void unset_environment_variable(const char* name);

}  // namespace hidsim::test
