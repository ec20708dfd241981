#pragma once

#include <QString>
#include <stdexcept>

namespace hn {

class Bundle;

// What an unpacked bundle must be before it may replace the running one: its Info.plist
// readable, the running bundle's identifier, a newer build number and an executable program.
namespace NewBundleCheck {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Error saying which rule `candidate` breaks against `running`.
void check(const Bundle& candidate, const Bundle& running);

} // namespace NewBundleCheck
} // namespace hn
