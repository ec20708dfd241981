/*
 * Runs a version check as two independent halves, a file read on a worker thread and a request to
 * the service, and joins them into one future. check creates a PendingCheck that both callbacks
 * share; whichever arrives last evaluates the result and finishes the promise. Failures of either
 * half arrive as empty values, so the join does not depend on success.
 */
#include "engine/compat/CompatibilityService.h"

#include "engine/compat/SupportedVersions.h"
#include "platform/core/QueuedContinuation.h"

#include <QPromise>
#include <QtConcurrent>
#include <memory>

namespace hn {
namespace {

const QString versionPath = QStringLiteral("/v2/version");

// The pattern for `game` in a successful answer, or none.
std::optional<QString> supportedPattern(const ApiResponse& response, GameKind game) {
    // status is dereferenced only after succeeded has held. Other success codes, such as 204,
    // count as no answer.
    if (!response.succeeded() || *response.status != 200)
        return std::nullopt;
    try {
        return SupportedVersions::parse(response.body).version(game);
    } catch (const SupportedVersionsError&) {
        return std::nullopt;
    }
}

// The two halves of one check; the result is given once both are in.
struct PendingCheck {
    QPromise<CompatibilityResult> promise;
    // The outer optional tells whether this half has arrived, the inner one whether it brought a
    // value; a failed read is an engaged outer holding an empty inner.
    std::optional<std::optional<GameVersion>> installed;
    std::optional<std::optional<QString>> supported;

    void completeWhenReady() {
        // No lock guards the halves, so both callbacks must run on one thread.
        if (!installed || !supported)
            return;
        promise.addResult(CompatibilityResult::evaluate(*installed, *supported));
        promise.finish();
    }
};

std::optional<GameVersion> readQuietly(const QString& path) {
    try {
        return GameVersion::read(path);
    } catch (...) {
        return std::nullopt; // an allocation failure on a huge file is no crash
    }
}

} // namespace

CompatibilityService::CompatibilityService(QObject* parent)
    : CompatibilityService(Options{}, parent) {}

CompatibilityService::CompatibilityService(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    // An ephemeral session: no cookie store, no disk cache.
    m_network.setCookieJar(nullptr);
    m_network.setCache(nullptr);
}

QFuture<CompatibilityResult> CompatibilityService::check(GameKind game,
                                                         const QString& executablePath) {
    // Held by both callbacks, so it outlives this call until the later one has run.
    auto pending = std::make_shared<PendingCheck>();
    pending->promise.start();
    QFuture<CompatibilityResult> future = pending->promise.future();

    thenQueued(QtConcurrent::run(readQuietly, executablePath), this,
               [pending](std::optional<GameVersion> installed) {
                   pending->installed = std::move(installed);
                   pending->completeWhenReady();
               });

    const QUrl url = WebApiHost::url(m_options.apiHost, versionPath);
    ApiRequest::get(m_network, url, m_ssl, ServerRedirectPolicy(m_options.apiHost),
                    m_options.limits, [pending, game](ApiResponse response) {
                        pending->supported = supportedPattern(response, game);
                        pending->completeWhenReady();
                    });
    return future;
}

} // namespace hn
