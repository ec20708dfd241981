#pragma once

#include <stdexcept>

namespace hn {

enum class WineProcessProbeErrorKind { timedOut, failed, unrecognizedOutput, stopped };

// Why the process probe gave no snapshot. Callers report it in their own
// words; what() is for developers.
class WineProcessProbeError : public std::runtime_error {
public:
    explicit WineProcessProbeError(WineProcessProbeErrorKind kind);
    WineProcessProbeErrorKind kind() const { return m_kind; }
    bool operator==(const WineProcessProbeError& other) const { return m_kind == other.m_kind; }

private:
    WineProcessProbeErrorKind m_kind;
};

} // namespace hn
