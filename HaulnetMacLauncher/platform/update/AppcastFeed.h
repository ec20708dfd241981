#pragma once

#include "platform/core/Updater.h"

#include <QByteArray>
#include <stdexcept>
#include <vector>

namespace hn {

// The update feed: an RSS document in the common appcast form, one <item> per release with its
// title, build number, display version, channel, release-notes link and an <enclosure> that
// carries the archive's URL, length and Ed25519 signature.
//
// The feed comes from the network, so it is read within fixed bounds and never trusted to
// declare anything: a document type (and with it every entity declaration) or an entity
// reference other than the five XML predefines refuses the whole feed before anything is
// expanded, as does nesting, an attribute, a text or an item count past its bound.
namespace AppcastFeed {

struct Limits {
    qsizetype maximumBytes = 1 << 20;
    int maximumDepth = 16;
    qsizetype maximumAttributeBytes = 8 * 1024;
    qsizetype maximumTextBytes = 64 * 1024;
    int maximumItems = 500;
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The feed's usable items in document order. An item without an HTTPS enclosure, a positive
// length, a build number or a signature is left out: it cannot be installed; so is an item for
// another system ("sparkle:os" other than macOS) and a delta ("sparkle:deltaFrom") standing as
// an item of its own. Throws Error when
// the document is not a well-formed feed within `limits`.
std::vector<UpdateItem> parse(const QByteArray& document, const Limits& limits = {});

} // namespace AppcastFeed
} // namespace hn
