#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace hn {

// The bytes as text when they are well-formed UTF-8, none otherwise. For files the
// launcher must not guess at: repairing them would turn each ill-formed byte into
// U+FFFD, and writing such a text back would change the user's file.
std::optional<QString> strictUtf8(QByteArrayView bytes);

} // namespace hn
