/*
 * Checks how a child's output is passed on line by line, and how Proton version texts are parsed.
 * Valid UTF-8 goes through unchanged, while a line with invalid bytes is shown whole as an escaped
 * byte string behind a marker.
 */
#include "wine/ChildOutputRelay.h"

#include "wine/NativeD3dCompiler.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace hn::cli {
namespace {

TEST(ChildOutputRelayTest, LinesThatAreNotUtf8AreShownEscaped) {
    // The literals are split before `e` because a hex escape swallows every hex digit after it:
    // \x9fe would be read as one escape.
    const std::pair<std::string, std::string> cases[] = {
        {"plain line\n", "plain line\n"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x9a\x9a\n",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x9a\x9a\n"},
        {"bad \xff 'q' \\\n", "!! NON UNICODE OUTPUT !!  b'bad \\xff \\'q\\' \\\\\\n'"},
        {"overlong \xc0\xaf\n", "!! NON UNICODE OUTPUT !!  b'overlong \\xc0\\xaf\\n'"},
        {"surrogate \xed\xa0\x80\n", "!! NON UNICODE OUTPUT !!  b'surrogate \\xed\\xa0\\x80\\n'"},
        {"cut \xe2\x82", "!! NON UNICODE OUTPUT !!  b'cut \\xe2\\x82'"},
    };
    for (const auto& [line, shown] : cases) {
        EXPECT_EQ(relayedLine(line), shown) << line;
    }
}

TEST(ChildOutputRelayTest, RelaysEveryLineOfAChildUntilItCloses) {
    Process child =
        Process::start({{"/bin/sh", "-c", "printf 'one\\ntwo\\n\\377\\nlast'; echo err >&2"},
                        std::nullopt,
                        ChildOutput::pipe,
                        ChildErrors::toOutput});
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    print_child_output(child, out);
    // open_memstream brings `text` and `size` up to date on a flush or close, so the stream is
    // closed before they are read; the buffer is then the caller's to free.
    std::fclose(out);
    // `last` has no newline, so the error text joins it as `lasterr`.
    EXPECT_EQ(std::string(text, size), "one\ntwo\n!! NON UNICODE OUTPUT !!  b'\\xff\\n'lasterr\n");
    std::free(text);
    EXPECT_EQ(child.wait(), 0);
}

TEST(ProtonVersionTest, PrefixAndScriptVersions) {
    using Version = std::optional<std::pair<int, int>>;
    EXPECT_EQ(parsePrefixVersion("6.3-2\n"), Version({6, 3}));
    // The minor part is a whole number: 6.10 is {6, 10}, not 6.1.
    EXPECT_EQ(parsePrefixVersion("6.10-GE-1"), Version({6, 10}));
    EXPECT_EQ(parsePrefixVersion("7"), std::nullopt);
    EXPECT_EQ(parsePrefixVersion("x.3-1"), std::nullopt);
    // The commented-out 9.9 is passed over, and the later of the two real assignments wins.
    EXPECT_EQ(parseProtonScriptVersion("CURRENT_PREFIX_VERSION=\"5.0-1\"\n"
                                       "#CURRENT_PREFIX_VERSION=\"9.9-9\"\n"
                                       "CURRENT_PREFIX_VERSION=\"6.3-3\"\n"),
              Version({6, 3}));
    EXPECT_EQ(parseProtonScriptVersion("nothing here\n"), std::nullopt);
}

} // namespace
} // namespace hn::cli
