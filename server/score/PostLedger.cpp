/*
 * Goes through the posts in order and decides each one against the key its player has at that
 * moment, either unsealed from the store or registered earlier in the same batch. A refused post
 * leaves only a reply; an accepted one is merged into its player's delta. All working state is
 * local and replies is reset first, so a repeated call for a retried transaction starts clean.
 */
#include "PostLedger.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <map>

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
    // Players whose stored key did not unseal. They are refused for the whole batch instead of
    // passing as players without a key, who could register a new one.
    std::map<std::string, std::string, std::less<>> unreadable;
    std::map<std::string, ScoreStore::Delta, std::less<>> deltas;

    for (size_t i = 0; i < posts.size(); ++i) {
        const ScorePost& post = posts[i];
        auto known = keys.find(post.idUser);
        if (known == keys.end()) {
            if (auto s = stored.find(post.idUser); s != stored.end()) {
                if (auto plain = seal_.Unseal(s->second, post.idUser))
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
            // Later posts of this player in the batch are checked against this key, although it is
            // not stored yet.
            keys.emplace(post.idUser, post.key);
            registers = true;
        }

        // Batch 3, position 5 gives 3 * 1048576 + 5 = 3145733, so a later batch sorts after an
        // earlier one.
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
        d.win += post.win;
        d.lose += post.lose;
        d.fail += post.fail;
        if (post.win > 0) d.winSeq = seq;
        if (registers) d.sealedKey = seal_.Seal(post.key, post.idUser);
        replies[i] = kDone;
    }

    std::vector<ScoreStore::Delta> out;
    out.reserve(deltas.size());
    for (auto& [id, d] : deltas) out.push_back(std::move(d));  // sorted by idUser
    return out;
}

}  // namespace zarvel::score
