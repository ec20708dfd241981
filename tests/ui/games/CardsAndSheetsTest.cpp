/*
 * Checks the models behind the help card, the version prompt and the microphone sheet: what each
 * shows for a given state and where each button leads. Tests set a state on the scripted games
 * model or the fake microphone, read the view model's properties, press a button and inspect the
 * calls recorded by the fakes. Some build a model of their own with local fakes, so that every
 * table row starts fresh. The last test runs the sheet inside the window, where its answer decides
 * whether a waiting launch goes on.
 */
#include "GamesFixture.h"
#include "engine/l10n/L.h"

namespace hn {
namespace {

using test::GamesFixture;
using Auth = MicrophoneAuthorization;

class AssistanceCardTest : public GamesFixture {
protected:
    AssistanceCardModel& card() { return *views().assistance(); }
    // Copies the current state and changes the issue alone, so whatever else a test has set stays
    // as it was. Passing no value removes the issue.
    void show(std::optional<LaunchIssue> issue) {
        ScriptedGamesModel::State next = games.state;
        next.issue = issue;
        games.apply(next);
    }
    // Keeps the order of the buttons, so comparisons also cover the order in which they are
    // offered.
    QStringList ids() {
        QStringList list;
        for (const QVariant& button : card().buttons())
            list << button.toMap().value(QStringLiteral("id")).toString();
        return list;
    }
};

TEST_F(AssistanceCardTest, MicrophoneIssueAloneOffersThePrivacyPane) {
    // The two buttons expected for every issue; the microphone issue puts the privacy button in
    // front of them.
    const QStringList three{QStringLiteral("settings"), QStringLiteral("diagnostics")};
    // Runs over all the issues, so a newly added one is covered without a change here and needs
    // its own title and detail keys, built as "help.", the raw value and the ending.
    for (LaunchIssue issue : LaunchIssues::allCases()) {
        SCOPED_TRACE(LaunchIssues::rawValue(issue).toStdString());
        show(issue);
        const QStringList expected = issue == LaunchIssue::microphone
                                         ? QStringList{QStringLiteral("privacy")} + three
                                         : three;
        EXPECT_EQ(ids(), expected);
        EXPECT_EQ(card().title(), L(QStringLiteral("help.") + LaunchIssues::rawValue(issue) +
                                    QStringLiteral(".title")));
        EXPECT_EQ(card().detail(), L(QStringLiteral("help.") + LaunchIssues::rawValue(issue) +
                                     QStringLiteral(".detail")));
    }
    // A button the issue does not offer does nothing.
    show(LaunchIssue::steam);
    card().press(QStringLiteral("privacy"));
    EXPECT_TRUE(workspace.opened.isEmpty());
}

TEST_F(AssistanceCardTest, PrivacyPaneOpensThroughTheWorkspaceOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::optional<QUrl> pane;
        bool workspaceOpens;
        int opened;
        const char* note; // empty: nothing to say
    };
    // The count of opened addresses is 1 even when the workspace refuses, because the attempt is
    // recorded. With no pane nothing is attempted, and a different note says so.
    const Case cases[] = {
        {"pane opens", MicrophonePrivacyPane::macUrl(), true, 1, ""},
        {"workspace refuses", MicrophonePrivacyPane::macUrl(), false, 1,
         "privacy.microphone.failed"},
        {"no pane on this system", std::nullopt, true, 0, "privacy.microphone.none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGamesModel details;
        details.state.issue = LaunchIssue::microphone;
        FakeWorkspace desk;
        desk.succeeds = c.workspaceOpens;
        // Built directly instead of taken from the fixture, as each row needs its own pane and its
        // own workspace result.
        AssistanceCardModel model(shell, details, MicrophonePrivacyPane(desk, c.pane), {});
        model.press(QStringLiteral("privacy"));
        EXPECT_EQ(desk.opened.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(desk.opened.constFirst(), MicrophonePrivacyPane::macUrl());
        }
        EXPECT_EQ(model.note(), *c.note ? L(QString::fromUtf8(c.note)) : QString());
        EXPECT_TRUE(model.visible()) << "the card stays";
        // The note belongs to its issue.
        details.state.issue = LaunchIssue::network;
        emit details.changed();
        EXPECT_TRUE(model.note().isEmpty());
    }
}

TEST_F(AssistanceCardTest, DismissClearsTheIssue) {
    show(LaunchIssue::network);
    card().dismiss();
    // The card asks the shell to clear the issue; this checks that request and not the card's
    // state afterwards.
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("clearIssue")});
}

class CompatibilityPromptTest : public GamesFixture {
protected:
    CompatibilityPromptModel& prompt() { return *views().prompt(); }
    // Changes the parked result alone in a copy of the current state; no value means that nothing
    // is parked.
    void park(std::optional<CompatibilityResult> result) {
        ScriptedGamesModel::State next = games.state;
        next.pendingCompatibility = result;
        games.apply(next);
    }
};

TEST_F(CompatibilityPromptTest, HelpTextFollowsTheParkedState) {
    using State = CompatibilityResult::State;
    // The two versions must reach the badge text in this order, 1.54 before 1.53.
    park(CompatibilityResult{State::mismatch, QStringLiteral("1.54"), QStringLiteral("1.53")});
    EXPECT_TRUE(prompt().hasResult());
    EXPECT_EQ(prompt().help(), L(QStringLiteral("compat.mismatch.help")));
    EXPECT_EQ(prompt().badge().value(QStringLiteral("versions")),
              L(QStringLiteral("compat.versions"), QStringLiteral("1.54"), QStringLiteral("1.53")));
    // An unknown result carries no versions, yet it still counts as a result and has a help text
    // of its own.
    park(CompatibilityResult{State::unknown, std::nullopt, std::nullopt});
    EXPECT_EQ(prompt().help(), L(QStringLiteral("compat.unknown.help")));
    park(std::nullopt);
    EXPECT_FALSE(prompt().hasResult());
    EXPECT_TRUE(prompt().badge().isEmpty());
}

TEST_F(CompatibilityPromptTest, ButtonsCancelOpenSteamAfterCancellingOrConfirm) {
    prompt().cancel();
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("cancelCompatibilityLaunch(true)")});
    shell.calls.clear();
    // The parked launch is given up before Steam starts, so it never resumes.
    prompt().openSteam();
    EXPECT_EQ(shell.calls, (QStringList{QStringLiteral("cancelCompatibilityLaunch(true)"),
                                        QStringLiteral("openSteam")}));
    shell.calls.clear();
    prompt().launchAnyway();
    EXPECT_TRUE(shell.calls.isEmpty());
    // Confirming goes to the games model, while cancelling goes to the shell. This list was not
    // cleared before, so it also shows that the two earlier buttons sent nothing here.
    EXPECT_EQ(games.calls, QStringList{QStringLiteral("confirmCompatibilityLaunch")});
}

class MicrophoneOnboardingTest : public GamesFixture {
protected:
    MicrophoneOnboardingModel& sheet() { return *views().onboarding(); }
};

TEST_F(MicrophoneOnboardingTest, EachStatusHasItsForm) {
    struct Case {
        Auth status;
        const char* symbol;
        const char* caption;
        const char* title;
        const char* primary;
        bool later;
        bool note;
    };
    // Restricted and denied share the symbol, caption and title of the first request but lead to
    // the system settings and add a note. The authorized form has nothing to put off, so it drops
    // the second button.
    const Case cases[] = {
        {Auth::notDetermined, "mic.fill", "ELSŐ INDÍTÁS", "Egy engedély, és indulhatunk.",
         "Mikrofon engedélyezése", true, false},
        {Auth::restricted, "mic.fill", "ELSŐ INDÍTÁS", "Egy engedély, és indulhatunk.",
         "Rendszerbeállítások", true, true},
        {Auth::denied, "mic.fill", "ELSŐ INDÍTÁS", "Egy engedély, és indulhatunk.",
         "Rendszerbeállítások", true, true},
        {Auth::authorized, "checkmark", "MIKROFON", "A mikrofon készen áll.", "Kész", false, false},
    };
    QStringList notes;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        microphone.setStatus(c.status);
        // The sheet keeps the status it last read, so it has to be reset to pick up the one just
        // set.
        sheet().reset();
        EXPECT_EQ(sheet().status(), int(c.status));
        EXPECT_EQ(sheet().symbol(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(sheet().caption(), L(QString::fromUtf8(c.caption)));
        EXPECT_EQ(sheet().title(), L(QString::fromUtf8(c.title)));
        EXPECT_EQ(sheet().primaryText(), L(QString::fromUtf8(c.primary)));
        EXPECT_EQ(sheet().showsLater(), c.later);
        EXPECT_EQ(!sheet().note().isEmpty(), c.note);
        if (c.note)
            notes << sheet().note();
    }
    // Restricted and denied explain different things.
    ASSERT_EQ(notes.size(), 2);
    EXPECT_NE(notes[0], notes[1]);
}

TEST_F(MicrophoneOnboardingTest, PrimaryActionPerStatus) {
    struct Case {
        Auth status;
        int finished;
        int requests;
        int paneOpens;
    };
    // Each status leads to one effect and leaves the other two counts at zero: finish, open the
    // pane, or ask the system.
    const Case cases[] = {
        {Auth::authorized, 1, 0, 0},
        {Auth::denied, 0, 0, 1},
        {Auth::restricted, 0, 0, 1},
        {Auth::notDetermined, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        FakeMicrophoneAccess access(c.status);
        FakeWorkspace desk;
        MicrophoneOnboardingModel model(
            access, MicrophonePrivacyPane(desk, MicrophonePrivacyPane::macUrl()));
        int finished = 0;
        QObject::connect(&model, &MicrophoneOnboardingModel::finished, [&] { ++finished; });
        model.primary();
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(access.requestCount(), c.requests);
        EXPECT_EQ(desk.opened.size(), c.paneOpens);
        EXPECT_EQ(model.status(), int(c.status)) << "opening the pane changes nothing else";
    }
}

TEST_F(MicrophoneOnboardingTest, OutstandingRequestHoldsTheButtonsAndItsAnswerDecides) {
    struct Case {
        const char* name;
        bool granted;
        std::optional<Auth> statusAfter;
        int finished;
        Auth form;
    };
    // The status read after the answer decides, not the answer itself. In the third row a refusal
    // ends as restricted, and in the last a grant finishes nothing while the status is still
    // undetermined. Where no status is given, the fake is expected to follow the answer.
    const Case cases[] = {
        {"granted", true, std::nullopt, 1, Auth::authorized},
        {"refused", false, std::nullopt, 0, Auth::denied},
        {"restricted by the system", false, Auth::restricted, 0, Auth::restricted},
        // A grant the platform does not report yet finishes nothing and asks
        // nothing again by itself.
        {"granted but still undetermined", true, Auth::notDetermined, 0, Auth::notDetermined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMicrophoneAccess access(Auth::notDetermined);
        MicrophoneOnboardingModel model(access, MicrophonePrivacyPane(workspace, std::nullopt));
        int finished = 0, later = 0;
        QObject::connect(&model, &MicrophoneOnboardingModel::finished, [&] { ++finished; });
        QObject::connect(&model, &MicrophoneOnboardingModel::later, [&] { ++later; });
        model.primary();
        ASSERT_TRUE(model.requesting());
        EXPECT_FALSE(model.buttonsEnabled());
        // Both buttons are pressed again while the request is open. The methods themselves must
        // ignore this, since a disabled button in the view doesn't protect a direct call.
        model.primary();
        model.postpone();
        EXPECT_EQ(access.requestCount(), 1);
        EXPECT_EQ(later, 0);

        access.answer(c.granted, c.statusAfter);
        EXPECT_FALSE(model.requesting());
        EXPECT_TRUE(model.buttonsEnabled());
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(model.authorization(), c.form);
        // Still one: handling the answer must not start a second request, even when the status
        // stays undetermined.
        EXPECT_EQ(access.requestCount(), 1);
    }
}

TEST_F(MicrophoneOnboardingTest, StatusIsReadAgainWhenTheApplicationComesBack) {
    microphone.setStatus(Auth::denied);
    sheet().reset();
    int finished = 0;
    QObject::connect(&sheet(), &MicrophoneOnboardingModel::finished, [&] { ++finished; });
    microphone.setStatus(Auth::authorized);
    EXPECT_EQ(sheet().authorization(), Auth::denied) << "no re-read without a reason";
    // Stands for the user returning from the system settings, where the permission may have been
    // changed. Emitting the signal by hand spares the test a real change of focus.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(sheet().authorization(), Auth::authorized);
    EXPECT_EQ(sheet().primaryText(), L(QStringLiteral("Kész")));
    EXPECT_EQ(finished, 0) << "the user presses the button";
}

// The request outlives the model that made it, so the answer must not reach the destroyed object.
// Getting past the answer without a crash is the whole check.
TEST_F(MicrophoneOnboardingTest, AnswerAfterTheSheetIsGoneIsDropped) {
    FakeMicrophoneAccess access(Auth::notDetermined);
    auto model = std::make_unique<MicrophoneOnboardingModel>(
        access, MicrophonePrivacyPane(workspace, std::nullopt));
    model->primary();
    model.reset();
    access.answer(true);
    SUCCEED();
}

// The sheet inside the window's gate: a granted request launches the waiting
// launch exactly once; "not now" never launches.
TEST_F(MicrophoneOnboardingTest, AnswersReachTheWindowGate) {
    makeReady();
    microphone.setStatus(Auth::notDetermined);
    window().requestLaunch();
    // The launch is held back here: the sheet is shown first because the microphone status is
    // undetermined.
    ASSERT_TRUE(window().showMicrophoneIntro());
    EXPECT_EQ(sheet().primaryText(), L(QStringLiteral("Mikrofon engedélyezése")));
    sheet().primary();
    microphone.answer(true);
    EXPECT_FALSE(window().showMicrophoneIntro());
    // Counts this one entry, so other calls recorded on the way to the launch don't matter.
    EXPECT_EQ(shell.calls.count(QStringLiteral("launchHaulnet")), 1);

    shell.calls.clear();
    microphone.setStatus(Auth::denied);
    window().requestLaunch();
    ASSERT_TRUE(window().showMicrophoneIntro());
    // Opened again, the sheet shows the status of now.
    EXPECT_EQ(sheet().primaryText(), L(QStringLiteral("Rendszerbeállítások")));
    sheet().postpone();
    EXPECT_FALSE(window().showMicrophoneIntro());
    // The waiting launch has to be forgotten too, or a permission granted later could start it
    // without a new request.
    EXPECT_FALSE(window().launchAfterPermission());
    EXPECT_TRUE(shell.calls.isEmpty());
}

} // namespace
} // namespace hn
