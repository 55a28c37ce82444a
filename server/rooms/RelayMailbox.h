#pragma once
// A relay thread's inbox: what other relay threads hand it for its own peers (a stream
// frame's copy, a room message, a room that ended). Each sender gathers what a round of its
// own produced for this thread and posts it in one go, so the lock is taken once a round per
// pair of threads, never per frame. A busy owner looks at its inbox after each of its own
// rounds; only an owner asleep in its socket wait is woken, through an event descriptor it
// watches beside its sockets (a wake-up is a system call and a switch of task on each side,
// which on a busy service would cost more than the frames it carries).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace zarvel::roomservice {

class RelayMailbox {
public:
    enum class Kind : uint8_t {
        Stream,    // bytes: a frame's prefix and items, sent as the stream channel's own
        Reliable,  // bytes: an encoded room message
        RoomEnded  // its master left: the peer is out of the room (`from` is the master)
    };
    struct Mail {
        Kind kind = Kind::Reliable;
        uint32_t peer = 0;     // the receiving peer
        uint64_t roomSeq = 0;  // the room it is about: dropped once the peer is out of it
        uint32_t from = 0;
        int64_t arrivalNs = 0;            // a frame's arrival at the machine, for the relay times
        uint32_t offset = 0, length = 0;  // in the batch's bytes
    };
    struct Batch {
        std::vector<Mail> mails;
        std::vector<uint8_t> bytes;
        bool empty() const { return mails.empty(); }
        void clear() {
            mails.clear();
            bytes.clear();
        }
        void Add(Mail mail, std::span<const uint8_t> head, std::span<const uint8_t> body);
    };

    RelayMailbox();
    ~RelayMailbox();
    RelayMailbox(const RelayMailbox&) = delete;
    RelayMailbox& operator=(const RelayMailbox&) = delete;

    // The descriptor to watch; readable once the owner was woken. -1 when none could be made.
    int fd() const { return event_; }
    // Appends a batch (left empty); wakes the owner when it is asleep.
    void Post(Batch& batch);
    // Whether mail waits (the owner's quick look between rounds).
    bool HasMail() const { return hasMail_.load(std::memory_order_acquire); }
    // Everything posted so far, in the order it was posted (`into` is swapped with it).
    void Take(Batch& into);
    // The owner is about to wait on its descriptors: answers whether mail already waits
    // (then it should not wait). Any post from here on wakes it.
    bool Sleep();
    // The owner is back from its wait; with `woken`, its descriptor was readable.
    void Awake(bool woken);
    // Wakes the owner with no mail (to stop, say).
    void Wake();

private:
    std::mutex lock_;
    Batch pending_;
    std::atomic<bool> hasMail_{false};
    std::atomic<bool> sleeping_{false};
    int event_ = -1;
};

}  // namespace zarvel::roomservice
