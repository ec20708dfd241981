/*
 * Joins the version line, the update phase and the found version with the release notes, and owns
 * the maintenance model shown beside them. The notes are read from the bundle only when
 * loadReleaseNotes() is first called; after that, each language change reads them again.
 */
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include "engine/l10n/L.h"
#include "platform/gui/Workspace.h"
#include "services/updates/AppUpdates.h"
#include "ui/viewmodels/updates/ReleaseNotesText.h"

namespace hn {
namespace {

// A missing key or a value of another type gives the fallback; an empty string is kept as it is.
QString textOr(const QVariantMap& info, const QString& key, const QString& fallback) {
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

UpdateCenterModel::UpdateCenterModel(AppUpdates& updates, ShellModel& model,
                                     const QVariantMap& info, Bundle resources,
                                     Workspace& workspace, LanguageReader language, QObject* parent)
    : QObject(parent), m_updates(updates), m_resources(std::move(resources)),
      m_workspace(workspace), m_language(std::move(language)), m_versionLine(versionLine(info)),
      m_maintenance(updates, model) {
    connect(&m_updates, &AppUpdates::phaseChanged, this, &UpdateCenterModel::changed);
    connect(&m_updates, &AppUpdates::availableVersionChanged, this, &UpdateCenterModel::changed);
}

// A version of "1.2" without a channel entry gives "1.2 • development".
QString UpdateCenterModel::versionLine(const QVariantMap& info) {
    return textOr(info, QStringLiteral("CFBundleShortVersionString"), QStringLiteral("?")) +
           QStringLiteral(" • ") +
           textOr(info, QStringLiteral("HNXReleaseChannel"), QStringLiteral("development"));
}

QString UpdateCenterModel::phase() const {
    return m_updates.phase().text();
}

QString UpdateCenterModel::available() const {
    const std::optional<QString>& version = m_updates.availableVersion();
    return version ? L(QStringLiteral("center.available"), *version) : QString();
}

// The language is asked for on each call, so a repeated load follows a switch.
void UpdateCenterModel::loadReleaseNotes() {
    m_notesLoaded = true;
    m_notes = ReleaseNotesText::rows(ReleaseNotesText::load(m_resources, m_language()));
    emit notesChanged();
}

void UpdateCenterModel::retranslate() {
    emit changed();
    m_maintenance.retranslate();
    // Before the first load there is nothing to translate, so no file is read.
    if (m_notesLoaded)
        loadReleaseNotes();
}

void UpdateCenterModel::openLink(const QString& link) {
    // Strict parsing rejects a malformed address instead of repairing it. The scheme comes back in
    // lower case, so "HTTPS" passes too, while an address without a host is dropped.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return;
    m_workspace.openUrl(url);
}

} // namespace hn
