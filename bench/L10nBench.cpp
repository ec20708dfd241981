// Lookups of L10n::text: every call reads the saved language and checks the
// table file for a change, so this shows what a view pays per drawn text.
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int tableSize = 600; // about the size of the real tables

// A bundle folder with an English and a German table of generated keys.
class Fixture {
public:
    Fixture() {
        for (const char* language : {"en", "de"}) {
            QJsonObject table;
            for (int i = 0; i < tableSize; ++i)
                table.insert(QStringLiteral("group.key%1").arg(i),
                             QStringLiteral("%1 text %2 with %@ and attempt %d/3")
                                 .arg(QLatin1String(language))
                                 .arg(i));
            const QString folder =
                m_dir.filePath(QStringLiteral("Contents/Resources/%1.lproj").arg(language));
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/Localizable.json"));
            file.open(QIODevice::WriteOnly);
            file.write(QJsonDocument(table).toJson());
        }
        auto defaults = std::make_shared<hn::MemoryUserDefaults>();
        defaults->setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
        hn::UserDefaults::setStandard(defaults);
        hn::L10n::setDefaultBundle(hn::Bundle(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_LookupWithoutArguments(benchmark::State& state) {
    fixture();
    const QString key = QStringLiteral("group.key300");
    for (auto _ : state)
        benchmark::DoNotOptimize(hn::L10n::text(key));
}
BENCHMARK(BM_LookupWithoutArguments);

void BM_LookupWithArguments(benchmark::State& state) {
    fixture();
    const QString key = QStringLiteral("group.key300");
    const QString bottle = QStringLiteral("Steam");
    for (auto _ : state)
        benchmark::DoNotOptimize(hn::L(key, bottle, 2));
}
BENCHMARK(BM_LookupWithArguments);

void BM_MissingKeyFallsBackToTheKey(benchmark::State& state) {
    fixture();
    const QString key = QStringLiteral("no.such.key");
    for (auto _ : state)
        benchmark::DoNotOptimize(hn::L10n::text(key));
}
BENCHMARK(BM_MissingKeyFallsBackToTheKey);

} // namespace
