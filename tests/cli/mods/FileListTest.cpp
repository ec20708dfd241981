/*
 * Checks how the downloaded list of mod files is read and how its paths become places on disk.
 * parseFileList turns the JSON text into entries or throws FileListError with a message saying
 * what is wrong and in which entry. modDestination joins an entry's path to the mods folder or
 * throws UnsafeModPath. The tests cover both the accepted forms and the refused ones, since the
 * list comes from a server.
 */
#include "mods/FileList.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

constexpr const char* md5a = "0123456789abcdef0123456789abcdef";

// The members of an entry may come in either order, and unknown ones such as "Version" and "Size"
// do no harm. The result keeps the order of the list.
TEST(FileListTest, ReadsEntriesInListOrderIgnoringOtherMembers) {
    const auto files = parseFileList(R"({"Version": 3, "Files": [
        {"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/b.scs", "Size": 10},
        {"FilePath": "/dir/a.dll", "Md5": "ffffffffffffffffffffffffffffffff"}]})");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filePath, "/b.scs");
    EXPECT_EQ(files[0].md5, md5a);
    EXPECT_EQ(files[1].filePath, "/dir/a.dll");
}

// The ends of printable ASCII, a space and "~", are names like any other, escaped or not.
TEST(FileListTest, EscapesOfPrintableAsciiAreKept) {
    const auto files = parseFileList(
        R"({"Files": [{"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/a\u0020b~\u007e"}]})");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filePath, "/a b~~");
}

// Gives parseFileList one broken list at a time and looks for a part of the message that names the
// fault.
TEST(FileListTest, RefusesMalformedLists) {
    struct Case {
        const char* body;
        const char* inMessage;
    };
    const Case cases[] = {
        {"{\"Files\": [{\"Md5\": \"0123456789abcdef0123456789abcdef\", \"FilePath\": "
         "\"/\xc3\xa9\"}]}",
         "not ASCII"},
        {"{\"Files\": [", "parse error"},
        {"[]", "not a JSON object"},
        {"{\"files\": []}", "no \"Files\" array"},
        {"{\"Files\": {}}", "no \"Files\" array"},
        {"{\"Files\": []}", "File list is empty"},
        {"{\"Files\": [\"/a\"]}", "Entry 1 is not an object"},
        {"{\"Files\": [{\"FilePath\": \"/a\"}]}", "Entry 1 has no \"Md5\""},
        {"{\"Files\": [{\"Md5\": \"0123456789abcdef0123456789abcdef\"}]}",
         "Entry 1 has no \"FilePath\""},
        {"{\"Files\": [{\"Md5\": 5, \"FilePath\": \"/a\"}]}", "\"Md5\" is not a string"},
        {"{\"Files\": [{\"Md5\": \"0123456789abcdef0123456789abcdef\", \"FilePath\": null}]}",
         "\"FilePath\" is not a string"},
        {"{\"Files\": [{\"Md5\": \"0123456789abcdef0123456789abcde\", \"FilePath\": \"/a\"}]}",
         "not 32 hexadecimal digits"},
        {"{\"Files\": [{\"Md5\": \"0123456789abcdef0123456789abcdeg\", \"FilePath\": \"/a\"}]}",
         "not 32 hexadecimal digits"},

        // JSON's escapes decode to what the raw text may not hold: line ends, terminal codes,
        // combining marks.
        {R"({"Files": [{"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/a\r\nb"}]})",
         "Entry 1: \"FilePath\" is not printable ASCII (the byte 0x0d at position 2)"},
        {R"({"Files": [{"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/a"},)"
         R"({"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/\u001b]0;x\u0007"}]})",
         "Entry 2: \"FilePath\" is not printable ASCII (the byte 0x1b at position 1)"},
        {R"({"Files": [{"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/e\u0301"}]})",
         "Entry 1: \"FilePath\" is not printable ASCII (the byte 0xcc at position 2)"},
        {R"({"Files": [{"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/a\u007f"}]})",
         "(the byte 0x7f at position 2)"},
        {R"({"Files": [{"Md5": "0123456789abcdef0123456789abcdef", "FilePath": "/\u001f"}]})",
         "(the byte 0x1f at position 1)"},
    };
    for (const auto& c : cases) {
        try {
            parseFileList(c.body);
            // Reached when nothing was thrown. The failure is noted and the loop goes on, so one
            // run shows each list that was wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const FileListError& error) {
            EXPECT_NE(std::string(error.what()).find(c.inMessage), std::string::npos)
                << c.body << " -> " << error.what();
        }
    }
}

// Compares accepted paths with their exact destinations, then checks that the refused ones throw.
TEST(FileListTest, DestinationsStayInsideTheModsFolder) {
    // Empty and "." components name no folder: they collapse, so the file is written and
    // checked at the plain path.
    const std::pair<const char*, const char*> accepted[] = {
        {"/a.scs", "/m/a.scs"},
        {"/sub/dir/a..b", "/m/sub/dir/a..b"},
        {"/a/./b.scs", "/m/a/b.scs"},
        {"/a//b.scs", "/m/a/b.scs"},
        {"/./a.scs", "/m/a.scs"},
        {"/a/b/", "/m/a/b"},
        {"/a/.", "/m/a"},
        {"/.hidden", "/m/.hidden"},
    };
    for (const auto& [path, destination] : accepted) {
        EXPECT_EQ(modDestination("/m", path), destination) << path;
    }
    // A ".." component is refused even where the result would stay inside, as in "/a/../b". Also
    // refused are paths without a leading slash, paths that name no file, such as "/" and "/./",
    // and a double slash at the start, though one further in collapses.
    for (const char* path : {"/../x", "/a/../../x", "/a/../b", "//etc/passwd", "", "/", "/.", "/./",
                             "a.scs", "./a.scs", "/..", "/a/.."}) {
        EXPECT_THROW(modDestination("/m", path), UnsafeModPath) << path;
    }
    // The length is given because a plain C string would end at the zero byte and pass as "/a".
    EXPECT_THROW(modDestination("/m", std::string_view("/a\0b", 4)), UnsafeModPath);
}

} // namespace
} // namespace hn::cli
