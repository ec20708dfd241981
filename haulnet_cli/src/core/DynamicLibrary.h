#pragma once

#include <bit>
#include <string>

namespace hn::cli {

// A shared library opened at run time by its SONAME, so the tool starts without loading what
// only some commands need (libcurl alone pulls in some thirty libraries). A library or symbol
// that is missing is a FatalError naming the library and the Debian package that brings it.
//
// The library stays loaded for the life of the process: libcurl and OpenSSL leave exit
// handlers and thread-local state behind that must still find their code.
class DynamicLibrary {
public:
    // Opens soname ("libcurl.so.4") with every symbol bound at once; name and package go
    // into the error ("libcurl", "libcurl4").
    DynamicLibrary(const char* soname, std::string name, std::string package);

    // The address of a function, as the pointer type of its declaration:
    // symbol<decltype(&curl_easy_init)>("curl_easy_init").
    template <typename Function> Function symbol(const char* name) const {
        return std::bit_cast<Function>(address(name));
    }

private:
    void* address(const char* name) const;
    [[noreturn]] void fail(const char* reason) const;

    void* handle_ = nullptr;
    std::string name_;
    std::string package_;
};

} // namespace hn::cli
