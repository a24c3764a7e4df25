// A POSIX program writes to the terminal it was started from already.
#include "vexil/program.hpp"

namespace vexil::program {

void attach_parent_console() noexcept {}

}  // namespace vexil::program
