#pragma once

#include "process/Process.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace hn::cli {

// Copies a child's piped output to the output stream line by line until the child closes it,
// flushing each line so the launcher's console sees it at once.
void print_child_output(Process& child, std::FILE* out = stdout);

// What one line of child output becomes: the line itself when it is UTF-8, else
// "!! NON UNICODE OUTPUT !!", two blanks and its bytes in escaped form (b'...').
std::string relayedLine(std::string_view line);

bool isValidUtf8(std::string_view text);

} // namespace hn::cli
