// The INI reader: every key of every section is read with interpolation.
#include "FuzzInput.h"

#include "config/IniFile.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const hn::cli::IniFile ini = hn::cli::IniFile::parse(hn::fuzz::view(data, size), "fuzz");
        for (const hn::cli::IniSection& section : ini.sections()) {
            for (const auto& entry : section.entries) {
                // This try covers a single key, so a value that is refused ends only that key and
                // the loop goes on; the outer one ends the run when the text itself does not
                // parse.
                try {
                    // Asking by name goes through the reader's own lookup instead of taking the
                    // stored entry.
                    if (const auto value = ini.get(section.name, entry.first))
                        (void)hn::cli::IniFile::toBoolean(*value);
                } catch (const hn::cli::IniError&) {
                } catch (const std::invalid_argument&) {
                }
            }
        }
    } catch (const hn::cli::IniError&) {
    }
    return 0;
}
