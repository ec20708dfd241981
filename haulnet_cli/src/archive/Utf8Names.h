#pragma once

#include <clocale>
#include <locale.h>

namespace hn::cli {

// libarchive turns the names of a zip's members flagged as UTF-8 (and a pax tar's) into the
// character set of the thread's locale, and drops a name it cannot turn: in the "C" locale the
// tool runs in, that is every name with a letter beyond ASCII. While one of these is in scope
// the thread reads with a UTF-8 locale, so names come out as the archiver wrote them and are
// written to disk as those bytes, whatever the user's locale.
class Utf8Names {
public:
    Utf8Names() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_ != static_cast<locale_t>(nullptr)) {
            given_ = ::uselocale(utf8_);
        }
    }
    ~Utf8Names() {
        if (utf8_ != static_cast<locale_t>(nullptr)) {
            ::uselocale(given_);
            ::freelocale(utf8_);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t given_ = LC_GLOBAL_LOCALE;
};

} // namespace hn::cli
