#include "core/DynamicLibrary.h"

#include "core/FatalError.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace hn::cli {
namespace {

// The message a user sees when the machine lacks a library or has one too old.
std::string loadFailure(const char* soname, const char* symbol) {
    try {
        DynamicLibrary library(soname, "libexample", "libexample1");
        library.symbol<void (*)()>(symbol);
    } catch (const FatalError& error) {
        return error.what();
    }
    return "no error";
}

TEST(DynamicLibraryTest, AMissingLibraryOrSymbolNamesWhatToInstall) {
    struct Case {
        const char* soname;
        const char* symbol;
        const char* detail; // from the loader
    };
    for (const Case& c : {Case{"libhn-not-installed.so.7", "strlen", "libhn-not-installed.so.7"},
                          Case{"libc.so.6", "hn_no_such_function", "hn_no_such_function"}}) {
        const std::string message = loadFailure(c.soname, c.symbol);
        EXPECT_EQ(message.rfind("haulnet-cli needs libexample (Debian package libexample1): ", 0),
                  0u)
            << message;
        EXPECT_NE(message.find(c.detail), std::string::npos) << message;
    }
}

TEST(DynamicLibraryTest, AFoundSymbolIsCallableThroughItsDeclaredType) {
    const DynamicLibrary libc("libc.so.6", "the C library", "libc6");
    const auto length = libc.symbol<decltype(&std::strlen)>("strlen");
    EXPECT_EQ(length("haulnet"), 7u);
}

} // namespace
} // namespace hn::cli
