#pragma once

// The helpers of FuzzInput.h for the targets over Qt types.

#include "FuzzInput.h"

#include <QByteArray>
#include <QString>

namespace hn::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace hn::fuzz
