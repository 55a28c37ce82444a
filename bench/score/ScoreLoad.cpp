// Load tool of the score service: durable posts per second, and board latency with a
// million players stored while posts keep arriving, on SQLite and on PostgreSQL. The
// real zarvel-score program serves on loopback; every request loop is bounded in time.
// Posts that each make a new player are measured in rounds against a Redis peer doing the
// same work (a sorted-set add and a hash of the player's row, its append-only file
// synchronised at every write), round by round, so that both see the same load of this
// shared machine; the spread over the rounds is printed with the load averages.
#include <httplib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FormClient.h"
#include "PostgresCluster.h"
#include "RedisPeer.h"
#include "ScoreStore.h"
#include "ServiceProcess.h"

using namespace zarvel::score;
using namespace zarvel::score::test;
using zarvel::score::bench::RedisPeer;
using Clock = std::chrono::steady_clock;

namespace {

// The player number modulo the 26 entries picks the country, both in seeding and in posts, so a
// player keeps one country throughout: player 27 gets entry 1, "US".
const char* const kCountries[] = {"VN", "US", "FR", "DE", "JP", "BR", "RU", "ES",  "IT",
                                  "KR", "CN", "GB", "IN", "ID", "TH", "PL", "TR",  "MX",
                                  "CA", "AU", "HK", "SP", "JR", "BJ", "FU", "Null"};
constexpr size_t kCountryCount = std::size(kCountries);

struct Options {
    int64_t players = 1'000'000;
    double seconds = 5;
    double warmup = 3;
    int connections = 256;
    int postRate = 5000;
    int readers = 4;
    int newBestPercent = 10;
    int winPercent = 10;
    int rounds = 3;
    bool redis = true;
    std::string backend = "both";
};

std::string PlayerId(int64_t i) {
    std::string id = "bench";
    id += std::to_string(i);
    return id;
}

// The players' best scores as the load goes, and what a post of a player carries: the
// game posts its best score, which is a new one only now and then.
struct Players {
    // Indexed by player number. It has no lock: the threads rely on NextPost giving each client
    // its own indexes.
    std::vector<int64_t> best;
    int newBestPercent = 10;
    int winPercent = 10;

    // Player number `slot` of client `client` out of `clients`: each client owns its own
    // players, so no two threads touch one best score.
    Form NextPost(int client, int clients, std::mt19937_64& random) {
        // The division rounds down: a million players over 256 clients gives 3906 each, and the
        // last 64 players are never posted. With fewer players than clients it would be 0, and the
        // remainder below would divide by zero.
        const int64_t owned = int64_t(best.size()) / clients;
        // Steps of `clients` keep the clients apart: client 3 of 256 reaches players 3, 259, 515
        // and so on. The highest reachable here is 255 + 256 * 3905 = 999935, inside the vector.
        const int64_t player = client + clients * int64_t(random() % uint64_t(owned));
        // A new best adds 1 to 1000 points and is remembered; otherwise the post repeats the score
        // the player already has.
        if (int(random() % 100) < newBestPercent)
            best[size_t(player)] += 1 + int64_t(random() % 1000);
        return {{"table", "useZarvel"},
                {"idUser", PlayerId(player)},
                {"name", "P" + std::to_string(player)},
                {"avatar", "Null"},
                {"score", std::to_string(best[size_t(player)])},
                {"country", kCountries[player % kCountryCount]},
                {"win", int(random() % 100) < winPercent ? "1" : "0"},
                {"lose", "0"},
                {"fail", "0"}};
    }
};

// Writes the players straight into the store, in large transactions.
void Seed(ScoreStore& store, Players& players) {
    // A fixed seed, so both backends store the same scores and wins, run after run.
    std::mt19937_64 random(7);
    const int64_t count = int64_t(players.best.size());
    // A million players make 50 commits; std::min below cuts the last batch short when the count
    // is not a multiple.
    const int64_t batch = 20000;
    for (int64_t start = 0; start < count; start += batch) {
        std::vector<ScoreStore::Delta> deltas;
        for (int64_t i = start; i < std::min(count, start + batch); ++i) {
            ScoreStore::Delta d;
            d.idUser = PlayerId(i);
            d.name = "P" + std::to_string(i);
            d.avatar = "Null";
            d.country = kCountries[i % kCountryCount];
            // The score goes to the store and to `best` together, so later posts start from what
            // the store holds and a new best really is higher.
            d.score = players.best[size_t(i)] = int64_t(random() % 1'000'000);
            d.scoreSeq = i;
            d.win = random() % 3 == 0 ? int64_t(random() % 50) : 0;
            d.winSeq = i;
            deltas.push_back(std::move(d));
        }
        // Ids compare as text, so "bench10" comes before "bench2" and the numeric order of the
        // loop is not id order.
        std::sort(deltas.begin(), deltas.end(),
                  [](const auto& a, const auto& b) { return a.idUser < b.idUser; });
        // The callback ignores the stored keys and the number it is handed and returns a copy of
        // the batch: the deltas depend on nothing already stored.
        store.Commit({}, [&](const ScoreStore::StoredKeys&, int64_t) { return deltas; });
    }
}

// Each thread times its requests into a vector of its own and calls Add once at its end, so the
// threads do not wait for this lock while they measure.
struct Latencies {
    std::mutex mutex;
    std::vector<double> micros;
    void Add(std::vector<double>& mine) {
        std::lock_guard lock(mutex);
        micros.insert(micros.end(), mine.begin(), mine.end());
    }
    // Sorts in place without taking the lock, so call it only after the threads that Add have been
    // joined. The index rounds down: for p = 0.5 and 4 samples it is 2, the third smallest. The
    // clamp keeps p = 1 inside the vector.
    double Percentile(double p) {
        if (micros.empty()) return 0;
        std::sort(micros.begin(), micros.end());
        return micros[std::min(micros.size() - 1, size_t(p * double(micros.size())))];
    }
};

// Processor seconds the process has used so far (user and system).
double CpuSeconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The program name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one. Past it come the state letter and ten numbers to skip, then
    // the user and system times.
    const char* p = std::strrchr(buffer, ')');
    unsigned long utime = 0, stime = 0;
    if (p)
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    // The kernel counts in clock ticks: at 100 ticks per second, 250 ticks are 2.5 seconds.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

struct Rate {
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int64_t refused = 0;
};

// One request of client `client`: true when it was answered as done.
using Request = std::function<bool(int client, std::mt19937_64& random, int64_t n)>;
// One connection's requests.
using Connect = std::function<Request(int client)>;

// Requests as fast as `connections` clients can for `seconds`.
Rate Load(const Options& o, double seconds, const Connect& connect) {
    std::atomic<int64_t> done{0}, refused{0};
    Latencies latency;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (int c = 0; c < o.connections; ++c)
        threads.emplace_back([&, c] {
            Request request = connect(c);
            std::mt19937_64 random(1000 + c);
            std::vector<double> mine;
            for (int64_t n = 0; Clock::now() < end; ++n) {
                const auto t0 = Clock::now();
                const bool ok = request(c, random, n);
                mine.push_back(Micros(t0, Clock::now()));
                ok ? ++done : ++refused;
            }
            latency.Add(mine);
        });
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return {double(done) / elapsed, latency.Percentile(0.5), latency.Percentile(0.99),
            refused.load()};
}

// Score posts through the service's HTTP front, the game's form.
Connect Posts(int port, std::function<Form(int, std::mt19937_64&, int64_t)> form) {
    return [port, form](int) -> Request {
        auto client = std::make_shared<FormClient>(port);
        auto shown = std::make_shared<int>(0);
        return [client, form, shown](int c, std::mt19937_64& random, int64_t n) {
            const Reply r = client->Post("/PostScoreZarvel.php", form(c, random, n));
            if (r.body == "Done") return true;
            if ((*shown)++ < 3) std::fprintf(stderr, "  refused: %d %s\n", r.status, r.body.c_str());
            return false;
        };
    };
}

// Posts as fast as `connections` clients can for `seconds`, each of a stored player;
// posts per second answered "Done" (printed unless this is the warm-up).
void Throughput(int port, const Options& o, Players& players, double seconds, bool print) {
    const Rate r = Load(o, seconds, Posts(port, [&](int c, std::mt19937_64& random, int64_t) {
                            return players.NextPost(c, o.connections, random);
                        }));
    if (!print) return;
    std::printf(
        "  durable posts of stored players: %.0f per second (%d connections, %lld refused); "
        "post latency p50 %.0f us, p99 %.0f us\n",
        r.perSecond, o.connections, (long long)r.refused, r.p50, r.p99);
}

// A post that makes a new player: an id never posted before (round, client, number).
Form NewPlayerPost(int round, int client, std::mt19937_64& random, int64_t n) {
    const std::string id =
        "new" + std::to_string(round) + "x" + std::to_string(client) + "x" + std::to_string(n);
    return {{"table", "useZarvel"},
            {"idUser", id},
            {"name", "N" + std::to_string(n)},
            {"avatar", "Null"},
            {"score", std::to_string(random() % 1'000'000)},
            {"country", kCountries[size_t(n) % kCountryCount]},
            {"win", "0"},
            {"lose", "0"},
            {"fail", "0"}};
}

// The same posts in the Redis peer.
Connect PeerPosts(int port, int round) {
    return [port, round](int) -> Request {
        auto connection = std::make_shared<RedisPeer::Connection>(port);
        return [connection, round](int c, std::mt19937_64& random, int64_t n) {
            const Form form = NewPlayerPost(round, c, random, n);
            return connection->Post(form[1].second, form[2].second, form[5].second,
                                    std::stoll(form[4].second));
        };
    };
}

std::string LoadAverages() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f) return "?";
    char buffer[128] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    std::string text(buffer, n);
    // The three averages only.
    size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = text.find(' ', at + 1);
    return text.substr(0, at);
}

// Processor seconds used so far by the service's threads of that name.
double ThreadCpuSeconds(pid_t pid, const std::string& name) {
    double total = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::FILE* f = std::fopen((task.path() / "comm").c_str(), "r");
        if (!f) continue;
        char comm[64] = {};
        const bool read = std::fgets(comm, sizeof comm, f) != nullptr;
        std::fclose(f);
        if (!read || std::string(comm).substr(0, name.size()) != name) continue;
        f = std::fopen((task.path() / "stat").c_str(), "r");
        if (!f) continue;
        char buffer[1024];
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        buffer[n] = 0;
        unsigned long utime = 0, stime = 0;
        if (const char* p = std::strrchr(buffer, ')'))
            std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                        &stime);
        total += double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    return total;
}

struct Spread {
    std::vector<double> values;
    std::string Text() const {
        if (values.empty()) return "-";
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        char out[128];
        std::snprintf(out, sizeof out, "median %.0f (min %.0f, max %.0f, %zu rounds)",
                      v[v.size() / 2], v.front(), v.back(), v.size());
        return out;
    }
    std::string Ratio() const {
        if (values.empty()) return "-";
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        char out[128];
        std::snprintf(out, sizeof out, "median %.2f (min %.2f, max %.2f)", v[v.size() / 2],
                      v.front(), v.back());
        return out;
    }
};

int nextRound = 0;

// Rounds of new-player posts, the service's and then the peer's (when there is one).
void NewPlayers(const ServiceProcess& service, RedisPeer* peer, const Options& o) {
    Spread ours, theirs, ratios, cpu, writer;
    for (int r = 0; r < o.rounds; ++r) {
        const std::string load = LoadAverages();
        const int round = nextRound++;
        const double cpu0 = CpuSeconds(service.Pid());
        const double writer0 = ThreadCpuSeconds(service.Pid(), "score-writer");
        const Rate mine = Load(o, o.seconds, Posts(service.Port(), [round](int c, auto& random, int64_t n) {
                                   return NewPlayerPost(round, c, random, n);
                               }));
        const double posts = mine.perSecond * o.seconds;
        const double perPost = posts > 0 ? (CpuSeconds(service.Pid()) - cpu0) * 1e6 / posts : 0;
        const double writerPerPost =
            posts > 0 ? (ThreadCpuSeconds(service.Pid(), "score-writer") - writer0) * 1e6 / posts
                      : 0;
        ours.values.push_back(mine.perSecond);
        cpu.values.push_back(perPost);
        writer.values.push_back(writerPerPost);
        std::printf(
            "  round %d (load %s): new-player posts %.0f/s (%lld refused), p50 %.0f us, p99 "
            "%.0f us; service CPU %.0f us/post, writer thread %.1f us/post",
            r + 1, load.c_str(), mine.perSecond, (long long)mine.refused, mine.p50, mine.p99,
            perPost, writerPerPost);
        if (peer) {
            const Rate p = Load(o, o.seconds, PeerPosts(peer->Port(), round));
            theirs.values.push_back(p.perSecond);
            if (p.perSecond > 0) ratios.values.push_back(mine.perSecond / p.perSecond);
            std::printf("; Redis peer %.0f/s (%lld refused), p99 %.0f us; ratio %.2f", p.perSecond,
                        (long long)p.refused, p.p99, p.perSecond > 0 ? mine.perSecond / p.perSecond : 0);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("  new-player posts, %d connections: %s per second\n", o.connections,
                ours.Text().c_str());
    std::printf("  service CPU per post: %s us; writer thread: %s us\n", cpu.Text().c_str(),
                writer.Ratio().c_str());
    if (peer) {
        std::printf("  Redis peer (appendfsync always): %s per second\n", theirs.Text().c_str());
        std::printf("  ratio to the Redis peer: %s\n", ratios.Ratio().c_str());
    }
    std::fflush(stdout);
}

// Board requests while posts arrive at postRate per second.
void BoardsUnderLoad(int port, const Options& o, Players& players) {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> posted{0};
    // Enough posters that a slow commit does not hold the rate down.
    const int posters = 64;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&, p] {
            FormClient client(port);
            std::mt19937_64 random(5000 + p);
            // Each poster takes an equal share of the rate: 64 posters at 5000 posts per second
            // means one post every 12.8 ms from each.
            const auto period = std::chrono::duration<double>(double(posters) / o.postRate);
            auto next = Clock::now();
            while (!stop) {
                // The schedule advances from the previous slot, not from the current time. After a
                // slow post the next slots are already past, sleep_until returns at once and the
                // poster catches up.
                next += std::chrono::duration_cast<Clock::duration>(period);
                std::this_thread::sleep_until(next);
                if (client.Post("/PostScoreZarvel.php", players.NextPost(p, posters, random))
                        .body == "Done")
                    ++posted;
            }
        });
    Latencies world, country;
    std::vector<std::thread> readers;
    const auto end = Clock::now() + std::chrono::duration<double>(o.seconds);
    for (int r = 0; r < o.readers; ++r)
        readers.emplace_back([&, r] {
            FormClient client(port);
            std::vector<double> w, c;
            for (int64_t n = 0; Clock::now() < end; ++n) {
                // Even requests read the world board, odd ones a country board. Adding the reader
                // number shifts the country: reader 1 asks for entries 1, 2 and 3 at n = 1, 3 and
                // 5.
                const bool isWorld = n % 2 == 0;
                const auto t0 = Clock::now();
                const Reply reply =
                    isWorld ? client.Post("/GetScoreZarvel.php",
                                          {{"table", "useZarvel"}, {"limit", "30"}})
                            : client.Post("/GetScoreCountryZarvel.php",
                                          {{"table", "useZarvel"},
                                           {"limit", "30"},
                                           {"country", kCountries[(n / 2 + r) % kCountryCount]}});
                (isWorld ? w : c).push_back(Micros(t0, Clock::now()));
                // Checked after the time is taken, so the count is not in the latency. Each
                // country needs 30 players for a full board, so at least 780 players in all. A
                // short board is reported and the reading goes on.
                if (std::count(reply.body.begin(), reply.body.end(), '\n') != 30)
                    std::fprintf(stderr, "a board came back without 30 rows: %.60s\n",
                                 reply.body.c_str());
            }
            world.Add(w);
            country.Add(c);
        });
    // The readers finish first and only then are the posters stopped, so posts keep arriving
    // during every measured read.
    for (auto& t : readers) t.join();
    stop = true;
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "  with posts at %.0f per second: world board p50 %.0f us, p99 %.0f us "
        "(%zu reads); country board p50 %.0f us, p99 %.0f us (%zu reads)\n",
        double(posted) / elapsed, world.Percentile(0.5), world.Percentile(0.99),
        world.micros.size(), country.Percentile(0.5), country.Percentile(0.99),
        country.micros.size());
}

void RunBackend(const std::string& name, const std::string& db, const std::string& dir,
                RedisPeer* peer, const Options& o) {
    std::printf("%s, %lld players, %d%% of posts a new best, %d%% with a win\n", name.c_str(),
                (long long)o.players, o.newBestPercent, o.winPercent);
    std::fflush(stdout);
    const auto t0 = Clock::now();
    Players players;
    players.best.resize(size_t(o.players));
    players.newBestPercent = o.newBestPercent;
    players.winPercent = o.winPercent;
    {
        auto store = ScoreStore::Open(db);
        Seed(*store, players);
    }
    std::printf("  seeded in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
    ServiceProcess service;
    // Every load client comes from 127.0.0.1: no per-address connection cap.
    if (!service.Start(dir, {"--db", db, "--seal-key", dir + "/seal.key", "--borders", "",
                             "--rate-user", "off", "--rate-address", "off", "--threads", "512",
                             "--max-connections-per-address", "100000"})) {
        std::fprintf(stderr, "the service did not start:\n%s\n", service.Log().c_str());
        return;
    }
    // The service's page cache starts cold; the figures are for a running service.
    Throughput(service.Port(), o, players, o.warmup, false);
    double cpu = CpuSeconds(service.Pid());
    Throughput(service.Port(), o, players, o.seconds, true);
    std::printf("  service processor time in the post phase: %.2f s\n",
                CpuSeconds(service.Pid()) - cpu);
    NewPlayers(service, peer, o);
    cpu = CpuSeconds(service.Pid());
    BoardsUnderLoad(service.Port(), o, players);
    std::printf("  service processor time in the board phase: %.2f s\n",
                CpuSeconds(service.Pid()) - cpu);
    service.Stop();
    const std::string log = service.Log();
    if (const size_t at = log.find("stopped after"); at != std::string::npos)
        std::printf("  service: %s", log.substr(at, log.find('\n', at) - at + 1).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load on zarvel-score: durable posts and board latency"};
    app.allow_extras();  // `make bench` hands every benchmark Google Benchmark's flags
    Options o;
    app.add_option("--players", o.players, "players stored before the load")->capture_default_str();
    app.add_option("--seconds", o.seconds, "length of each load phase")->capture_default_str();
    app.add_option("--warmup", o.warmup, "posting before the measured phases")
        ->capture_default_str();
    app.add_option("--connections", o.connections, "clients posting at full speed")
        ->capture_default_str();
    app.add_option("--post-rate", o.postRate, "posts per second beside the board reads")
        ->capture_default_str();
    app.add_option("--readers", o.readers, "clients reading boards")->capture_default_str();
    app.add_option("--new-best", o.newBestPercent, "percent of posts carrying a new best score")
        ->capture_default_str();
    app.add_option("--wins", o.winPercent, "percent of posts carrying a won race")
        ->capture_default_str();
    app.add_option("--backend", o.backend, "sqlite, postgresql or both")->capture_default_str();
    app.add_option("--rounds", o.rounds, "rounds of new-player posts, each against the peer")
        ->capture_default_str();
    app.add_flag("!--no-redis", o.redis, "leave out the Redis peer");
    CLI11_PARSE(app, argc, argv);

    char pattern[] = "/tmp/zarvel-score-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    std::filesystem::create_directories(dir + "/sqlite");
    std::filesystem::create_directories(dir + "/postgresql");
    std::printf("load averages at the start: %s (%u cores)\n", LoadAverages().c_str(),
                std::thread::hardware_concurrency());
    RedisPeer redis;
    RedisPeer* peer = nullptr;
    if (o.redis) {
        std::string why;
        if (!redis.Start(dir + "/redis", &why))
            std::printf("Redis peer: skipped (%s)\n", why.c_str());
        else if (!redis.Seed(o.players, &why))
            std::printf("Redis peer: skipped (seeding failed: %s)\n", why.c_str());
        else
            peer = &redis;
        if (peer)
            std::printf("Redis peer on 127.0.0.1:%d, %lld players, appendfsync always\n",
                        redis.Port(), (long long)o.players);
    }
    try {
        if (o.backend != "postgresql")
            RunBackend("SQLite (WAL, synchronous=FULL)", "sqlite:" + dir + "/sqlite/score.sqlite3",
                       dir + "/sqlite", peer, o);
        if (o.backend != "sqlite") {
            std::string error;
            if (PostgresCluster* cluster = PostgresCluster::Shared(&error))
                RunBackend("PostgreSQL (synchronous commit)", cluster->CreateDatabase(),
                           dir + "/postgresql", peer, o);
            else
                std::printf("PostgreSQL: not measured (%s)\n", error.c_str());
        }
    } catch (const std::exception& e) {
        // The peer and the service stop, and the folder goes, all the same.
        std::fprintf(stderr, "the load stopped: %s\n", e.what());
        redis.Stop();
        std::filesystem::remove_all(dir);
        return 1;
    }
    redis.Stop();
    std::printf("load averages at the end: %s\n", LoadAverages().c_str());
    std::filesystem::remove_all(dir);
    return 0;
}
