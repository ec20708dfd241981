#include "ui/viewmodels/games/GameCard.h"

#include "engine/l10n/L.h"
#include "platform/core/Bundle.h"
#include "ui/viewmodels/LauncherStyle.h"

#include <QFileInfo>
#include <QImageReader>

namespace hn {
namespace {

// A PNG, as the pictures are named, is recognised by the built-in reader alone; only a file
// that is not one gets the full check, which loads every image plugin to ask it (1.5 % of
// the main window's start, on the main thread, when it ran for each card).
bool isPicture(const QString& path) {
    QImageReader png(path, "png");
    png.setAutoDetectImageFormat(false);
    return png.canRead() || QImageReader(path).canRead();
}

} // namespace

QColor GameCard::tint(GameKind game) {
    return game == GameKind::ats ? LauncherStyle::amber() : QColor::fromRgbF(0.55f, 0.70f, 0.88f);
}

QUrl GameCard::artwork(GameKind game, const Bundle& bundle) {
    const QString name = game == GameKind::ats ? QStringLiteral("ATS") : QStringLiteral("ETS2");
    const QString path =
        bundle.resourcePath(QStringLiteral("artwork/") + name + QStringLiteral(".png"));
    // A file that is there but is no picture gets the symbol too.
    if (!QFileInfo(path).isFile() || !isPicture(path))
        return {};
    return QUrl::fromLocalFile(path);
}

QString GameCard::regionTag() const {
    return game == GameKind::ats ? L(QStringLiteral("02 / AMERIKA"))
                                 : L(QStringLiteral("01 / EURÓPA"));
}

QString GameCard::selectionSymbol() const {
    return selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

QString GameCard::installText() const {
    return installed ? L(QStringLiteral("Telepítve")) : L(QStringLiteral("Telepítés szükséges"));
}

QString GameCard::selectionText() const {
    return selected ? L(QStringLiteral("KIVÁLASZTVA")) : L(QStringLiteral("KIVÁLASZTÁS"));
}

QString GameCard::accessibleValue() const {
    return selected ? L(QStringLiteral("Kiválasztva")) : L(QStringLiteral("Nincs kiválasztva"));
}

QString GameCard::accessibleHint() const {
    return installed ? L(QStringLiteral("Játék kiválasztása"))
                     : L(QStringLiteral("A Windows-verzió telepítése szükséges"));
}

QVariantMap GameCard::toMap() const {
    return {
        {QStringLiteral("name"), GameKinds::rawValue(game)},
        {QStringLiteral("selected"), selected},
        {QStringLiteral("installed"), installed},
        {QStringLiteral("tint"), tint(game)},
        {QStringLiteral("artwork"), artworkUrl},
        {QStringLiteral("regionTag"), regionTag()},
        {QStringLiteral("selectionSymbol"), selectionSymbol()},
        {QStringLiteral("installText"), installText()},
        {QStringLiteral("selectionText"), selectionText()},
        {QStringLiteral("accessibleValue"), accessibleValue()},
        {QStringLiteral("accessibleHint"), accessibleHint()},
    };
}

} // namespace hn
