// What the HTTP client costs the frame: one poll with nothing in flight and with requests
// waiting on a slow service, and a whole request to a loopback service, polled as fast as
// the frame loop would at most.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpForm.h"
#include "platform/http/LoopbackServer.h"

namespace zarvel::platform {
namespace {

void BM_PollWaiting(benchmark::State& state) {
    test::LoopbackServer loop;
    loop.server.Get("/gate", [&](const httplib::Request&, httplib::Response& res) {
        loop.WaitAtGate();
        res.set_content("late", "text/plain");
    });
    HttpClient client;
    std::vector<HttpRequest> waiting;
    for (int i = 0; i < state.range(0); ++i) waiting.push_back(client.StartGet(loop.Url("/gate")));
    for (int i = 0; i < 20; ++i) client.Poll();  // connected and sent
    for (auto _ : state) client.Poll();
    loop.OpenGate();
    state.counters["inFlight"] = double(client.activeCount());
}
BENCHMARK(BM_PollWaiting)->Arg(0)->Arg(1)->Arg(16);

void BM_RoundTrip(benchmark::State& state) {
    test::LoopbackServer loop;
    const std::string body(size_t(state.range(0)), 'x');
    loop.server.Post("/post", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "text/plain");
    });
    HttpClient client;
    HttpForm form;
    form.Add("table", "useZarvel").Add("name", "Zoë; & friends").Add("score", 1234);
    for (auto _ : state) {
        HttpRequest r = client.StartPost(loop.Url("/post"), form);
        while (!r.isDone()) client.Poll();
        if (r.reply().body.size() != body.size()) state.SkipWithError("short reply");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RoundTrip)->Arg(64)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zarvel::platform
