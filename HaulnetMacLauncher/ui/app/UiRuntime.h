#pragma once

#include <QObject>
#include <QSet>
#include <QUrl>
#include <memory>

class QQmlEngine;

namespace hn {

class LTranslator;

// What every QML engine of the launcher needs before it loads a view: the
// bundled fonts, the import path of the module "Haulnet" (its C++ types and
// singletons declare themselves to it), the icon provider, a network access
// that refuses every request, and the text lookup behind qsTr. The program, the tests and
// the screenshot tool all set up their engines here, so they load the views
// exactly alike.
class UiRuntime : public QObject {
    Q_OBJECT
public:
    enum class Fonts {
        loadNow,
        loadLater, // the owner calls loadFonts() before a view lays out text
    };

    // Needs a QGuiApplication. Installs the text lookup process-wide.
    explicit UiRuntime(Fonts fonts = Fonts::loadNow, QObject* parent = nullptr);
    ~UiRuntime() override;

    // Points `engine` at the module, adds the icon provider (each engine
    // needs its own) and takes the network from it: its views load nothing
    // from the network.
    void prepare(QQmlEngine& engine) const;

    // Loads the bundled fonts once per process; false when one is missing
    // from the resources (a broken build).
    static bool loadFonts();

    // The translation contexts of the views: their file names without ".qml".
    static QSet<QString> viewContexts();

    // A view of the module, by file name ("Main.qml").
    static QUrl view(const QString& fileName);

private:
    std::unique_ptr<LTranslator> m_translator;
};

} // namespace hn
