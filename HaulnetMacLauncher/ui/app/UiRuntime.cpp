#include "ui/app/UiRuntime.h"

#include "ui/app/IconImageProvider.h"
#include "ui/app/LTranslator.h"
#include "ui/app/OfflineNetworkAccess.h"
#include "ui/viewmodels/LauncherStyle.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace hn {
namespace {

// Where the build puts the module's qmldir and compiled views.
const char* const kImportPath = "qrc:/qt/qml";
const char* const kViews = ":/qt/qml/Haulnet/";

} // namespace

UiRuntime::UiRuntime(Fonts fonts, QObject* parent)
    : QObject(parent), m_translator(std::make_unique<LTranslator>(viewContexts())) {
    if (fonts == Fonts::loadNow)
        loadFonts();
    // The links that Qt's text documents draw (the release notes' Markdown)
    // take the look's accent colour; Qt's own blue is unreadable on the
    // dark cards.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Link, LauncherStyle::amber());
    QGuiApplication::setPalette(palette);
    QCoreApplication::installTranslator(m_translator.get());
}

UiRuntime::~UiRuntime() {
    QCoreApplication::removeTranslator(m_translator.get());
}

void UiRuntime::prepare(QQmlEngine& engine) const {
    // Qt 6.4 does not look for modules there by itself; later versions do.
    engine.addImportPath(QString::fromLatin1(kImportPath));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
    // The engine keeps only a pointer; one factory serves every engine.
    static OfflineNetworkAccess offline;
    engine.setNetworkAccessManagerFactory(&offline);
}

bool UiRuntime::loadFonts() {
    static const bool loaded = [] {
        bool all = true;
        for (const char* file : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                 "Inter-Bold.otf", "DejaVuSansMono.ttf"}) {
            const QString path = QStringLiteral(":/fonts/") + QString::fromLatin1(file);
            if (QFontDatabase::addApplicationFont(path) < 0) {
                qWarning("The bundled font %s is missing; the build did not embed it.",
                         qPrintable(path));
                all = false;
            }
        }
        QFont font(LauncherStyle::fontFamily());
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
        return all;
    }();
    return loaded;
}

QSet<QString> UiRuntime::viewContexts() {
    // Unsorted and without a name pattern: the set needs neither, and both
    // cost more than the walk itself.
    QSet<QString> contexts;
    QDirIterator views(QString::fromLatin1(kViews), QDir::Files);
    while (views.hasNext()) {
        const QString file = views.nextFileInfo().fileName();
        if (file.endsWith(QLatin1String(".qml")))
            contexts.insert(file.chopped(4));
    }
    return contexts;
}

QUrl UiRuntime::view(const QString& fileName) {
    return QUrl(QStringLiteral("qrc") + QString::fromLatin1(kViews) + fileName);
}

} // namespace hn
