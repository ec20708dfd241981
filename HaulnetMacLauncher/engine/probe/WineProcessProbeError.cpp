/*
 * Gives each probe failure kind a fixed English text for std::runtime_error, while the kind itself
 * is kept beside it so that callers can branch on the kind instead of the wording.
 */
#include "engine/probe/WineProcessProbeError.h"

namespace hn {

namespace {

const char* describe(WineProcessProbeErrorKind kind) {
    switch (kind) {
    case WineProcessProbeErrorKind::timedOut:
        return "winedbg did not list the bottle's processes in time; check that CrossOver's wine "
               "starts in this bottle";
    case WineProcessProbeErrorKind::failed:
        return "winedbg ended with an error while listing the bottle's processes";
    case WineProcessProbeErrorKind::unrecognizedOutput:
        return "winedbg's process list has an unknown form";
    case WineProcessProbeErrorKind::stopped:
        return "the process probe was stopped before winedbg had listed the processes";
    }
    // Reached only for a value that is none of the enumerators; the switch has no default, so
    // compilers can warn when a new kind lacks its text.
    return "the process probe failed";
}

} // namespace

WineProcessProbeError::WineProcessProbeError(WineProcessProbeErrorKind kind)
    : std::runtime_error(describe(kind)), m_kind(kind) {}

} // namespace hn
