// haulnet-cli's command line: the input's NUL bytes separate the arguments.
// The parse fills the settings, asks for the help or refuses with a usage error.
#include "FuzzInput.h"

#include "CliTables.h"

#include "args/ArgParser.h"
#include "args/CommandLine.h"
#include "core/FatalError.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const hn::fuzz::CliTables tables("/fuzz/home");
    static const hn::cli::ArgParser parser = hn::cli::create_arg_parser(tables.appid);
    std::vector<std::string> arguments;
    const std::string_view input = hn::fuzz::view(data, size);
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        arguments.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    hn::cli::Args args;
    hn::cli::applyDefaults(args, tables.appid, tables.file);
    try {
        (void)parser.parse(arguments, args);
    } catch (const hn::cli::UsageError&) {
    }
    return 0;
}
