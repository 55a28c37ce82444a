#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PostLedger.h"
#include "ScorePost.h"
#include "ScoreStore.h"

namespace zarvel::score {

// Posts that arrive together share one transaction: a writer thread takes every post
// waiting while the previous commit was on its way to the disk, settles them as one
// batch, commits, and only then answers each of them. The durable commit is what makes
// a "Done"; throughput comes from sharing it, not from weakening it. There are as many
// writer threads as the store lets commit at once.
class GroupCommitter {
public:
    static constexpr size_t kMaxBatch = 4096;
    static constexpr const char* kStorageFailed = "Storage unavailable, try again";
    static constexpr const char* kStopping = "Service stopping";

    using AfterCommit = std::function<void(const std::vector<ScoreStore::Delta>&)>;
    // Gets the answer to a post, on the writer's thread: it should hand the answer on
    // and return, as the rest of the batch waits for it.
    using Answer = std::function<void(std::string)>;

    // afterCommit (may be empty) gets what each durable commit wrote, before its posts
    // are answered.
    GroupCommitter(ScoreStore& store, const PostLedger& ledger, AfterCommit afterCommit = {});
    ~GroupCommitter();

    // The answer to the post, once its batch is committed (or has failed).
    std::future<std::string> Submit(ScorePost post);
    // The same, handed to answer (at once when stopping) rather than waited for.
    void Submit(ScorePost post, Answer answer);
    // Answers everything already submitted, then ends the writer. Later posts are
    // answered kStopping.
    void Stop();

    // Batches and posts committed so far, for the log.
    size_t Batches() const;
    size_t Posts() const;

private:
    struct Pending {
        ScorePost post;
        Answer answer;
    };

    // A committed batch's answers, handed on by a thread of their own so that the writer
    // goes on to the next batch while they go out.
    struct Delivery {
        std::vector<Answer> answers;
        std::vector<std::string> replies;
    };

    void Run();
    void CommitBatch(std::vector<Pending>& batch);
    void Deliver();

    ScoreStore& store_;
    const PostLedger& ledger_;
    AfterCommit afterCommit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    size_t batches_ = 0;
    size_t posts_ = 0;
    std::vector<std::thread> writers_;
    std::mutex deliveryMutex_;
    std::condition_variable deliveryWake_;
    std::vector<Delivery> deliveries_;
    bool delivered_ = false;  // the writers are done: deliver what is left and end
    std::thread deliverer_;
};

}  // namespace zarvel::score
