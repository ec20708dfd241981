#pragma once

#include "engine/l10n/AppLanguage.h"
#include "platform/core/Bundle.h"
#include "ui/viewmodels/updates/MaintenanceModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class AppUpdates;
class ShellModel;
class Workspace;

// The update page: the version line, where the update cycle stands, the
// version found, the maintenance card and the release notes of the
// interface language. QML sees it as the required property `updates`.
class UpdateCenterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString available READ available NOTIFY changed)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(hn::MaintenanceModel* maintenance READ maintenance CONSTANT)

public:
    using LanguageReader = std::function<AppLanguage()>;

    // `info` is the bundle's information dictionary; `resources` the bundle
    // whose changelogs are read; `language` says which one. The links of the
    // notes open through `workspace`.
    UpdateCenterModel(
        AppUpdates& updates, ShellModel& model, const QVariantMap& info, Bundle resources,
        Workspace& workspace, LanguageReader language = [] { return AppLanguages::saved(); },
        QObject* parent = nullptr);

    // CFBundleShortVersionString (or "?") • HNXReleaseChannel (or
    // "development"), not translated.
    static QString versionLine(const QVariantMap& info);
    QString versionLine() const { return m_versionLine; }
    QString phase() const;
    // "center.available" with the found version; empty while none is known.
    QString available() const;
    // The rows of ReleaseNotesText; empty until the page first loads them.
    QVariantList notes() const { return m_notes; }
    MaintenanceModel* maintenance() { return &m_maintenance; }

    // The page is shown: the notes of the interface language are read.
    Q_INVOKABLE void loadReleaseNotes();
    // The language changed: the texts, and the notes once they were loaded.
    void retranslate();
    // A link of the notes was clicked: a web address with https opens in the
    // desktop's browser. Any other link does nothing: a click in the notes
    // never opens a file or starts a program.
    Q_INVOKABLE void openLink(const QString& link);

signals:
    void changed();
    void notesChanged();

private:
    AppUpdates& m_updates;
    Bundle m_resources;
    Workspace& m_workspace;
    LanguageReader m_language;
    QString m_versionLine;
    QVariantList m_notes;
    bool m_notesLoaded = false;
    MaintenanceModel m_maintenance;
};

} // namespace hn
