#include "ui/viewmodels/settings/SettingsTransferView.h"

#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/RegularFile.h"
#include "platform/core/UserDefaultsError.h"
#include "platform/gui/Panels.h"
#include "ui/viewmodels/ShellModel.h"
#include "ui/viewmodels/settings/SettingsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopedValueRollback>
#include <QUuid>
#include <stdexcept>

namespace hn {
namespace {

// "<UUID>.json", the name of every backup.
const QString backupNamePattern =
    QStringLiteral("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json");

} // namespace

SettingsTransferView::SettingsTransferView(ShellModel& shell, SettingsModel& settings,
                                           Panels& panels, QObject* parent)
    : QObject(parent), m_shell(shell), m_settings(settings), m_panels(panels) {
    connect(&m_shell, &ShellModel::stateChanged, this, &SettingsTransferView::changed);
    // The outcome line is drawn in the current language.
    connect(&m_settings, &SettingsModel::changed, this, &SettingsTransferView::changed);
}

bool SettingsTransferView::busy() const {
    return m_shell.isBusy();
}

QString SettingsTransferView::resultText() const {
    return m_result ? m_result->text() : QString();
}

QString SettingsTransferView::importConfirmationMessage() const {
    QString message = L("transfer.confirm.help");
    if (!m_missing.isEmpty())
        message += QStringLiteral("\n\n") + L("transfer.missing") + QLatin1Char('\n') +
                   m_missing.join(QLatin1Char('\n'));
    return message;
}

QByteArray SettingsTransferView::exportBytes(const SettingsTransfer& record) {
    // QJsonObject keeps its members sorted by key, at every depth.
    return QJsonDocument(record.toJson()).toJson(QJsonDocument::Indented);
}

bool SettingsTransferView::mayOpenPanel() const {
    return !busy() && !m_panelOpen && !m_showConfirmation;
}

std::optional<QString>
SettingsTransferView::runPanel(const std::function<std::optional<QString>()>& panel) {
    const QScopedValueRollback open(m_panelOpen, true);
    return panel();
}

void SettingsTransferView::exportSettings() {
    if (!mayOpenPanel())
        return;
    const std::optional<QString> path = runPanel([this] {
        return m_panels.chooseFileToSave(L("transfer.export"), exportFileName,
                                         PanelContentType::json);
    });
    if (!path)
        return;
    try {
        const SettingsTransfer record =
            m_settings.settingsSnapshot(m_settings.favorites(), m_settings.language());
        record.validate();
        // An export ended before its rename left its temporary in the user's folder.
        AtomicFile::removeLeftovers(*path);
        AtomicFile::write(*path, exportBytes(record), 0600);
        setResult(HN_TR_KEY("transfer.saved"));
    } catch (const std::runtime_error&) {
        setResult(HN_TR_KEY("transfer.failed"));
    }
}

void SettingsTransferView::chooseImport() {
    if (!mayOpenPanel())
        return;
    const std::optional<QString> path = runPanel(
        [this] { return m_panels.chooseFileToOpen(L("transfer.import"), PanelContentType::json); });
    if (!path)
        return;
    // A link the user chose is followed; what it leads to is read only when it is a regular
    // file, so a FIFO or a device never holds the window.
    const RegularFile file(QFileInfo(*path).canonicalFilePath());
    const std::optional<QByteArray> bytes = file.read(0, readBound);
    if (!bytes) {
        setResult(HN_TR_KEY("transfer.failed"));
        return;
    }
    try {
        SettingsTransfer record = SettingsTransfer::decode(*bytes);
        m_missing = record.missingPaths();
        m_candidate = std::move(record);
        m_showConfirmation = true;
        emit changed();
    } catch (const SettingsTransferError&) {
        setResult(HN_TR_KEY("transfer.failed"));
    }
}

void SettingsTransferView::apply() {
    if (busy()) {
        // The press closes the question as any answer does; nothing is
        // imported, and the file stays chosen.
        if (m_showConfirmation) {
            m_showConfirmation = false;
            emit changed();
        }
        return;
    }
    if (!m_candidate)
        return;
    try {
        const SettingsTransfer current = writeBackup();
        // One write of the store: a launcher ended at any moment keeps the old settings or
        // the imported ones, never a mix.
        m_settings.changeTogether([this] { applyRecord(*m_candidate); },
                                  [this, &current] { applyRecord(current); });
        setResult(m_missing.isEmpty() ? HN_TR_KEY("transfer.applied")
                                      : HN_TR_KEY("transfer.applied.missing"));
    } catch (const UserDefaultsError&) {
        setResult(HN_TR_KEY("transfer.notSaved"));
    } catch (const std::runtime_error&) {
        setResult(HN_TR_KEY("transfer.failed"));
    }
    closeConfirmation();
}

void SettingsTransferView::applyRecord(const SettingsTransfer& record) {
    m_settings.importSettings(record);
    // Validation admits only the three languages.
    m_settings.setLanguage(
        AppLanguages::fromRawValue(record.language).value_or(AppLanguage::english));
    m_settings.replaceFavorites(record.favorites);
}

void SettingsTransferView::cancelImport() {
    closeConfirmation();
}

SettingsTransfer SettingsTransferView::writeBackup() {
    const SettingsTransfer current =
        m_settings.settingsSnapshot(m_settings.favorites(), m_settings.language());
    const QString folder = QDir(m_settings.applicationDataDirectory()).filePath(backupFolderName);
    PrivateFolder::make(folder);
    // A backup ended before its rename left its temporary, under a name no later backup has.
    AtomicFile::removeLeftovers(folder, backupNamePattern);
    const QString name =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    AtomicFile::write(QDir(folder).filePath(name),
                      QJsonDocument(current.toJson()).toJson(QJsonDocument::Compact), 0600);
    return current;
}

void SettingsTransferView::setResult(const char* key) {
    m_result = LocalizedMessage(QString::fromLatin1(key));
    emit changed();
}

void SettingsTransferView::closeConfirmation() {
    m_candidate.reset();
    m_showConfirmation = false;
    emit changed();
}

} // namespace hn
