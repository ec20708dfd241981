#pragma once

#include "core/Context.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hn::cli {

struct SelfUpdateSettings {
    // Base64 of the raw 32-byte Ed25519 key that signs release archives (a build setting).
    std::string publicKeyBase64;
    // Release archives are a few megabytes; a larger download is refused.
    std::size_t maxArchiveBytes = 64u << 20;
};

// Updates the tool's files to the latest release. The release archive
// "haulnet-cli-<tag>.tar.xz" is published with "haulnet-cli-<tag>.tar.xz.sig" beside it: the
// Base64 Ed25519 signature of the archive's bytes. An archive whose signature does not verify
// is never unpacked, and only a release newer than the installed one is fetched (see
// ReleaseVersion; a tag or RELEASE text that is no version is refused). Every member is checked
// before anything is written; the archive is unpacked into a fresh temporary folder and then moved
// over the installed files, RELEASE last. Throws FatalError.
void perform_self_update(Context& context, const SelfUpdateSettings& settings);

// A release tag may hold only letters, digits, ".", "_" and "-" (it becomes part of an
// address and of a folder name).
bool isValidReleaseTag(std::string_view tag);

} // namespace hn::cli
