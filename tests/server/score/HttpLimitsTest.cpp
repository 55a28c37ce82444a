// What one client can do to everyone else's service: trickled requests, oversized headers,
// forged forwarding headers, other sites' pages framing ours or posting our forms. The real
// program on a loopback port; clients on other loopback addresses are other players.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GraphClient.h"
#include "RawConnection.h"
#include "ServiceFixture.h"

namespace zarvel::score::test {
namespace {

using Clock = std::chrono::steady_clock;

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Resident memory of a process in kB, 0 when unknown.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return 0;
}

// Header lines of the given count and length, each "X-Pad-N: vvv...".
std::string PadLines(size_t lines, size_t bytes) {
    std::string out;
    out.reserve(lines * (bytes + 2));
    for (size_t i = 0; i < lines; ++i) {
        std::string line = "X-Pad-" + std::to_string(i) + ": ";
        line.resize(std::max(bytes, line.size() + 1), 'v');
        out += line + "\r\n";
    }
    return out;
}

// Sends the request from another thread (a large one fills the socket long before the
// server answers) and reads the reply; its status, 0 when none came in the time.
int Exchange(int port, const std::string& request, const std::string& from = "127.0.0.1",
             double seconds = 30) {
    RawConnection c;
    if (!c.Open(port, from)) return -1;
    std::thread sender([&] { c.Send(request); });
    const std::string reply = c.ReadReply(seconds);
    c.Shutdown();  // wakes a sender the server stopped reading
    sender.join();
    return RawConnection::Status(reply);
}

constexpr const char* kBoard = "table=useZarvel&limit=30";

class HttpLimitsTest : public ServiceFixture {};

// Slowloris: hundreds of connections from one address, each sending its headers or its
// body a byte at a time and reconnecting when cut, for longer than the request deadline.
// Connections over the per-address cap are refused at once, the others are cut at the deadline, and
// a player on another address gets every board asked for meanwhile.
TEST_P(HttpLimitsTest, TricklingConnectionsAreCutAndHoldNoOneElseUp) {
    StartService({"--request-timeout", "2", "--max-connections-per-address", "64"});
    const int port = service_.Port();
    constexpr int kAttack = 260;
    constexpr double kAttackSeconds = 8;
    // Even connections trickle their headers, odd ones the body after whole headers.
    const std::string starts[] = {
        "POST /GetScoreZarvel.php HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        "POST /GetScoreZarvel.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: 5000\r\n\r\ntable=useZarvel"};
    const std::string trickles[] = {"X-Slow: a\r\n", "&slow=a"};

    std::vector<RawConnection> attack(kAttack);
    std::vector<int> cut(kAttack, 0);
    std::vector<bool> refused(kAttack, false);
    std::vector<size_t> sent(kAttack, 0);
    for (int i = 0; i < kAttack; ++i) {
        ASSERT_TRUE(attack[i].Open(port));
        attack[i].Send(starts[i % 2]);
    }

    std::atomic<bool> attacking = true;
    std::vector<int> player;
    std::thread others([&] {
        while (attacking) {
            player.push_back(
                Exchange(port, RawRequest("POST", "/GetScoreZarvel.php", {}, kBoard), "127.0.0.2"));
            Sleep(0.5);
        }
    });
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(kAttackSeconds));
    while (Clock::now() < end) {
        for (int i = 0; i < kAttack; ++i) {
            std::string got;
            if (attack[i].Closed(&got)) {
                if (RawConnection::Status(got) == 429)
                    refused[i] = true;
                else
                    ++cut[i];
                attack[i].Open(port);
                attack[i].Send(starts[i % 2]);
                continue;
            }
            const std::string& trickle = trickles[i % 2];
            attack[i].Send(trickle.substr(sent[i]++ % trickle.size(), 1));
        }
        Sleep(0.25);
    }
    attacking = false;
    others.join();

    int refusedCount = 0;
    for (int i = 0; i < kAttack; ++i) {
        refusedCount += refused[i];
        EXPECT_TRUE(refused[i] || cut[i] > 0) << "connection " << i << " was never cut";
    }
    EXPECT_GE(refusedCount, kAttack - 64);
    ASSERT_FALSE(player.empty());
    for (size_t i = 0; i < player.size(); ++i)
        EXPECT_EQ(player[i], 200) << "the other player's request " << i;
}

// Connections are capped per address, but a trusted balancer carries everyone's.
TEST_P(HttpLimitsTest, ConnectionCapsSpareTrustedProxies) {
    StartService({"--max-connections-per-address", "3", "--trusted-proxy", "127.0.0.5"});
    const int port = service_.Port();
    for (const auto& [from, lastStatus] :
         std::vector<std::pair<std::string, int>>{{"127.0.0.6", 429}, {"127.0.0.5", 200}}) {
        SCOPED_TRACE(from);
        std::vector<RawConnection> idle(3);
        for (auto& c : idle) ASSERT_TRUE(c.Open(port, from));
        Sleep(0.2);  // accepted before the next
        RawConnection fourth;
        ASSERT_TRUE(fourth.Open(port, from));
        fourth.Send(RawRequest("POST", "/GetScoreZarvel.php", {}, kBoard));
        EXPECT_EQ(RawConnection::Status(fourth.ReadReply(10)), lastStatus);
    }
}

struct HeaderCase {
    const char* what;
    size_t lines;
    size_t lineBytes;
    int status;
};

TEST_P(HttpLimitsTest, HeadersAreCappedInBytesAndLines) {
    StartService();
    const HeaderCase cases[] = {
        {"a few ordinary lines", 20, 40, 200},
        {"more lines than the cap", 150, 12, 431},
        {"one line longer than the cap", 1, 20000, 431},
        {"two hundred thousand lines", 200000, 12, 431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string request = "GET /graph/device HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                    PadLines(c.lines, c.lineBytes) + "\r\n";
        EXPECT_EQ(Exchange(service_.Port(), request), c.status);
    }
}

// Fifty connections sending 4 MB of headers each: refused, and the service is no larger
// afterwards than a little over what it was.
TEST_P(HttpLimitsTest, HugeHeadersLeaveNoMemoryBehind) {
    StartService();
    const int port = service_.Port();
    ASSERT_EQ(Exchange(port, RawRequest("GET", "/graph/device")), 200);
    const long before = ResidentKb(service_.Pid());
    ASSERT_GT(before, 0);
    const std::string request =
        "GET /graph/device HTTP/1.1\r\nHost: 127.0.0.1\r\n" + PadLines(40000, 100) + "\r\n";
    std::vector<int> statuses(50);
    std::vector<std::thread> clients;
    for (auto& status : statuses)
        clients.emplace_back([&, s = &status] { *s = Exchange(port, request); });
    for (auto& t : clients) t.join();
    for (size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], 431) << "client " << i;
    EXPECT_EQ(Exchange(port, RawRequest("GET", "/graph/device")), 200);
    const long after = ResidentKb(service_.Pid());
    EXPECT_LT(after - before, 64 * 1024) << before << " kB before, " << after << " kB after";
}

TEST_P(HttpLimitsTest, RepliesCannotBeFramedAndCarrySecurityHeaders) {
    StartService();
    const int port = service_.Port();
    for (const auto& request :
         {RawRequest("GET", "/graph/device"), RawRequest("GET", "/graph/invite/123456"),
          RawRequest("GET", "/graph/me"), RawRequest("POST", "/GetScoreZarvel.php", {}, kBoard),
          RawRequest("GET", "/no/such/page"), RawRequest("GET", "/Others/PrivacyPolicy.php")}) {
        SCOPED_TRACE(request.substr(0, request.find('\r')));
        RawConnection c;
        ASSERT_TRUE(c.Open(port));
        c.Send(request);
        const std::string reply = c.ReadReply(10);
        ASSERT_NE(RawConnection::Status(reply), 0);
        EXPECT_EQ(RawConnection::Header(reply, "X-Frame-Options"), "DENY");
        EXPECT_NE(
            RawConnection::Header(reply, "Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
        EXPECT_EQ(RawConnection::Header(reply, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(RawConnection::Header(reply, "Referrer-Policy"), "same-origin");
    }
}

// The per-address rate limit keys on the address a trusted balancer saw (the last entry
// of its X-Forwarded-For); anyone else's header is ignored.
TEST_P(HttpLimitsTest, ForwardedForIsBelievedFromATrustedProxyOnly) {
    StartService({"--rate-address", "0.001:2", "--trusted-proxy", "127.0.0.5"});
    const int port = service_.Port();
    const auto page = [&](const std::string& from, const std::string& forwarded) {
        return Exchange(port, RawRequest("GET", "/graph/device", {"X-Forwarded-For: " + forwarded}),
                        from);
    };
    // An untrusted client naming a new address each time is still one client.
    EXPECT_EQ(page("127.0.0.6", "203.0.113.1"), 200);
    EXPECT_EQ(page("127.0.0.6", "203.0.113.2"), 200);
    EXPECT_EQ(page("127.0.0.6", "203.0.113.3"), 429);
    // Through the balancer, each forwarded client is its own...
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(page("127.0.0.5", "198.51.100." + std::to_string(i)), 200);
    // ...whatever it put before the balancer's entry.
    EXPECT_EQ(page("127.0.0.5", "192.0.2.1, 198.51.100.9"), 200);
    EXPECT_EQ(page("127.0.0.5", "192.0.2.2, 198.51.100.9"), 200);
    EXPECT_EQ(page("127.0.0.5", "192.0.2.3,198.51.100.9"), 429);
}

// A page elsewhere posting our sign-in form (with the player's browser) is refused and
// approves nothing; the same form from our own page signs in.
TEST_P(HttpLimitsTest, SignInFormsPostedFromOtherSitesAreRefused) {
    StartService();
    const int port = service_.Port();
    GraphClient graph(port);
    const auto codes = graph.Post("/graph/device/code", {{"client_id", "zarvel"}});
    ASSERT_EQ(codes.status, 200) << codes.body;
    const std::string form =
        "user_code=" + codes.Text("user_code") + "&name=Mallory+Jones&password=password1";
    const std::vector<std::vector<std::string>> foreign = {
        {"Origin: http://evil.example"},
        {"Origin: null"},
        {"Sec-Fetch-Site: cross-site"},
        {"Sec-Fetch-Site: same-site", "Origin: http://127.0.0.1:1"},
    };
    for (const auto& headers : foreign) {
        SCOPED_TRACE(headers.back());
        EXPECT_EQ(Exchange(port, RawRequest("POST", "/graph/device", headers, form)), 403);
    }
    const auto poll =
        graph.Post("/graph/device/token", {{"device_code", codes.Text("device_code")}});
    EXPECT_EQ(poll.Text("error"), "authorization_pending") << poll.body;

    const std::string own = "Origin: http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(Exchange(port, RawRequest("POST", "/graph/device",
                                        {"Host: 127.0.0.1:" + std::to_string(port), own,
                                         "Sec-Fetch-Site: same-origin"},
                                        form)),
              200);
}

INSTANTIATE_TEST_SUITE_P(Backends, HttpLimitsTest, testing::Values(Backend::SQLite), BackendName);

}  // namespace
}  // namespace zarvel::score::test
