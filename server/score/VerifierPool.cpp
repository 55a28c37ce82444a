#include "VerifierPool.h"

#include <pthread.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zarvel::score {
namespace {

// How often an idle worker looks in the store for claims left waiting.
constexpr auto kSweepEvery = std::chrono::seconds(2);
constexpr int kSweepPage = 64;
constexpr int kSweepPages = 16;

// The number after "score " on the verifier's "replayed:" line.
bool ReplayedScore(const std::string& output, double& score) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("replayed: score ")) continue;
        const char* start = line.c_str() + 16;
        char* end = nullptr;
        score = std::strtod(start, &end);
        return end != start && std::isfinite(score);
    }
    return false;
}

bool HasLine(const std::string& output, const std::string& wanted) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line == wanted) return true;
    return false;
}

// What the game says of a file it refuses: "zarvel: PATH: reason".
std::string RefusalOf(const std::string& output, const std::string& replayPath) {
    const std::string prefix = "zarvel: " + replayPath + ": ";
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) {
            std::string said = line.substr(prefix.size(), 200);
            for (char& c : said)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
            return said;
        }
    return "no reason given";
}

}  // namespace

VerifierPool::VerifierPool(Settings settings, VerificationStore& store)
    : settings_(std::move(settings)), store_(store), sandbox_(settings_.limits) {
    if (settings_.workDir.empty()) {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "zarvel-verify-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder for the verifiers");
        ownDir_ = settings_.workDir = pattern;
    } else {
        std::filesystem::create_directories(settings_.workDir);
    }
    // The verifiers (another user) read their replay under it, and write nothing there.
    chmod(settings_.workDir.c_str(), 0755);
    for (const auto& [version, program] : settings_.verifiers)
        spdlog::info("replays of game version {} are verified by {}", version, program);
    if (settings_.verifiers.empty())
        spdlog::info("no verifier configured: replays wait, unverified");
    const int workers = settings_.verifiers.empty() ? 0 : std::max(1, settings_.workers);
    for (int i = 0; i < workers; ++i)
        workers_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "score-verify");
            Work();
        });
}

VerifierPool::~VerifierPool() {
    Stop();
    if (!ownDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownDir_, ec);
    }
}

void VerifierPool::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    workers_.clear();
}

bool VerifierPool::OfferLocked(VerificationStore::Job& job) {
    if (stop_ || !settings_.verifiers.contains(job.version)) return false;
    if (known_.contains(job.id)) return true;
    if (queue_.size() >= settings_.queue) return false;
    size_t& mine = players_[job.idUser];
    if (mine >= settings_.perPlayer) return false;
    ++mine;
    known_.insert(job.id);
    queue_.push_back(std::move(job));
    return true;
}

bool VerifierPool::Offer(VerificationStore::Job job) {
    bool queued;
    {
        std::lock_guard lock(mutex_);
        queued = OfferLocked(job);
    }
    if (queued) wake_.notify_one();
    return queued;
}

void VerifierPool::Work() {
    Sweep();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (queue_.empty()) {
            wake_.wait_for(lock, kSweepEvery, [this] { return stop_ || !queue_.empty(); });
            if (stop_) break;
            if (queue_.empty()) {
                lock.unlock();
                Sweep();
                lock.lock();
                continue;
            }
        }
        VerificationStore::Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        Verify(job);
        lock.lock();
        known_.erase(job.id);
        if (auto it = players_.find(job.idUser); it != players_.end() && --it->second == 0)
            players_.erase(it);
        if (queue_.empty() && !stop_) {
            lock.unlock();
            Sweep();
            lock.lock();
        }
    }
}

void VerifierPool::Sweep() {
    // One sweep at a time: two would offer the same claims.
    std::unique_lock sweeping(sweepMutex_, std::try_to_lock);
    if (!sweeping) return;
    try {
        for (const auto& entry : settings_.verifiers) {
            int64_t after = 0;
            for (int page = 0; page < kSweepPages && !stop_; ++page) {
                auto jobs = store_.Pending(entry.first, after, kSweepPage);
                bool full = false;
                {
                    std::lock_guard lock(mutex_);
                    for (auto& job : jobs) {
                        after = job.id;
                        OfferLocked(job);
                        if (queue_.size() >= settings_.queue) {
                            full = true;
                            break;
                        }
                    }
                }
                wake_.notify_all();
                if (full) return;
                if (jobs.size() < size_t(kSweepPage)) break;
            }
        }
    } catch (const std::exception& e) {
        spdlog::error("waiting replays not read: {}", e.what());
    }
}

VerifierPool::Verdict VerifierPool::Judge(const VerifierSandbox::Result& run, int64_t postedScore,
                                          const std::string& replayPath) {
    Verdict v;
    if (!run.started || run.cancelled) return v;
    v.settled = true;
    if (run.timedOut) {
        v.reason = "verifier ran out of time";
    } else if (run.signal != 0) {
        v.reason =
            "verifier stopped by signal " + std::to_string(run.signal) + " (a CPU or memory limit)";
    } else if (run.exitStatus == 1) {
        v.reason = "replay does not re-run to its recorded result";
    } else if (run.exitStatus == 2) {
        // The verifier's own words stay in the log: a replay that took the verifier over
        // could otherwise say anything it read through them.
        v.reason = "verifier refused the replay as a file";
        v.detail = RefusalOf(run.output, replayPath);
    } else if (run.exitStatus != 0) {
        v.reason = "verifier exited with status " + std::to_string(run.exitStatus);
    } else {
        double score = 0;
        if (!HasLine(run.output, "match") || !ReplayedScore(run.output, score)) {
            v.reason = "verifier said nothing of the run";
        } else if (const double reached = std::nearbyint(score); reached < double(postedScore)) {
            v.reason = "replay reaches score " + std::to_string(int64_t(reached)) +
                       ", not the posted " + std::to_string(postedScore);
        } else {
            v.verified = true;
        }
    }
    return v;
}

void VerifierPool::Verify(const VerificationStore::Job& job) {
    const auto program = settings_.verifiers.find(job.version);
    if (program == settings_.verifiers.end()) return;
    const std::filesystem::path dir =
        std::filesystem::path(settings_.workDir) / ("claim-" + std::to_string(job.id));
    const std::string replay = (dir / "replay.zrpl").string();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directory(dir, ec);
    {
        std::ofstream out(replay, std::ios::binary);
        out.write(job.replay.data(), std::streamsize(job.replay.size()));
        if (ec || !out.flush()) {
            spdlog::error("replay of claim {} not written to {}", job.id, replay);
            std::filesystem::remove_all(dir, ec);
            return;
        }
    }
    // A copy the verifier may read and not change.
    chmod(replay.c_str(), 0444);
    chmod(dir.c_str(), 0555);
    const auto run = sandbox_.Run(program->second, replay, dir.string(), stop_);
    chmod(dir.c_str(), 0755);
    std::filesystem::remove_all(dir, ec);
    if (!run.started) spdlog::error("verifier for claim {} not started: {}", job.id, run.error);
    const Verdict verdict = Judge(run, job.score, replay);
    if (!verdict.settled) return;
    try {
        store_.Settle(job.id, verdict.verified, verdict.reason);
    } catch (const std::exception& e) {
        spdlog::error("verdict on claim {} not kept: {}", job.id, e.what());
        return;
    }
    (verdict.verified ? verified_ : refused_)++;
    spdlog::info("claim {} of {} (score {}): {}{}", job.id, job.idUser, job.score,
                 verdict.verified ? "verified" : "refused: " + verdict.reason,
                 verdict.detail.empty() ? "" : " (" + verdict.detail + ")");
}

}  // namespace zarvel::score
