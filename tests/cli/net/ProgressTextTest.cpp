/*
 * Pins the exact texts and values behind the progress display: sizes shortened to K and M, the bar
 * with its arrow, and the parsing of HTTP dates.
 */
#include "net/DownloadedFileWriter.h"
#include "net/ShortSize.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

TEST(ProgressTextTest, ShortSizes) {
    // The unit is chosen before rounding: 1048575 is still below 1048576, so it shows as 1024.0K,
    // not 1.0M.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},          {2, "2"},           {1023, "1023"},
        {1024, "1.0K"},    {353894, "345.6K"}, {1048575, "1024.0K"},
        {1048576, "1.0M"}, {8178892, "7.8M"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(get_short_size(bytes), text) << bytes;
    }
}

TEST(ProgressTextTest, BarHasTenCharactersBetweenTheBrackets) {
    EXPECT_EQ(progressText(0, 2048), "0 / 2.0K [>         ]");
    EXPECT_EQ(progressText(1024, 2048), "1.0K / 2.0K [=====>    ]");
    // 2047 of 2048 is 9.995 tenths, cut to nine "=" plus the arrow; the arrow goes only at the
    // full size, even though both sizes already read 2.0K.
    EXPECT_EQ(progressText(2047, 2048), "2.0K / 2.0K [=========>]");
    EXPECT_EQ(progressText(2048, 2048), "2.0K / 2.0K [==========]");
    EXPECT_EQ(progressText(353894, std::nullopt), "345.6K");
}

TEST(ProgressTextTest, HttpDates) {
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    // Zero is a valid result, so failure has to be an empty optional.
    EXPECT_EQ(parseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    for (const char* bad : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994",
                            "Sun, 06 Now 1994 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC",
                            "Xyz, 06 Nov 1994 08:49:37 GMT", "Sun, 36 Nov 1994 08:49:37 GMT", ""}) {
        EXPECT_FALSE(parseHttpDate(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace hn::cli
