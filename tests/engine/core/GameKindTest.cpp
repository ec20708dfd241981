/*
 * Checks the fixed names of the games and rendering backends and how raw text is turned back into
 * them. A table of rows is compared with the list of games by position, so order counts as well as
 * content. Parsing is exact in both enumerations: text that differs in case or has an extra blank
 * gives an empty optional.
 */
#include "engine/core/GameKind.h"

#include "engine/core/RenderingBackend.h"

#include <gtest/gtest.h>

using hn::GameKind;
using hn::RenderingBackend;
namespace GameKinds = hn::GameKinds;
namespace RenderingBackends = hn::RenderingBackends;

// The rows stand in the expected picker order, and the raw value also serves as the id.
TEST(GameKind, EachGameHasItsNamesInPickerOrder) {
    struct Row {
        GameKind game;
        const char* rawValue;
        const char* cliName;
        const char* executable;
    };
    const std::vector<Row> rows = {
        {GameKind::ets2, "Euro Truck Simulator 2", "zelvor", "eurotrucks2.exe"},
        {GameKind::ats, "American Truck Simulator", "dravik", "amtrucks.exe"},
    };
    // Must be fatal, since the loop indexes allCases by row.
    ASSERT_EQ(GameKinds::allCases().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.rawValue);
        EXPECT_EQ(GameKinds::allCases()[i], row.game);
        EXPECT_EQ(GameKinds::rawValue(row.game), row.rawValue);
        EXPECT_EQ(GameKinds::id(row.game), row.rawValue);
        EXPECT_EQ(GameKinds::cliName(row.game), row.cliName);
        EXPECT_EQ(GameKinds::executable(row.game), row.executable);
        EXPECT_EQ(GameKinds::fromRawValue(row.rawValue), row.game);
    }
}

// The command line name and the enumerator's name are refused along with near misses of the full
// name.
TEST(GameKind, OnlyTheExactFullNameParses) {
    for (const char* text : {"euro truck simulator 2", "Euro Truck Simulator 2 ",
                             " American Truck Simulator", "ets2", "zelvor", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GameKinds::fromRawValue(text), std::nullopt);
    }
}

// A backend can be parsed without being offered: gl is recognised as a raw value but is not among
// the supported cases.
TEST(RenderingBackend, OnlyDirectX11IsOfferedButBothRawValuesParse) {
    ASSERT_EQ(RenderingBackends::supportedCases().size(), 1u);
    EXPECT_EQ(RenderingBackends::supportedCases()[0], RenderingBackend::dx11);
    EXPECT_EQ(RenderingBackends::fromRawValue("dx11"), RenderingBackend::dx11);
    EXPECT_EQ(RenderingBackends::fromRawValue("gl"), RenderingBackend::gl);
    for (const char* text : {"DX11", "GL", "dx11 ", "metal", ""})
        EXPECT_EQ(RenderingBackends::fromRawValue(text), std::nullopt) << text;
    for (RenderingBackend backend : RenderingBackends::allCases()) {
        EXPECT_EQ(RenderingBackends::id(backend), RenderingBackends::rawValue(backend));
        // The title is the same for every backend, gl included.
        EXPECT_EQ(RenderingBackends::title(backend), "DirectX 11 (Haulnet)");
    }
}
