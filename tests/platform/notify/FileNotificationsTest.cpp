/*
 * Checks that a notification schedule kept in a JSON file survives restarts, replaces and cancels
 * by id, and shows what has come due. A test stands in for a restart by destroying one instance
 * and building another on the same path, so that what carries over is what reached the disk. Time
 * moves when a test changes `now`, and due reminders arrive in `shown` while an instance is being
 * constructed. Scheduling calls answer with an empty string for success and an error text for
 * refusal. The last test goes through the process-wide `Notifications` entry point instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/notify/FileNotifications.h"
#include "platform/notify/Notifications.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace zarvel::platform {
namespace {

constexpr int64_t kDay = 86400;

LocalNotification Reminder(int id, std::string title, int64_t repeat = 0) {
    LocalNotification n;
    n.id = id;
    n.title = std::move(title);
    n.message = "Come back; the chaser is waiting & so are 100% of your coins";
    n.accent = Color{1, 68 / 255.f, 68 / 255.f, 1};
    n.largeIcon = "app_icon";
    n.repeatSeconds = repeat;
    return n;
}

// A schedule file in a fresh folder, a clock the test moves, and a record of what showed.
class FileNotificationsTest : public ::testing::Test {
protected:
    // Both lambdas read the fixture through `this`, so moving `now` affects instances already
    // running, and no instance may outlive the fixture.
    std::unique_ptr<FileNotifications> Start() {
        return std::make_unique<FileNotifications>(
            path, [this] { return now; },
            [this](const LocalNotification& n) { shown.push_back(n); });
    }
    // Declared before `path`, which is initialised from it; members are built in declaration
    // order.
    test::TempDir dir;
    std::string path = dir / FileNotifications::kFileName;
    int64_t now = 1'800'000'000;
    std::vector<LocalNotification> shown;
};

TEST_F(FileNotificationsTest, ScheduleKeepsAcrossStartsAndReplacesById) {
    auto first = Start();
    EXPECT_TRUE(first->Pending().empty());
    ASSERT_EQ(first->ScheduleIn(Reminder(1, "Zarvel"), 4 * kDay), "");
    ASSERT_EQ(first->ScheduleIn(Reminder(7, "Other"), 2 * kDay), "");
    // Destroying the first instance leaves the file as the only carrier of the two reminders.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "the temporary file was renamed";

    auto second = Start();
    auto pending = second->Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].notification.id, 7) << "soonest first";
    EXPECT_EQ(pending[1].notification.id, 1);
    EXPECT_EQ(pending[1].due, now + 4 * kDay);
    const auto& kept = pending[1].notification;
    EXPECT_EQ(kept.message, Reminder(1, "").message);
    EXPECT_EQ(kept.largeIcon, "app_icon");
    EXPECT_NEAR(kept.accent.g, 68 / 255.f, 1e-6);

    // Every start replaces reminder 1, so exactly one stays pending, from the last start.
    now += 3600;
    // Id 7 is now due in two days less an hour, so the replaced reminder 1 still sorts second.
    ASSERT_EQ(second->ScheduleIn(Reminder(1, "Zarvel again", 5 * kDay), 5 * kDay), "");
    second.reset();
    auto third = Start();
    pending = third->Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1].notification.title, "Zarvel again");
    EXPECT_EQ(pending[1].notification.repeatSeconds, 5 * kDay);
    EXPECT_EQ(pending[1].due, now + 5 * kDay);
    EXPECT_TRUE(shown.empty());
}

TEST_F(FileNotificationsTest, CancelByIdSurvivesARestart) {
    auto a = Start();
    a->ScheduleIn(Reminder(1, "one"), 100);
    a->ScheduleIn(Reminder(2, "two"), 200);
    a->Cancel(1);
    a->Cancel(42);  // nothing pending under that id
    a.reset();
    auto b = Start();
    ASSERT_EQ(b->Pending().size(), 1u);
    EXPECT_EQ(b->Pending()[0].notification.id, 2);
    // Past both due times, 100 and 200, so reminder 1 would show here too had its cancellation
    // been lost.
    now += 1000;
    // The new instance is built, and shows what is due, before the assignment destroys the old
    // one.
    b = Start();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "two");
}

TEST_F(FileNotificationsTest, DueRemindersShowOnceAtTheNextStart) {
    auto a = Start();
    a->ScheduleIn(Reminder(1, "every 100 s", 100), 10);
    a->ScheduleIn(Reminder(2, "once"), 10);
    a->ScheduleIn(Reminder(3, "later"), 10 * kDay);
    a.reset();

    now += 250;  // two and a half intervals after the first showing was due
    auto b = Start();
    ASSERT_EQ(shown.size(), 2u);
    // The sum accepts either order, since both reminders were due at the same second.
    EXPECT_EQ(shown[0].id + shown[1].id, 3) << "1 and 2, each once";
    auto pending = b->Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].notification.id, 1);
    // With T as the first start, the beats are T+10, 110, 210 and 310. Now is T+250, so the missed
    // ones collapse into one showing and 310 comes next.
    EXPECT_EQ(pending[0].due, now - 250 + 310) << "the next showing after now, on the beat";
    EXPECT_EQ(pending[1].notification.id, 3);

    b.reset();
    // The returned instance is dropped at once; construction alone is enough to show due
    // reminders.
    Start();
    EXPECT_EQ(shown.size(), 2u) << "nothing shows twice";
}

TEST_F(FileNotificationsTest, ADamagedScheduleStartsEmptyAndIsReplaced) {
    test::LogCapture log;
    // The stream is a temporary, closed at the end of this statement, so the cut-off JSON is on
    // disk before `Start` reads it.
    std::ofstream(path) << "{\"pending\": [ {\"id\": 1, \"due\": ";
    auto a = Start();
    EXPECT_TRUE(a->Pending().empty());
    EXPECT_TRUE(log.Contains("not a notification schedule"));
    a->ScheduleIn(Reminder(1, "fresh"), 60);
    std::ifstream in(path);
    // With exceptions switched off, a parse failure comes back as a discarded value, which the
    // next line tests.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["pending"][0]["title"], "fresh");
}

TEST_F(FileNotificationsTest, BadRequestsAreRefused) {
    auto a = Start();
    EXPECT_NE(a->ScheduleIn(Reminder(-1, "x"), 10), "");
    EXPECT_NE(a->ScheduleIn(Reminder(LocalNotification::kMaxId + 1, "x"), 10), "");
    EXPECT_NE(a->ScheduleIn(Reminder(1, "x", -5), 10), "");
    // February has no 30th day, so the date is refused rather than rolled over into March.
    EXPECT_NE(a->ScheduleAt(Reminder(1, "x"), DateTime{2026, 2, 30, 19, 0, 0}), "");
    EXPECT_TRUE(a->Pending().empty());

    DateTime at{2027, 3, 14, 19, 0, 0};
    ASSERT_EQ(a->ScheduleAt(Reminder(1, "x"), at), "");
    EXPECT_EQ(Notifications::ToLocal(a->Pending()[0].due), at);
    EXPECT_EQ(a->ToJson()["pending"][0]["due"], "2027-03-14 19:00:00");
    EXPECT_EQ(a->ToJson()["backend"], "file");
}

TEST(NotificationsOpenTest, HeadlessRunsKeepTheFileAndLogDueReminders) {
    test::TempDir dir;
    test::LogCapture log;
    Log::Get().set_level(spdlog::level::debug);
    {
        // This clock stands at 1000, which makes the reminder due at 1005, far behind the real
        // time `Open` works with. The block ends before `Open` reads the same file.
        FileNotifications early(
            dir / FileNotifications::kFileName, [] { return 1000; }, nullptr);
        early.ScheduleIn(Reminder(1, "Zarvel"), 5);
    }
    Notifications::Open(dir.path(), Notifications::Backend::Auto, false);
    EXPECT_STREQ(Notifications::Get().backendName(), "file");
    EXPECT_TRUE(log.Contains("reminder 1: Zarvel: Come back")) << "due long ago, shown at start";
    EXPECT_TRUE(Notifications::Get().Pending().empty());
    // `Open` set up a process-wide instance; closing it here keeps it from outliving the folder
    // its file is in.
    Notifications::Close();

    Notifications::Backend b;
    EXPECT_TRUE(Notifications::ParseBackend("systemd", &b));
    EXPECT_EQ(b, Notifications::Backend::Systemd);
    EXPECT_FALSE(Notifications::ParseBackend("dbus", &b));
}

}  // namespace
}  // namespace zarvel::platform
