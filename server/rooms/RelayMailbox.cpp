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
    bool wasEmpty;
    {
        std::lock_guard guard(lock_);
        wasEmpty = pending_.empty();
        if (wasEmpty) {
            std::swap(pending_, batch);
        } else {
            uint32_t base = uint32_t(pending_.bytes.size());
            pending_.bytes.insert(pending_.bytes.end(), batch.bytes.begin(), batch.bytes.end());
            for (Mail m : batch.mails) {
                m.offset += base;
                pending_.mails.push_back(m);
            }
        }
    }
    batch.clear();
    if (wasEmpty) Wake();
}

void RelayMailbox::Take(Batch& into) {
    into.clear();
    uint64_t count;
    // Read before taking: a post after the take wakes the owner again.
    if (event_ >= 0) (void)!read(event_, &count, sizeof count);
    std::lock_guard guard(lock_);
    std::swap(pending_, into);
}

void RelayMailbox::Wake() {
    uint64_t one = 1;
    if (event_ >= 0) (void)!write(event_, &one, sizeof one);
}

}  // namespace zarvel::roomservice
