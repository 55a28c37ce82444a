#include "GroupCommitter.h"

#include <pthread.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace zarvel::score {

GroupCommitter::GroupCommitter(ScoreStore& store, const PostLedger& ledger, AfterCommit afterCommit)
    : store_(store), ledger_(ledger), afterCommit_(std::move(afterCommit)) {
    deliverer_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "score-answers");
        Deliver();
    });
    for (size_t i = 0; i < std::max<size_t>(1, store.Writers()); ++i)
        writers_.emplace_back([this] {
            // Named for top, perf and the load tool's processor count per post.
            pthread_setname_np(pthread_self(), "score-writer");
            Run();
        });
}

GroupCommitter::~GroupCommitter() {
    Stop();
}

std::future<std::string> GroupCommitter::Submit(ScorePost post) {
    auto reply = std::make_shared<std::promise<std::string>>();
    auto future = reply->get_future();
    Submit(std::move(post), [reply](std::string answer) { reply->set_value(std::move(answer)); });
    return future;
}

void GroupCommitter::Submit(ScorePost post, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            answer(kStopping);
            return;
        }
        queue_.push_back({std::move(post), std::move(answer)});
    }
    // Every post may wake an idle writer: a store with several commits at once keeps
    // them all busy (with no writer waiting this costs no system call).
    wake_.notify_one();
}

void GroupCommitter::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : writers_)
        if (w.joinable()) w.join();
    {
        std::lock_guard lock(deliveryMutex_);
        delivered_ = true;
    }
    deliveryWake_.notify_all();
    if (deliverer_.joinable()) deliverer_.join();
}

void GroupCommitter::Deliver() {
    std::vector<Delivery> taken;
    for (;;) {
        {
            std::unique_lock lock(deliveryMutex_);
            deliveryWake_.wait(lock, [this] { return delivered_ || !deliveries_.empty(); });
            if (deliveries_.empty()) return;
            taken.swap(deliveries_);
        }
        for (Delivery& d : taken)
            for (size_t i = 0; i < d.answers.size(); ++i) d.answers[i](std::move(d.replies[i]));
        taken.clear();
    }
}

size_t GroupCommitter::Batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

size_t GroupCommitter::Posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

void GroupCommitter::Run() {
    std::vector<Pending> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to answer
            // With 5000 posts waiting, this batch takes 4096 and leaves 904 for the next round.
            const size_t take = std::min(queue_.size(), kMaxBatch);
            batch.assign(std::make_move_iterator(queue_.begin()),
                         std::make_move_iterator(queue_.begin() + take));
            queue_.erase(queue_.begin(), queue_.begin() + take);
        }
        CommitBatch(batch);
        batch.clear();
    }
}

void GroupCommitter::CommitBatch(std::vector<Pending>& batch) {
    std::vector<ScorePost> posts;
    std::vector<std::string> ids;
    posts.reserve(batch.size());
    for (Pending& p : batch) {
        ids.push_back(p.post.idUser);
        posts.push_back(std::move(p.post));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    std::vector<std::string> replies;
    std::vector<ScoreStore::Delta> written;
    try {
        store_.Commit(ids, [&](const ScoreStore::StoredKeys& keys, int64_t batchNumber) {
            written = ledger_.Settle(posts, keys, batchNumber, replies);
            return written;
        });
        if (afterCommit_) afterCommit_(written);
    } catch (const std::exception& e) {
        spdlog::error("a batch of {} posts was not stored: {}", batch.size(), e.what());
        replies.assign(batch.size(), kStorageFailed);
    }
    {
        std::lock_guard lock(mutex_);
        ++batches_;
        posts_ += batch.size();
    }
    Delivery delivery;
    delivery.answers.reserve(batch.size());
    for (Pending& p : batch) delivery.answers.push_back(std::move(p.answer));
    delivery.replies = std::move(replies);
    bool first = false;
    {
        std::lock_guard lock(deliveryMutex_);
        deliveries_.push_back(std::move(delivery));
        first = deliveries_.size() == 1;
    }
    if (first) deliveryWake_.notify_one();
}

}  // namespace zarvel::score
