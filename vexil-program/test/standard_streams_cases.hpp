// The cases of both platforms' standard-streams tests: which of descriptors
// 0-2 are closed before protect_standard_streams runs.
#pragma once

#include <ostream>
#include <vector>

namespace vexil::program {

struct StreamsCase {
    const char* name;
    std::vector<int> closed;
};

inline void PrintTo(const StreamsCase& c, std::ostream* os) { *os << c.name; }

inline const StreamsCase STREAMS_CASES[] = {
    {"NoneClosed", {}},
    {"StderrClosed", {2}},
    {"StdinAndStderrClosed", {0, 2}},
    {"AllClosed", {0, 1, 2}},
};

}  // namespace vexil::program
