/*
 * Checks that a text document stays equal to a bounded console buffer when it is fed nothing but
 * the edits the buffer reports, and that the page around it scrolls and labels itself from the
 * model's state. In the document tests every change goes to ConsoleBuffer first, and the edit it
 * returns is handed to ConsoleDocument, which alters the attached QTextDocument. The page tests
 * drive a scripted model instead and watch the signals and properties of ConsolePageModel.
 */
#include "ui/viewmodels/ConsoleDocument.h"

#include "engine/l10n/L.h"
#include "engine/launch/ConsoleBuffer.h"
#include "platform/core/MemoryUserDefaults.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ConsolePageModel.h"
#include "ui/viewmodels/ContentViewModel.h"

#include <QSignalSpy>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace hn {
namespace {

// The running number makes every line different, so a cut at the wrong place shows up as a text
// mismatch.
QString lines(int from, int count) {
    QString text;
    for (int i = from; i < from + count; ++i)
        text += QStringLiteral("** INFO **  line %1 of the launch output\n").arg(i);
    return text;
}

// One change of the model's console: text appended, or the whole text set.
struct Step {
    bool sets;
    QString text;
};
Step append(const QString& text) {
    return {false, text};
}
Step set(const QString& text) {
    return {true, text};
}

// Each step changes the model's bounded console, whose edit the document
// follows; the document must match the console after every step, and only the
// listed steps may reset it as a whole.
TEST(ConsoleDocumentTest, MirrorsAppendsAndCutsByEdits) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int resets;
    };
    const QString big = lines(0, 4500); // just under the bound
    // Ten characters times 19,990 make 199,900, and 20 more lines make 200,100. As all lines are
    // equal, comparing old and new text can't tell how much was cut from the front.
    const QString repetitive = QString(QStringLiteral("same line\n")).repeated(19990);
    const Case cases[] = {
        {"appends",
         {append(QStringLiteral("a\n")), append(QStringLiteral("b")),
          append(QStringLiteral("c\n"))},
         0},
        {"cut by the bound", {append(big), append(lines(4500, 200))}, 0},
        {"cut of repetitive output",
         {append(repetitive), append(QString(QStringLiteral("same line\n")).repeated(20))},
         0},
        {"clear",
         {append(QStringLiteral("text\n")), set(QString()), append(QStringLiteral("new\n"))},
         1},
        {"replaced by something else",
         {append(QStringLiteral("abc")), set(QStringLiteral("xyz"))},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleBuffer model;
        QTextDocument document;
        ConsoleDocument console;
        console.attach(&document);
        for (const Step& step : c.steps) {
            console.apply(step.sets ? model.setText(step.text) : model.append(step.text));
            // A mismatch ends the test here, because later edits would be applied to a document
            // that is already wrong.
            ASSERT_EQ(document.toPlainText(), model.text());
        }
        EXPECT_EQ(console.resets(), c.resets);
    }
}

// The first edit arrives while no document is attached, so its text can reach the document only
// through the callback that reads the whole buffer. The second edit then extends that text instead
// of repeating it.
TEST(ConsoleDocumentTest, AttachingShowsTheTextSoFar) {
    ConsoleBuffer model;
    ConsoleDocument console([&] { return model.text(); });
    console.apply(model.append(QStringLiteral("before\n")));
    QTextDocument document;
    console.attach(&document);
    console.apply(model.append(QStringLiteral("after\n")));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("before\nafter\n"));
}

class ConsolePageModelTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    ScriptedShellModel model;
    MemoryUserDefaults defaults;
    NotificationCenter center;
    // Takes references to the members above and is itself passed to the page below, so the order
    // of declaration matters.
    ContentViewModel window{
        model, defaults, [] { return MicrophoneStatus::authorized; }, {}, center};
    ConsolePageModel page{model, window};
};

TEST_F(ConsolePageModelTest, FollowRuleScrollsOnTextChangesOnlyWhileFollowing) {
    QSignalSpy scrolls(&page, &ConsolePageModel::scrollToEndRequested);
    model.setLogText(QStringLiteral("one\n"));
    EXPECT_EQ(scrolls.count(), 1);

    window.setFollowLog(false);
    model.setLogText(QStringLiteral("one\ntwo\n"));
    model.setLogText(QString());
    EXPECT_EQ(scrolls.count(), 1) << "switching off or new text while off must not move the view";

    window.setFollowLog(true);
    EXPECT_EQ(scrolls.count(), 2) << "switching following on jumps to the end";
    // The log is already empty at this point, so the scroll follows from the model being set, not
    // from a difference in the text.
    model.setLogText(QString());
    EXPECT_EQ(scrolls.count(), 3) << "clearing while following scrolls too";
}

TEST_F(ConsolePageModelTest, LabelStopButtonAndPlaceholderFollowTheModel) {
    ScriptedShellModel::State state;
    state.logText = QStringLiteral("x");
    model.apply(state);
    EXPECT_FALSE(page.running());
    EXPECT_FALSE(page.empty());
    EXPECT_EQ(page.sessionLabel(), L(QStringLiteral("Indítási napló")));

    // Running with an empty log shows that the placeholder depends on the text alone and the label
    // on the running state.
    state.running = true;
    state.logText.clear();
    model.apply(state);
    EXPECT_TRUE(page.running());
    EXPECT_TRUE(page.empty());
    EXPECT_EQ(page.sessionLabel(), L(QStringLiteral("Aktív munkamenet")));
}

} // namespace
} // namespace hn
