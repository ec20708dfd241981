#include "ui/viewmodels/reports/ReportSender.h"

#include "platform/core/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

// The sender of the failure-report sheet follows the information dictionary of the bundle it
// is given, not the one of the running program (which, for a test, has none).
TEST(ReportSenderTest, FollowsTheInformationDictionaryOfTheBundleItIsGiven) {
    const struct {
        const char* name;
        const char* entries; // inside <dict>; null: no Info.plist at all
        bool enabled;
        const char* recipient;
    } cases[] = {
        {"switched on with a host",
         "<key>HNXReportDeliveryEnabled</key><true/>"
         "<key>HNXReportServiceHost</key><string>reports.example.test</string>"
         "<key>HNXReportRecipient</key><string>Haulnet support</string>",
         true, "Haulnet support"},
        {"switched off", "<key>HNXReportRecipient</key><string>Haulnet support</string>", false,
         "Haulnet support"},
        {"no information dictionary", nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const Bundle bundle(folder.filePath(QStringLiteral("Haulnet.app")));
        if (c.entries) {
            ASSERT_TRUE(QDir().mkpath(bundle.contentsPath()));
            QFile plist(bundle.infoPlistPath());
            ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
            plist.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<plist version=\"1.0\"><dict>") +
                        c.entries + "</dict></plist>\n");
        }
        const ReportSender sender = ReportSender::configured(bundle);
        EXPECT_EQ(sender.enabled, c.enabled);
        EXPECT_EQ(sender.recipient, QString::fromUtf8(c.recipient));
    }
}

} // namespace
} // namespace hn
