#pragma once

#include <QString>
#include <cstring>
#include <stdexcept>

// The words of the files the platform layers write and read, shared so that each says a
// system error the same way.
namespace hn::SystemError {

// The system's words for `error` (an errno value).
inline QString text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Ends the operation with `what`; the layer's boundary turns it into what the caller is told.
[[noreturn]] inline void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

} // namespace hn::SystemError
