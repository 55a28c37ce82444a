#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "support/LogCapture.h"

using namespace zarvel::platform;

namespace {

int frame = 0;  // the frame being played, from 1
std::vector<std::string> fired;

// Typed timers on A, B and C; the same names registered for the named timers fire as
// "nA" and so on, so a case can mix both kinds.
struct Clock : Behaviour {
    Clock() {
        for (const char* n : {"A", "B"}) RegisterMethod(n, [n] { Note(std::string("n") + n); });
    }
    void A() { Note("A"); }
    void B() { Note("B"); }
    // Sets a timer from inside a timer: a zero delay fires in the same pass.
    void C() {
        Note("C");
        Invoke(&Clock::A, 0);
    }
    static void Note(const std::string& what) {
        fired.push_back(what + "@" + std::to_string(frame));
    }
};

struct Other : Behaviour {};

class TypedTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = 0;
        fired.clear();
    }
    void TearDown() override { Engine::Shutdown(); }
    Clock* clock = GameObject::Create("Clock")->AddComponent<Clock>();
};

enum class Op { Invoke, Repeat, Cancel, CancelAll, Named, CancelNamed };

struct Action {
    int beforeFrame;  // applied before this frame is played (1: before the first)
    Op op;
    char method;  // 'A', 'B' or 'C'
    double delay = 0, period = 0;
};

struct Case {
    const char* what;
    std::vector<Action> actions;
    int frames;
    std::vector<std::string> fires;
    std::string invokingAtEnd;  // the typed methods still pending after the last frame
};

void Apply(Clock* clock, const Action& a) {
    auto typed = [&](auto fn) {
        switch (a.method) {
            case 'A':
                fn(&Clock::A);
                break;
            case 'B':
                fn(&Clock::B);
                break;
            default:
                fn(&Clock::C);
                break;
        }
    };
    const std::string name(1, a.method);
    switch (a.op) {
        case Op::Invoke:
            typed([&](auto m) { clock->Invoke(m, a.delay); });
            break;
        case Op::Repeat:
            typed([&](auto m) { clock->InvokeRepeating(m, a.delay, a.period); });
            break;
        case Op::Cancel:
            typed([&](auto m) { clock->CancelInvoke(m); });
            break;
        case Op::CancelAll:
            clock->CancelInvoke();
            break;
        case Op::Named:
            clock->Invoke(name, a.delay);
            break;
        case Op::CancelNamed:
            clock->CancelInvoke(name);
            break;
    }
}

TEST_F(TypedTimersTest, OrderCancelAndRepeatFollowTheNamedTimers) {
    // 60 frames of 1/60 s: a delay of 0.5 s is met on frame 30, 0.25 s on frame 15.
    const Case cases[] = {
        {"a delay is met on its frame", {{1, Op::Invoke, 'A', 1.0}}, 70, {"A@60"}, ""},
        {"pending until it fires", {{1, Op::Invoke, 'A', 1.0}}, 59, {}, "A"},
        {"one due time: the order they were set in",
         {{1, Op::Invoke, 'B', 0.5}, {1, Op::Invoke, 'A', 0.5}},
         40,
         {"B@30", "A@30"},
         ""},
        {"the earlier due time first, whatever the order set",
         {{1, Op::Invoke, 'A', 0.5}, {1, Op::Invoke, 'B', 0.25}},
         40,
         {"B@15", "A@30"},
         ""},
        {"typed and named share one order",
         {{1, Op::Named, 'B', 0.5}, {1, Op::Invoke, 'A', 0.5}, {1, Op::Named, 'A', 0.5}},
         40,
         {"nB@30", "A@30", "nA@30"},
         ""},
        {"a method set twice fires twice",
         {{1, Op::Invoke, 'A', 0.5}, {1, Op::Invoke, 'A', 0.25}},
         40,
         {"A@15", "A@30"},
         ""},
        {"a repeat fires on its period",
         {{1, Op::Repeat, 'A', 0.5, 0.25}},
         60,
         {"A@30", "A@45", "A@60"},
         "A"},
        {"a period shorter than a frame fires once a frame",
         {{1, Op::Repeat, 'A', 0, 0.001}},
         3,
         {"A@1", "A@2", "A@3"},
         "A"},
        {"a negative period counts as none", {{1, Op::Repeat, 'B', 0, -1}}, 2, {"B@1", "B@2"}, "B"},
        {"cancel takes that method only",
         {{1, Op::Invoke, 'A', 0.5}, {1, Op::Invoke, 'B', 0.5}, {10, Op::Cancel, 'A'}},
         40,
         {"B@30"},
         ""},
        {"cancel takes every timer of the method",
         {{1, Op::Invoke, 'A', 0.5}, {1, Op::Repeat, 'A', 0.2, 0.2}, {2, Op::Cancel, 'A'}},
         40,
         {},
         ""},
        {"cancel stops a repeat between two firings",
         {{1, Op::Repeat, 'A', 0.25, 0.25}, {20, Op::Cancel, 'A'}},
         60,
         {"A@15"},
         ""},
        {"a typed cancel spares the named timer of the same name",
         {{1, Op::Named, 'A', 0.5}, {1, Op::Invoke, 'A', 0.5}, {2, Op::Cancel, 'A'}},
         40,
         {"nA@30"},
         ""},
        {"a named cancel spares the typed timer",
         {{1, Op::Named, 'A', 0.5}, {1, Op::Invoke, 'A', 0.5}, {2, Op::CancelNamed, 'A'}},
         40,
         {"A@30"},
         ""},
        {"cancel all takes both kinds",
         {{1, Op::Named, 'A', 0.5}, {1, Op::Repeat, 'B', 0.1, 0.1}, {2, Op::CancelAll, 'A'}},
         40,
         {},
         ""},
        {"a zero delay set while firing fires in the same pass",
         {{1, Op::Invoke, 'C', 0.5}},
         40,
         {"C@30", "A@30"},
         ""},
        {"set again after firing",
         {{1, Op::Invoke, 'A', 0.25}, {20, Op::Invoke, 'A', 0.25}},
         40,
         {"A@15", "A@34"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (frame = 1; frame <= c.frames; ++frame) {
            for (const Action& a : c.actions)
                if (a.beforeFrame == frame) Apply(clock, a);
            Engine::Get().Frame(1.0 / 60);
        }
        EXPECT_EQ(fired, c.fires);
        std::string pending;
        for (char m : std::string("ABC"))
            if ((m == 'A' && clock->IsInvoking(&Clock::A)) ||
                (m == 'B' && clock->IsInvoking(&Clock::B)) ||
                (m == 'C' && clock->IsInvoking(&Clock::C)))
                pending += m;
        EXPECT_EQ(pending, c.invokingAtEnd);
        clock->CancelInvoke();
        Engine::Get().Frame(1.0 / 60);
    }
}

TEST_F(TypedTimersTest, AMethodOfAnotherClassIsRefused) {
    zarvel::test::LogCapture log;
    auto* other = GameObject::Create("Other")->AddComponent<Other>();
    other->Invoke(&Clock::A, 0.1);  // Other is no Clock: calling A on it would be wrong
    EXPECT_FALSE(other->IsInvoking(&Clock::A));
    EXPECT_TRUE(log.Contains("another class"));
    for (frame = 1; frame <= 20; ++frame) Engine::Get().Frame(1.0 / 60);
    EXPECT_TRUE(fired.empty());
}

TEST_F(TypedTimersTest, TimersDieWithTheirOwnerAndFreezeWithGameTime) {
    auto* second = GameObject::Create("Second")->AddComponent<Clock>();
    second->Invoke(&Clock::B, 0.1);
    clock->InvokeRepeating(&Clock::A, 0.25, 0.25);
    GameObject::Destroy(second->gameObject());
    for (frame = 1; frame <= 15; ++frame) Engine::Get().Frame(1.0 / 60);
    Time::timeScale = 0;
    for (; frame <= 60; ++frame) Engine::Get().Frame(1.0 / 60);
    Time::timeScale = 1;
    EXPECT_EQ(fired, std::vector<std::string>{"A@15"});
    EXPECT_TRUE(clock->IsInvoking(&Clock::A));
}

}  // namespace
