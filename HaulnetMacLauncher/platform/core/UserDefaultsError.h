#pragma once

#include <stdexcept>
#include <string>

namespace hn {

// A change the user-defaults store could not keep (its file could not be written); what()
// says which step failed and what the system said.
class UserDefaultsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace hn
