#include "platform/update/UpdateStaging.h"

#include "kit/TemporaryDirectory.h"
#include "platform/core/Bundle.h"
#include "platform/update/UpdateSignature.h"
#include "support/UpdateFixture.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace hn::test;

// The signature is checked before anything is unpacked: a wrongly signed download that is not
// even an archive ends with the signature error, and no unpacked folder was ever made.
TEST(UpdateStaging, AWronglySignedDownloadIsNeverUnpacked) {
    testkit::TemporaryDirectory home;
    const testkit::Ed25519KeyPair key = testkit::Ed25519KeyPair::generate();
    const fs::path running = makeBundle(home.path() / "Launcher.app", {});
    const UpdateStaging staging = UpdateStaging::create(QString::fromStdString(running.string()));
    const std::string download = "no archive at all";
    writeFile(staging.archivePath().toStdString(), download);
    UpdateItem item;
    item.edSignature = QString::fromStdString(key.signBase64(download + "x"));

    EXPECT_THROW(staging.prepare(item, QString::fromStdString(key.publicKeyBase64()),
                                 Bundle(QString::fromStdString(running.string())), {}),
                 UpdateSignature::Error);
    EXPECT_FALSE(fs::exists(staging.unpackedPath().toStdString()));
    staging.remove();
}

} // namespace
} // namespace hn
