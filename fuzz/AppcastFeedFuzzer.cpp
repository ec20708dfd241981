// The update feed: a list of installable items or AppcastFeed::Error, never a crash and
// never an entity expanded, whatever the bytes.
#include "QtFuzzInput.h"
#include "platform/update/AppcastFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray document = hn::fuzz::bytes(data, size);
    try {
        for (const hn::UpdateItem& item : hn::AppcastFeed::parse(document)) {
            hn::fuzz::require(item.downloadUrl.scheme() == QLatin1String("https") &&
                                  !item.downloadUrl.host().isEmpty(),
                              "an item downloads over HTTPS");
            hn::fuzz::require(item.length > 0 && !item.version.isEmpty() &&
                                  !item.edSignature.isEmpty(),
                              "an item has a length, a build number and a signature");
            // Nothing read from the feed can be longer than the feed itself: no expansion.
            hn::fuzz::require(item.title.size() <= document.size() &&
                                  item.version.size() <= document.size(),
                              "no text grew beyond the document");
        }
    } catch (const hn::AppcastFeed::Error&) {
    }
    return 0;
}
