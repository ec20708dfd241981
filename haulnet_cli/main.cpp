#include <cstdio>

// The tool's program flow arrives with its command line.
int main() {
    std::fputs("haulnet-cli: not built yet\n", stderr);
    return 1;
}
