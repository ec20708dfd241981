/*
 * Turns the failures of dlopen and dlsym into a FatalError that carries the loader's own text, for
 * the constructor and for address alike.
 */
#include "core/DynamicLibrary.h"

#include "core/FatalError.h"

#include <dlfcn.h>

namespace hn::cli {

DynamicLibrary::DynamicLibrary(const char* soname, std::string name, std::string package)
    : name_(std::move(name)), package_(std::move(package)) {
    // RTLD_NOW makes an unresolved function fail here rather than at its first call. The names are
    // stored before this line because fail puts them into its message.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        fail(dlerror());
    }
}

void* DynamicLibrary::address(const char* name) const {
    dlerror(); // a symbol may be null on purpose; only dlerror tells a failure apart
    void* found = dlsym(handle_, name);
    if (const char* reason = dlerror()) {
        fail(reason);
    }
    if (found == nullptr) {
        fail((std::string(name) + " is a null symbol").c_str());
    }
    return found;
}

void DynamicLibrary::fail(const char* reason) const {
    throw FatalError("haulnet-cli needs " + name_ + " (Debian package " + package_ +
                     "): " + (reason != nullptr ? reason : "unknown loader error"));
}

} // namespace hn::cli
