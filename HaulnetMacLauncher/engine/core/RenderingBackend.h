#pragma once

#include <QString>
#include <array>
#include <optional>

namespace hn {

// The renderer the launcher stores. Only dx11 is ever offered or handed to
// haulnet-cli; gl exists so that a stored "gl" still parses.
enum class RenderingBackend { dx11, gl };

namespace RenderingBackends {

const std::array<RenderingBackend, 2>& allCases();
// The back ends that may be offered: dx11 only.
const std::array<RenderingBackend, 1>& supportedCases();
QString rawValue(RenderingBackend backend);
inline QString id(RenderingBackend backend) {
    return rawValue(backend);
}
// "dx11" or "gl", exactly; anything else gives nothing.
std::optional<RenderingBackend> fromRawValue(const QString& text);
// The same caption for every case: the launch always uses DirectX 11.
QString title(RenderingBackend backend);

} // namespace RenderingBackends
} // namespace hn
