// On POSIX systems argv is the bytes the caller passed, UTF-8 in practice.
#include <string>
#include <vector>

#include "vexil/program.hpp"

namespace vexil::program {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return {argv, argv + (argc > 0 ? argc : 0)};
}

}  // namespace vexil::program
