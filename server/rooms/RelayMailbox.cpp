#include "RelayMailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

namespace zarvel::roomservice {

void RelayMailbox::Batch::Add(Mail mail, std::span<const uint8_t> head,
                              std::span<const uint8_t> body) {
    mail.offset = uint32_t(bytes.size());
    mail.length = uint32_t(head.size() + body.size());
    bytes.insert(bytes.end(), head.begin(), head.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    mails.push_back(mail);
}

RelayMailbox::RelayMailbox() : event_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

RelayMailbox::~RelayMailbox() {
    if (event_ >= 0) close(event_);
}

void RelayMailbox::Post(Batch& batch) {
    if (batch.empty()) return;
    {
        std::lock_guard guard(lock_);
        if (pending_.empty()) {
            std::swap(pending_, batch);
        } else {
            uint32_t base = uint32_t(pending_.bytes.size());
            pending_.bytes.insert(pending_.bytes.end(), batch.bytes.begin(), batch.bytes.end());
            for (Mail m : batch.mails) {
                m.offset += base;
                pending_.mails.push_back(m);
            }
        }
        hasMail_.store(true, std::memory_order_seq_cst);
    }
    batch.clear();
    // Either the owner, going to sleep, sees the mail, or this sees it asleep: both flags
    // are sequentially consistent. The first sender to see it asleep wakes it.
    if (sleeping_.exchange(false, std::memory_order_seq_cst)) Wake();
}

void RelayMailbox::Take(Batch& into) {
    into.clear();
    std::lock_guard guard(lock_);
    std::swap(pending_, into);
    hasMail_.store(false, std::memory_order_relaxed);
}

bool RelayMailbox::Sleep() {
    sleeping_.store(true, std::memory_order_seq_cst);
    return hasMail_.load(std::memory_order_seq_cst);
}

void RelayMailbox::Awake(bool woken) {
    sleeping_.store(false, std::memory_order_relaxed);
    uint64_t count;
    if (woken && event_ >= 0) (void)!read(event_, &count, sizeof count);
}

void RelayMailbox::Wake() {
    uint64_t one = 1;
    if (event_ >= 0) (void)!write(event_, &one, sizeof one);
}

}  // namespace zarvel::roomservice
