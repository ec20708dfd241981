/*
 * Wraps an owned DiagnosticsModel for a sheet: it supplies the localized labels, hands saves to
 * that model and turns closing into a request to the owner.
 */
#include "ui/viewmodels/reports/DiagnosticsSheetModel.h"

#include "engine/l10n/L.h"

namespace hn {

DiagnosticsSheetModel::DiagnosticsSheetModel(DiagnosticsModel::Desktop desktop, QObject* parent)
    : QObject(parent), m_diagnostics(std::move(desktop)) {
    // Three signals become one because saveEnabled depends on both preview and busy, so a change
    // in either has to refresh it.
    for (auto signal : {&DiagnosticsModel::previewChanged, &DiagnosticsModel::busyChanged,
                        &DiagnosticsModel::resultChanged})
        connect(&m_diagnostics, signal, this, &DiagnosticsSheetModel::changed);
}

QString DiagnosticsSheetModel::title() const {
    return L(QStringLiteral("diagnostics.title"));
}

QString DiagnosticsSheetModel::privacy() const {
    return L(QStringLiteral("diagnostics.privacy"));
}

QString DiagnosticsSheetModel::closeText() const {
    return L(QStringLiteral("tools.close"));
}

QString DiagnosticsSheetModel::saveText() const {
    return L(QStringLiteral("diagnostics.save"));
}

void DiagnosticsSheetModel::save() {
    m_diagnostics.exportReport();
}

void DiagnosticsSheetModel::close() {
    emit closeRequested();
}

// Both signals go out because the preview and result text hang on changed, which textsChanged
// alone would not refresh.
void DiagnosticsSheetModel::retranslate() {
    emit textsChanged();
    emit changed();
}

} // namespace hn
