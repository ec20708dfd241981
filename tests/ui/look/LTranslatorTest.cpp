#include "ui/app/LTranslator.h"

#include "engine/l10n/L.h"
#include "ui/support/UiTestApp.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// Qt asks every installed translator for its own texts too, even from inside
// the settings store while it is being made; those must stay Qt's.
TEST(LTranslatorTest, TranslatesTheViewsOnlyAndLeavesQtsOwnTexts) {
    test::uiTestApp();
    const LTranslator translator({QStringLiteral("ConsolePage")});
    EXPECT_EQ(translator.translate("ConsolePage", "Másolás", nullptr, -1),
              L(QStringLiteral("Másolás")));
    for (const char* context : {"QIODevice", "QFileSystemEngine", "Main", ""})
        EXPECT_TRUE(
            translator.translate(context, "No such file or directory", nullptr, -1).isNull())
            << context;
}

} // namespace
} // namespace hn
