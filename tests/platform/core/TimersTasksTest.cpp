/*
 * Drives named timers and coroutine tasks by stepping the engine in fixed frames of 1/60 s, so due
 * times can be checked to the exact frame. The fixture puts one behaviour on a fresh object before
 * each test and shuts the engine down afterwards. Timer tests count calls of a registered method;
 * task tests read a log that the coroutine appends to after each wait.
 */
#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

using namespace zarvel::platform;

namespace {

struct Timed : Behaviour {
    int ticks = 0;
    std::vector<double> at;
    Timed() {
        RegisterMethod("Tick", [this] {
            ++ticks;
            at.push_back(Time::time);
        });
    }
};

class TimersTasksTest : public ::testing::Test {
protected:
    void TearDown() override { Engine::Shutdown(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(1.0 / 60);
    }
    Timed* timed = GameObject::Create("T")->AddComponent<Timed>();
};

TEST_F(TimersTasksTest, InvokeFiresOnceAtItsTime) {
    timed->Invoke("Tick", 1.0);
    EXPECT_TRUE(timed->IsInvoking("Tick"));
    // 59 frames make about 0.983 s, one frame short of the delay.
    Frames(59);
    EXPECT_EQ(timed->ticks, 0);
    Frames(1);
    EXPECT_EQ(timed->ticks, 1) << "a delay of 1 s is met on the 60th frame";
    Frames(120);
    EXPECT_EQ(timed->ticks, 1);
    EXPECT_FALSE(timed->IsInvoking("Tick"));
}

TEST_F(TimersTasksTest, RepeatingTimersCancelAndFreeze) {
    timed->InvokeRepeating("Tick", 0.5, 0.25);
    Frames(60);
    EXPECT_EQ(timed->ticks, 3);  // 0.5, 0.75, 1.0
    Time::timeScale = 0;
    Frames(60);
    EXPECT_EQ(timed->ticks, 3) << "timers run in game time";
    // Time must run again before the cancel is checked; with the scale still 0 the last 60 frames
    // would add no ticks even if the timer were alive.
    Time::timeScale = 1;
    timed->CancelInvoke("Tick");
    Frames(60);
    EXPECT_EQ(timed->ticks, 3);
    timed->Invoke("Nope", 0);  // unknown names are refused, not crashed on
    EXPECT_FALSE(timed->IsInvoking("Nope"));
}

TEST_F(TimersTasksTest, TimersDieWithTheirOwner) {
    // Static because a local class cannot use the test's automatic variables; reset so that a
    // repeated run starts from zero.
    static int fired = 0;
    fired = 0;
    struct Counting : Behaviour {
        Counting() {
            RegisterMethod("Tick", [] { ++fired; });
        }
    };
    auto* other = GameObject::Create("O")->AddComponent<Counting>();
    other->Invoke("Tick", 0.1);
    timed->Invoke("Tick", 0.1);
    GameObject::Destroy(other->gameObject());
    Frames(30);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(timed->ticks, 1);
}

// The coroutine keeps references across its waits, so log and flag must outlive the task.
Task Steps(std::vector<std::string>& log, bool& flag) {
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("next frame");
    co_await Seconds(0.5);
    log.push_back("half second");
    co_await Until([&] { return flag; });
    log.push_back("flag");
}

TEST_F(TimersTasksTest, TasksResumeOnFramesSecondsAndConditions) {
    std::vector<std::string> log;
    bool flag = false;
    timed->StartTask(Steps(log, flag));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "a task runs to its first wait at once";
    Frames(1);
    EXPECT_EQ(log.size(), 2u);
    // The half second counts from the frame that resumed the task: 29 more frames make about 0.483
    // s, and the 30th completes it.
    Frames(29);
    EXPECT_EQ(log.size(), 2u);
    Frames(1);
    EXPECT_EQ(log.back(), "half second");
    Frames(10);
    EXPECT_EQ(log.size(), 3u);
    flag = true;
    Frames(1);
    EXPECT_EQ(log.back(), "flag");
}

TEST_F(TimersTasksTest, TasksStopWhenTheOwnerIsDeactivated) {
    std::vector<std::string> log;
    bool flag = false;
    timed->StartTask(Steps(log, flag));
    timed->gameObject()->SetActive(false);
    Frames(60);
    EXPECT_EQ(log.size(), 1u);
}

// Both tasks are ready in the same pass; the first stops the second's owner, which must
// then never resume.
Task StopOther(GameObject* other, std::vector<std::string>& log) {
    co_await NextFrame{};
    log.push_back("first");
    other->SetActive(false);
}
Task Second(std::vector<std::string>& log) {
    co_await NextFrame{};
    log.push_back("second");
}

TEST_F(TimersTasksTest, ATaskStoppedByAnotherInTheSamePassNeverResumes) {
    std::vector<std::string> log;
    auto* other = GameObject::Create("Other")->AddComponent<Timed>();
    // Start order matters: the tasks resume in it, so StopOther acts before Second is reached. The
    // other way round the log would hold both entries.
    timed->StartTask(StopOther(other->gameObject(), log));
    other->StartTask(Second(log));
    Frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

}  // namespace
