// An imported settings file: refused with the record's own error or accepted
// whole; an accepted record passes its rules and reads back the same after
// it is written out again.
#include "QtFuzzInput.h"

#include "engine/profile/SettingsTransfer.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const hn::SettingsTransfer record = hn::SettingsTransfer::decode(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        record.validate();
        const QByteArray written = QJsonDocument(record.toJson()).toJson();
        hn::fuzz::require(hn::SettingsTransfer::decode(written) == record,
                          "a written record reads back the same");
    } catch (const hn::SettingsTransferError&) {
    }
    return 0;
}
