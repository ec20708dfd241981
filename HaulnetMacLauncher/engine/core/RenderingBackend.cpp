/*
 * Converts the stored renderer choice to and from its name and lists the choices. Parsing goes
 * through allCases, while supportedCases is the narrower list.
 */
#include "engine/core/RenderingBackend.h"

namespace hn::RenderingBackends {

const std::array<RenderingBackend, 2>& allCases() {
    static constexpr std::array<RenderingBackend, 2> cases{RenderingBackend::dx11,
                                                           RenderingBackend::gl};
    return cases;
}

const std::array<RenderingBackend, 1>& supportedCases() {
    static constexpr std::array<RenderingBackend, 1> cases{RenderingBackend::dx11};
    return cases;
}

QString rawValue(RenderingBackend backend) {
    switch (backend) {
    case RenderingBackend::dx11:
        return QStringLiteral("dx11");
    case RenderingBackend::gl:
        return QStringLiteral("gl");
    }
    return {};
}

// A parsed value can be gl, which supportedCases does not contain, so a successful parse does not
// mean that the back end may be offered.
std::optional<RenderingBackend> fromRawValue(const QString& text) {
    for (RenderingBackend backend : allCases())
        if (rawValue(backend) == text)
            return backend;
    return std::nullopt;
}

QString title(RenderingBackend) {
    return QStringLiteral("DirectX 11 (Haulnet)");
}

} // namespace hn::RenderingBackends
