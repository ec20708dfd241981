// haulnet-cli updates itself, whole: a copy of the test build's folder (the program, and
// `_internal` with RELEASE and the data files) runs --self-update against the local HTTPS
// server, which offers a newer release signed with the test's own key and packed with the
// system's tar from a staging folder, as a release is made.
#include "e2e/support/RunningTool.h"
#include "e2e/support/ToolFolder.h"
#include "kit/BuildPaths.h"
#include "kit/Ed25519KeyPair.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace hn {
namespace {

namespace fs = std::filesystem;

TEST(ToolSelfUpdateTest, ASignedReleaseReplacesTheRunningProgramAndNamesItsRelease) {
    testkit::TemporaryHome home;
    testkit::HttpsServer server;
    const auto key = testkit::Ed25519KeyPair::generate();
    const fs::path cli = home.root() / "CLI";
    test::tool::installCopy(cli, "1.2.3");
    const std::string oldProgram = test::tool::readFile(cli / "haulnet-cli");

    // Release 1.3.0: the same program with bytes of its own appended, which it runs past.
    const fs::path staging = home.root() / "staging";
    test::tool::installCopy(staging / "haulnet-cli-1.3.0", "1.3.0");
    const std::string newProgram = oldProgram + "\nrelease 1.3.0\n";
    test::tool::writeFile(staging / "haulnet-cli-1.3.0/haulnet-cli", newProgram);
    fs::permissions(staging / "haulnet-cli-1.3.0/haulnet-cli", fs::perms::owner_all);
    const fs::path archive = home.root() / "haulnet-cli-1.3.0.tar.xz";
    ASSERT_TRUE(test::tool::serveRelease(server, key, "1.3.0", staging, archive));

    auto environment = home.fullEnvironment();
    environment["HN_TEST_HTTPS_PORT"] = std::to_string(server.port());
    environment["HN_TEST_CA_FILE"] = server.caCertificatePath();
    environment["HN_TEST_RELEASE_PUBLIC_KEY"] = key.publicKeyBase64();
    const std::string program = (cli / "haulnet-cli").string();

    const auto updated = test::RunningTool::run({program, "-v", "--self-update"}, environment);
    ASSERT_EQ(updated.status, 0) << updated.output;
    EXPECT_NE(updated.output.find("Self update complete"), std::string::npos) << updated.output;
    EXPECT_EQ(test::tool::readFile(cli / "haulnet-cli"), newProgram);
    EXPECT_FALSE(fs::exists(cli / "haulnet-cli-1.3.0"));

    const auto version = test::RunningTool::run({program, "--version"}, environment);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "1.3.0\n");

    const auto again = test::RunningTool::run({program, "-v", "--self-update"}, environment);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("Already up-to-date."), std::string::npos) << again.output;
    EXPECT_EQ(server.requestCount(test::tool::releaseAsset("1.3.0")), 1u);
}

} // namespace
} // namespace hn
