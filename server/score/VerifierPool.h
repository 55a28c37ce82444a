#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "VerificationStore.h"
#include "VerifierSandbox.h"

namespace zarvel::score {

// Re-runs the replays of posted scores, a few at a time, each in a sandboxed verifier of
// the game version that recorded it. Posts never wait for it: a claim is offered to a
// bounded queue and, when the queue is full, the player already has their share in it, or
// no verifier of its version is configured, it stays pending in the store, where the
// workers look for it again whenever the queue runs dry. A verdict is kept with the claim.
class VerifierPool {
public:
    struct Settings {
        std::map<std::string, std::string> verifiers;  // game version -> program
        int workers = 2;
        size_t queue = 32;
        size_t perPlayer = 2;
        std::string
            workDir;  // where each replay is put for its verifier; a temporary one when empty
        VerifierSandbox::Limits limits;
    };
    struct Verdict {
        bool settled = false;  // false: try again later (no process, or the service stops)
        bool verified = false;
        std::string reason;  // kept with the claim and shown to anyone: the service's own words
        std::string detail;  // what the verifier itself said, for the log only
    };

    VerifierPool(Settings settings, VerificationStore& store);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Never blocks. False when the job was left to wait in the store.
    bool Offer(VerificationStore::Job job);
    // Ends the workers (a verifier running is killed; its claim stays pending).
    void Stop();

    // What a verifier's run says of a claim of postedScore.
    static Verdict Judge(const VerifierSandbox::Result& run, int64_t postedScore,
                         const std::string& replayPath);

    size_t Verified() const { return verified_; }
    size_t Refused() const { return refused_; }

private:
    void Work();
    void Sweep();
    void Verify(const VerificationStore::Job& job);
    bool OfferLocked(VerificationStore::Job& job);

    Settings settings_;
    VerificationStore& store_;
    VerifierSandbox sandbox_;
    std::string ownDir_;  // the temporary work folder, removed at the end
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<VerificationStore::Job> queue_;
    std::set<int64_t> known_;                          // queued or running
    std::unordered_map<std::string, size_t> players_;  // queued or running, per player
    std::mutex sweepMutex_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> verified_{0};
    std::atomic<size_t> refused_{0};
    std::vector<std::thread> workers_;
};

}  // namespace zarvel::score
