#include "flow/Program.h"

#include <cstdio>

namespace hn::cli {

int run_program(const ProgramEnvironment&) {
    std::fputs("haulnet-cli: not built yet\n", stderr);
    return 1;
}

} // namespace hn::cli
