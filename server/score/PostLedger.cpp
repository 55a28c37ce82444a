#include "PostLedger.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <map>

#include "RateLimiter.h"

namespace zarvel::score {
namespace {

// The sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both; its running
// time does not depend on where the keys differ.
bool SameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::vector<ScoreStore::Delta> PostLedger::Settle(const std::vector<ScorePost>& posts,
                                                  const ScoreStore::StoredKeys& stored,
                                                  int64_t batchNumber,
                                                  std::vector<std::string>& replies) const {
    replies.assign(posts.size(), {});
    // Device key (hex) of each player as the batch goes: stored, or registered in it.
    std::map<std::string, std::string, std::less<>> keys;
    std::map<std::string, std::string, std::less<>> unreadable;
    std::map<std::string, ScoreStore::Delta, std::less<>> deltas;

    // The number of each keyed player's last accepted post as the batch goes.
    std::map<std::string, int64_t, std::less<>> numbers;

    for (size_t i = 0; i < posts.size(); ++i) {
        const ScorePost& post = posts[i];
        auto known = keys.find(post.idUser);
        if (known == keys.end()) {
            if (auto s = stored.find(post.idUser); s != stored.end()) {
                if (auto plain = seal_.Unseal(s->second.sealedKey, post.idUser))
                    known = keys.emplace(post.idUser, *plain).first;
                else
                    unreadable.emplace(post.idUser, "");
            }
        }
        if (unreadable.count(post.idUser)) {
            replies[i] = "Key unreadable";
            continue;
        }
        bool registers = false;
        if (known != keys.end()) {
            if (!post.key.empty() && !SameKey(post.key, known->second)) {
                replies[i] = "Key already registered";
                continue;
            }
            if (!ScoreSignature::Check(known->second, post.sent, post.sign)) {
                replies[i] = post.sign.empty() ? "Unsigned" : "Bad signature";
                continue;
            }
        } else if (!post.key.empty()) {
            // First use of a key: the post must already be signed with it.
            if (!ScoreSignature::Check(post.key, post.sent, post.sign)) {
                replies[i] = "Bad signature";
                continue;
            }
            registers = true;
        }

        // A keyed player's post is its own now; whether it is new is its number's say.
        const bool keyed = known != keys.end() || registers;
        bool races = true;
        int64_t* last = nullptr;
        if (keyed) {
            auto n = numbers.find(post.idUser);
            if (n == numbers.end()) {
                const auto s = stored.find(post.idUser);
                n = numbers.emplace(post.idUser, s == stored.end() ? 0 : s->second.postSeq).first;
            }
            last = &n->second;
            if (post.seq > 0 && post.seq <= *last) {
                replies[i] = kReplayed;
                continue;
            }
            if (post.seq == 0 && *last > 0) {
                replies[i] = kUnnumbered;
                continue;
            }
            // An unnumbered post of an older game may be a copy: its races are not counted.
            races = post.seq > 0;
        }
        if (post.allowance) {
            if (!post.admitted) post.admitted = post.allowance->Allow(post.idUser);
            if (!*post.admitted) {
                replies[i] = kTooMany;
                continue;
            }
        }
        if (registers) keys.emplace(post.idUser, post.key);
        if (last && post.seq > 0) *last = post.seq;

        const int64_t seq = batchNumber * kSeqPerBatch + int64_t(i);
        auto [it, fresh] = deltas.try_emplace(post.idUser);
        ScoreStore::Delta& d = it->second;
        if (fresh) {
            d.idUser = post.idUser;
            d.score = post.score;
            d.scoreSeq = seq;
        } else if (post.score > d.score) {
            d.score = post.score;
            d.scoreSeq = seq;
        }
        d.name = post.name;
        d.avatar = post.avatar;
        d.country = post.country;
        if (races) {
            d.win += post.win;
            d.lose += post.lose;
            d.fail += post.fail;
            if (post.win > 0) d.winSeq = seq;
        }
        if (last) d.postSeq = *last;
        if (registers) d.sealedKey = seal_.Seal(post.key, post.idUser);
        replies[i] = kDone;
    }

    std::vector<ScoreStore::Delta> out;
    out.reserve(deltas.size());
    for (auto& [id, d] : deltas) out.push_back(std::move(d));  // sorted by idUser
    return out;
}

}  // namespace zarvel::score
