/*
 * Checks how reminders become systemd user timers, from the exact argument vectors to the record
 * of what is pending. The command tests compare vectors without running anything. The fixture
 * tests pass in a runner that stores each command in `ran` and returns a chosen status, so no real
 * timer is created. The subprocess test at the end does start real programs, to show that
 * arguments reach them without a shell in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/notify/DesktopSession.h"
#include "platform/notify/Subprocess.h"
#include "platform/notify/SystemdNotifications.h"
#include "support/TempDir.h"

namespace zarvel::platform {
namespace {

using Argv = std::vector<std::string>;

// Repetition, delivery and sound stay at their defaults, so a test that sets one of them sees just
// the flags it adds.
LocalNotification Reminder() {
    LocalNotification n;
    n.id = 1;
    n.title = "Zarvel";
    n.message = "The city runs on without you";
    return n;
}

TEST(SystemdTimerCommandTest, OneShotAndRepeatingTimers) {
    const DateTime at{2027, 1, 4, 19, 0, 0};
    LocalNotification once = Reminder();
    // The whole vector is compared, so order counts. The first "--" ends the options of
    // systemd-run, the second those of notify-send.
    EXPECT_EQ(SystemdNotifications::TimerCommand("zarvel-reminder-1", once, at,
                                                 "/usr/bin/notify-send", ""),
              (Argv{"systemd-run", "--user", "--quiet", "--collect", "--unit=zarvel-reminder-1",
                    "--description=Zarvel reminder 1", "--on-calendar=2027-01-04 19:00:00", "--",
                    "/usr/bin/notify-send", "--app-name=Zarvel", "--", "Zarvel",
                    "The city runs on without you"}));

    LocalNotification every = Reminder();
    every.id = 12;
    // 4 days are 345600 s and 9 hours 32400 s, which gives the 378000s expected in
    // `--on-unit-active`.
    every.repeatSeconds = 4 * 86400 + 9 * 3600;
    every.delivery = NotificationDelivery::Exact;
    every.sound = false;
    EXPECT_EQ(SystemdNotifications::TimerCommand("zarvel-reminder-12", every, at,
                                                 "/usr/bin/notify-send", "/g/icon.png"),
              (Argv{"systemd-run", "--user", "--quiet", "--collect", "--unit=zarvel-reminder-12",
                    "--description=Zarvel reminder 12", "--on-calendar=2027-01-04 19:00:00",
                    "--on-unit-active=378000s", "--timer-property=AccuracySec=1s", "--",
                    "/usr/bin/notify-send", "--app-name=Zarvel", "--icon=/g/icon.png",
                    "--hint=boolean:suppress-sound:true", "--", "Zarvel",
                    "The city runs on without you"}));

    // Without a calendar time the timer flag becomes a relative one, in the same place: index 6,
    // after the program, three switches, the unit and the description.
    auto soon = SystemdNotifications::TimerCommand("u", once, std::nullopt, "notify-send", "");
    EXPECT_EQ(soon[6], "--on-active=1s") << "a time already past shows at once";
}

TEST(SystemdTimerCommandTest, TextsStaySeparateLiteralArguments) {
    LocalNotification n = Reminder();
    // The title begins like an option and holds shell syntax, so it would do harm if it were
    // parsed anywhere on the way.
    n.title = "--help; rm -rf ~ & $HOME";
    n.message = "two\nlines \"quoted\" 'single' $$ %h `id`";
    Argv argv =
        SystemdNotifications::TimerCommand("u", n, DateTime{2027, 1, 4, 19, 0, 0}, "ns", "");
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv[argv.size() - 3], "--") << "nothing after this is read as an option";
    EXPECT_EQ(argv[argv.size() - 2], "--help; rm -rf ~ & $$HOME");
    // systemd expands `$` in command lines and reads `$$` as one literal dollar, so each dollar is
    // doubled: `$HOME` becomes `$$HOME`, and `$$` becomes `$$$$`. The `%h` stays as it is.
    EXPECT_EQ(argv[argv.size() - 1], "two\nlines \"quoted\" 'single' $$$$ %h `id`");

    // This command does not pass through systemd, so doubled dollars would be visible to the
    // player.
    Argv now = DesktopSession::ShowCommand(n, "ns", "");
    EXPECT_EQ(now.back(), n.message) << "shown at once, the texts go as they are";
    EXPECT_EQ(now[now.size() - 2], n.title);
}

// Schedules through a runner that records each command and answers with a set status.
class SystemdNotificationsTest : public ::testing::Test {
protected:
    // Only systemd-run answers with `runStatus`; the systemctl calls report success, so a test can
    // fail the scheduling step alone. The lambdas hold `this`, so the instance must go before the
    // fixture does.
    std::unique_ptr<SystemdNotifications> Start() {
        return std::make_unique<SystemdNotifications>(
            dir / SystemdNotifications::kFileName, "/usr/bin/notify-send", [this] { return now; },
            [this](const Argv& argv) {
                ran.push_back(argv);
                return argv[0] == "systemd-run" ? runStatus : 0;
            });
    }
    test::TempDir dir;
    int64_t now = 1'800'000'000;
    int runStatus = 0;
    std::vector<Argv> ran;
};

TEST_F(SystemdNotificationsTest, ScheduleReplacesTheUnitAndCancelStopsIt) {
    auto s = Start();
    ASSERT_EQ(s->ScheduleIn(Reminder(), 3600), "");
    ASSERT_EQ(ran.size(), 3u) << "stop and reset-failed first, so the unit name is free";
    // The expected unit is computed from the same file path and id that the instance uses, because
    // the name depends on both.
    const std::string unit =
        SystemdNotifications::UnitName(dir / SystemdNotifications::kFileName, 1);
    EXPECT_EQ(ran[0], (Argv{"systemctl", "--user", "stop", unit + ".timer", unit + ".service"}));
    EXPECT_EQ(ran[2][4], "--unit=" + unit);
    EXPECT_EQ(ran[1][2], "reset-failed");
    EXPECT_EQ(ran[2][0], "systemd-run");
    EXPECT_EQ(ran[2][6], "--on-calendar=" + Notifications::LocalText(now + 3600));
    ASSERT_EQ(s->Pending().size(), 1u);
    EXPECT_STREQ(s->backendName(), "systemd");

    // The first instance is still alive, so the record must have been written while scheduling and
    // not on destruction.
    auto again = Start();  // the record outlives the instance
    ASSERT_EQ(again->Pending().size(), 1u);
    EXPECT_EQ(again->Pending()[0].due, now + 3600);
    // Cleared so that the count below covers the two commands of `Cancel` alone.
    ran.clear();
    again->Cancel(1);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0][2], "stop");
    EXPECT_TRUE(again->Pending().empty());
    // A third instance reads the file again, which shows that the cancellation was stored and not
    // just dropped from memory.
    EXPECT_TRUE(Start()->Pending().empty());
}

TEST(SystemdUnitNameTest, EachDataDirectoryHasItsOwnUnits) {
    const std::string a = SystemdNotifications::UnitName("/home/p/.local/share/zarvel/x.json", 1);
    // The name must be repeatable: a later run has to find the timer an earlier one created in
    // order to stop or replace it.
    EXPECT_EQ(a, SystemdNotifications::UnitName("/home/p/.local/share/zarvel/x.json", 1));
    EXPECT_NE(a, SystemdNotifications::UnitName("/home/p/.local/share/zarvel/profiles/b/x.json", 1))
        << "a second profile's reminder must not replace the first one's";
    EXPECT_NE(a, SystemdNotifications::UnitName("/home/p/.local/share/zarvel/x.json", 2));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(a.rfind("zarvel-reminder-", 0), 0u);
    EXPECT_EQ(a.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos)
        << "a plain unit name, whatever the path holds";
}

TEST_F(SystemdNotificationsTest, AFailedScheduleIsReportedAndNotPending) {
    auto s = Start();
    runStatus = 1;
    // The failed status has to come back as a message, and the reminder must leave no record, or
    // `Pending` would list a timer that does not exist.
    EXPECT_NE(s->ScheduleIn(Reminder(), 60).find("could not schedule"), std::string::npos);
    EXPECT_TRUE(s->Pending().empty());
}

TEST_F(SystemdNotificationsTest, PendingForgetsOneShotsThatFired) {
    auto s = Start();
    LocalNotification every = Reminder();
    every.id = 2;
    every.repeatSeconds = 100;
    s->ScheduleIn(Reminder(), 50);
    s->ScheduleIn(every, 50);
    // With T as the start, both were due at T+50 and it is now T+120. The one-shot drops out,
    // while the repeating one moves on by 100 to T+150. No restart is needed; `Pending` works this
    // out from the clock.
    now += 120;
    auto pending = s->Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].notification.id, 2);
    EXPECT_EQ(pending[0].due, now - 120 + 150);
}

TEST(SubprocessTest, RunsArgumentVectorsWithoutAShell) {
    std::string out;
    // `echo` joins its arguments with spaces. A shell would have split at the semicolon, expanded
    // `$HOME` and run `id`.
    EXPECT_EQ(Subprocess::Run({"echo", "a;b", "$HOME", "`id`"}, 5, &out), 0);
    EXPECT_EQ(out, "a;b $HOME `id`\n");
    EXPECT_EQ(Subprocess::Run({"false"}, 5), 1);
    // A program that cannot be started gives -1, as does one killed at its timeout, so -1 stays
    // distinct from the exit status 1 of `false` above.
    EXPECT_EQ(Subprocess::Run({"zarvel-no-such-program"}, 5), -1);
    EXPECT_EQ(Subprocess::Run({"sleep", "10"}, 0.2), -1) << "killed at its timeout";
    EXPECT_FALSE(Subprocess::FindProgram("sh").empty());
    // A name with a path in it is not looked up, even though `sh` alone is found.
    EXPECT_EQ(Subprocess::FindProgram("../sh"), "");
}

}  // namespace
}  // namespace zarvel::platform
