/*
 * Exercises the HTTP client against a real server on the loopback interface, from form encoding up
 * to tasks that await a reply. Tests start requests and run frames until they are done, while the
 * server answers from its own thread; a gate lets a handler hold its reply until a test has done
 * what it needs. The outcome is a reply with status, body and error, read from the handle, through
 * a callback or by co_await. Cancelling a request, destroying its owner or shutting the engine
 * down ends it without its callback.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpForm.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/LoopbackServer.h"

namespace zarvel::platform {
namespace {

using test::FramesUntil;

TEST(HttpFormTest, EscapesLikeABrowserForm) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Zarvel-0.9_*", "Zarvel-0.9_*"},   {"a b", "a+b"},
        {"x;y&z=w", "x%3By%26z%3Dw"},       {"+%", "%2B%25"},
        {"two\nlines\r", "two%0Alines%0D"}, {"Zoë", "Zo%C3%AB"},
        {"~/?#", "%7E%2F%3F%23"},           {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpForm::Escape(c.in), c.out) << c.in;
    HttpForm form;
    // Add returns the form for chaining and takes numbers as well as text. Keys are escaped like
    // values: "name here" becomes name+here.
    form.Add("table", "useZarvel").Add("score", 1234).Add("name here", "a&b");
    EXPECT_EQ(form.Encode(), "table=useZarvel&score=1234&name+here=a%26b");
}

class HttpClientTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so requests still open are cancelled while
    // their server is up.
    void TearDown() override { Engine::Shutdown(); }
    HttpClient& client = HttpClient::Get();
    test::LoopbackServer loop;
};

TEST_F(HttpClientTest, FormPostArrivesFieldByFieldWithAwkwardCharacters) {
    // Filled in on the server's thread and read here only after the request is done.
    std::string rawBody, contentType;
    loop.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        rawBody = req.body;
        contentType = req.get_header_value("Content-Type");
        nlohmann::json fields = nlohmann::json::object();
        // The parsed fields go back as JSON, so the test compares what a server decodes. Their
        // container does not keep the sending order, hence the separate check on the raw body.
        for (const auto& [k, v] : req.params) fields[k] = v;
        res.set_content(fields.dump(), "application/json");
    });
    // These values would change if escaped twice or too little: a literal %20 must come back as
    // %20, a plus as a plus, and an empty value must still be a field.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"table", "useZarvel"},  {"name", "Zoë; \"the&fox\"=1"},
        {"avatar", "Null"},      {"note", "line one\nline two"},
        {"plus", "1+1 = 2 %20"}, {"city", "Hà Nội 東京"},
        {"empty", ""},
    };
    HttpForm form;
    for (const auto& [k, v] : sent) form.Add(k, v);
    HttpRequest r = client.StartPost(loop.Url("/form"), form);
    ASSERT_TRUE(FramesUntil([&] { return r.isDone(); }));
    ASSERT_TRUE(r.reply().ok()) << r.reply().error;
    EXPECT_EQ(r.reply().status, 200);
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(rawBody.rfind("table=useZarvel&name=", 0), 0u) << "fields go in the order added";
    auto got = nlohmann::json::parse(r.reply().text());
    // The default tells a lost field from an empty one.
    for (const auto& [k, v] : sent) EXPECT_EQ(got.value(k, "<missing>"), v) << k;
    EXPECT_EQ(got.size(), sent.size());
}

TEST_F(HttpClientTest, GetGivesTextStatusAndErrors) {
    loop.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("Done", "text/plain");
    });
    loop.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such board", "text/plain");
    });
    HttpRequest ok = client.StartGet(loop.Url("/text"));
    HttpRequest missing = client.StartGet(loop.Url("/missing"));
    HttpRequest refused = client.StartGet("http://127.0.0.1:" + std::to_string(test::ClosedPort()));
    ASSERT_TRUE(FramesUntil([&] { return ok.isDone() && missing.isDone() && refused.isDone(); }));

    EXPECT_TRUE(ok.reply().ok()) << ok.reply().error;
    EXPECT_EQ(ok.reply().status, 200);
    EXPECT_EQ(ok.reply().text(), "Done");
    EXPECT_EQ(ok.reply().contentType, "text/plain");

    EXPECT_FALSE(missing.reply().ok());
    EXPECT_EQ(missing.reply().status, 404);
    EXPECT_EQ(missing.reply().error, "HTTP 404");
    EXPECT_EQ(missing.reply().text(), "no such board") << "an error page keeps its body";

    EXPECT_FALSE(refused.reply().ok());
    // No HTTP answer came at all, so there is no status to report; the 404 above did get one.
    EXPECT_EQ(refused.reply().status, 0);
    EXPECT_TRUE(refused.reply().body.empty());
    // Finished requests leave the client's active count even while their handles are still held.
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(HttpClientTest, SlowRepliesTimeOutWithoutHoldingFrames) {
    loop.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        loop.WaitAtGate();
        res.set_content("late", "text/plain");
    });
    HttpOptions o;
    // The handler would hold its reply for up to 5 s, so this limit has to end the request.
    o.totalTimeout = 0.3;
    HttpRequest r = client.StartGet(loop.Url("/slow"), o);
    // Each pass sleeps at least 1 ms after its frame, so 0.3 s of waiting normally leaves room for
    // far more than ten frames; a frame that blocked on the transfer would leave only a few.
    int frames = 0;
    ASSERT_TRUE(FramesUntil([&] {
        ++frames;
        return r.isDone();
    }));
    loop.OpenGate();
    EXPECT_FALSE(r.reply().ok());
    EXPECT_NE(r.reply().error.find("timed out"), std::string::npos) << r.reply().error;
    EXPECT_TRUE(r.reply().body.empty());
    EXPECT_GT(frames, 10) << "frames went on while the request waited";
}

TEST_F(HttpClientTest, OversizedRepliesAreAbortedWithOrWithoutALength) {
    const std::string big(256 << 10, 'x');
    loop.server.Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "text/plain");
    });
    loop.server.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        // No Content-Length is sent, so the client learns the size only as data arrives and must
        // count it. The body goes out in pieces of at most 16 KiB; at offset 262144 done() closes
        // the reply.
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= big.size()) {
                sink.done();
                return true;
            }
            return sink.write(big.data() + offset, std::min<size_t>(16 << 10, big.size() - offset));
        });
    });
    for (const char* path : {"/sized", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpOptions small;
        small.maxReplyBytes = 64 << 10;
        HttpRequest capped = client.StartGet(loop.Url(path), small);
        HttpOptions roomy;
        roomy.maxReplyBytes = big.size();
        HttpRequest fits = client.StartGet(loop.Url(path), roomy);
        ASSERT_TRUE(FramesUntil([&] { return capped.isDone() && fits.isDone(); }));
        EXPECT_EQ(capped.reply().error, "reply larger than 65536 bytes");
        EXPECT_TRUE(capped.reply().body.empty());
        EXPECT_TRUE(fits.reply().ok()) << fits.reply().error;
        EXPECT_EQ(fits.reply().body.size(), big.size()) << "a reply of exactly the cap fits";
    }
}

TEST_F(HttpClientTest, RedirectsStayOnHttpAndAreBounded) {
    loop.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("here", "text/plain");
    });
    loop.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/text");
    });
    loop.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    loop.server.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/loop");
    });
    // The file scheme is refused both as a first address and as a redirect target, and a route
    // that redirects to itself must end in an error within the 5 s that FramesUntil allows.
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {loop.Url("/moved"), true},
        {loop.Url("/to-file"), false},
        {"file:///etc/passwd", false},
        {loop.Url("/loop"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest r = client.StartGet(c.url);
        ASSERT_TRUE(FramesUntil([&] { return r.isDone(); }));
        EXPECT_EQ(r.reply().ok(), c.ok) << r.reply().error;
        if (c.ok) {
            EXPECT_EQ(r.reply().text(), "here");
            EXPECT_EQ(r.reply().finalUrl, loop.Url("/text"));
        } else {
            // A Unix password file normally has an entry starting with root:, so finding it would
            // mean a local file had been read.
            EXPECT_EQ(r.reply().body.find("root:"), std::string::npos);
            EXPECT_FALSE(r.reply().error.empty());
        }
    }
}

// A behaviour that asks for one reply in a task, as the game's pages do.
struct Fetcher : Behaviour {
    std::vector<std::string> log;
    // Takes the address by value: the coroutine outlives the call, and the callers pass
    // temporaries that a reference would leave dangling.
    Task Fetch(std::string url) {
        log.push_back("sent");
        HttpReply reply = co_await HttpRequest::Get(url);
        log.push_back(reply.ok() ? reply.text() : "error: " + reply.error);
    }
};

TEST_F(HttpClientTest, TasksAwaitTheirRequest) {
    loop.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("board", "text/plain");
    });
    auto* good = GameObject::Create("Good")->AddComponent<Fetcher>();
    auto* bad = GameObject::Create("Bad")->AddComponent<Fetcher>();
    good->StartTask(good->Fetch(loop.Url("/text")));
    bad->StartTask(bad->Fetch("http://127.0.0.1:" + std::to_string(test::ClosedPort())));
    EXPECT_EQ(good->log, (std::vector<std::string>{"sent"})) << "the task waits for its reply";
    // The failed request resumes its task too, with an error in the reply.
    ASSERT_TRUE(FramesUntil([&] { return good->log.size() == 2 && bad->log.size() == 2; }));
    EXPECT_EQ(good->log[1], "board");
    EXPECT_TRUE(bad->log[1].starts_with("error: ")) << bad->log[1];
}

// A behaviour that keeps its request as a field and hears back through a callback.
struct Listener : Behaviour {
    // Static so the count can still be read after a listener is destroyed.
    static inline int heard = 0;
    HttpRequest request;
    std::string text;
    void Ask(const std::string& url) {
        request = HttpRequest::Get(url);
        // The callback holds a bare this. It relies on the request, a field of the same object,
        // being cancelled when the object goes.
        request.OnComplete([this](const HttpReply& r) {
            ++heard;
            text = r.text();
        });
    }
};

TEST_F(HttpClientTest, NothingCallsBackIntoADestroyedOwner) {
    int served = 0;
    loop.server.Get("/gate", [&](const httplib::Request&, httplib::Response& res) {
        loop.WaitAtGate();
        ++served;
        res.set_content("late", "text/plain");
    });
    Listener::heard = 0;
    auto* kept = GameObject::Create("Kept")->AddComponent<Listener>();
    auto* gone = GameObject::Create("Gone")->AddComponent<Listener>();
    auto* waiting = GameObject::Create("Waiting")->AddComponent<Fetcher>();
    kept->Ask(loop.Url("/gate"));
    gone->Ask(loop.Url("/gate"));
    waiting->StartTask(waiting->Fetch(loop.Url("/gate")));
    // One frame with the gate shut: all three requests are open before two of the owners are
    // destroyed.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(client.activeCount(), 3u);

    GameObject::Destroy(gone->gameObject());
    GameObject::Destroy(waiting->gameObject());
    Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(client.activeCount(), 1u) << "the owners' requests were cancelled with them";

    loop.OpenGate();
    ASSERT_TRUE(FramesUntil([&] { return Listener::heard > 0; }));
    // Ten further frames give a callback that wrongly survived the time to show itself in the
    // count.
    for (int i = 0; i < 10; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(Listener::heard, 1);
    EXPECT_EQ(kept->text, "late");
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(HttpClientTest, CallbacksRunOnceAndMayDropTheirOwnRequest) {
    loop.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("x", "text/plain");
    });
    int calls = 0;
    HttpRequest r = client.StartGet(loop.Url("/text"));
    r.OnComplete([&](const HttpReply& reply) {
        ++calls;
        EXPECT_EQ(reply.text(), "x");
        r = HttpRequest();  // the reply stays valid while the callback runs
        EXPECT_EQ(reply.text(), "x");
    });
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    for (int i = 0; i < 5; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(calls, 1);

    HttpRequest late = client.StartGet(loop.Url("/text"));
    ASSERT_TRUE(FramesUntil([&] { return late.isDone(); }));
    late.OnComplete([&](const HttpReply&) { ++calls; });
    EXPECT_EQ(calls, 2) << "a callback set after the end runs at once";

    HttpRequest cancelled = client.StartGet(loop.Url("/text"));
    cancelled.OnComplete([&](const HttpReply&) { ++calls; });
    // Takes effect without a frame: the handle is done at once and its callback is dropped, which
    // leaves the count at 2.
    cancelled.Cancel();
    EXPECT_TRUE(cancelled.isDone());
    EXPECT_EQ(cancelled.reply().error, "cancelled");
    for (int i = 0; i < 5; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_EQ(calls, 2);
}

TEST_F(HttpClientTest, RequestsOutlivingTheEngineReadCancelled) {
    loop.server.Get("/gate", [&](const httplib::Request&, httplib::Response& res) {
        loop.WaitAtGate();
        res.set_content("late", "text/plain");
    });
    bool called = false;
    HttpRequest r = client.StartGet(loop.Url("/gate"));
    r.OnComplete([&](const HttpReply&) { called = true; });
    // Nothing has been answered yet, as the gate is shut. TearDown calls Shutdown again, so a
    // second call must do no harm.
    Engine::Shutdown();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.reply().error, "cancelled");
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace zarvel::platform
