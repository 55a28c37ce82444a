#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "KeySeal.h"
#include "Numbered.h"
#include "PostLedger.h"
#include "RateLimiter.h"

namespace zarvel::score {
namespace {

// One seal for the whole program, made on the first call from a fixed key, so the tests can open
// what a ledger sealed.
const KeySeal& Seal() {
    static const KeySeal seal(std::string(32, 'k'));
    return seal;
}

// Fills in the same values twice: sent holds the texts that SignedPost signs, in signing order,
// and the other fields hold the parsed values. Keep both in step when changing one.
ScorePost Post(const std::string& id, int64_t score, int64_t win = 0,
               const std::string& name = "Ann") {
    ScorePost p;
    p.sent = {"useZarvel",         id,  name, "Null", std::to_string(score), "VN",
              std::to_string(win), "0", "0"};
    p.idUser = id;
    p.name = name;
    p.avatar = "Null";
    p.country = "VN";
    p.score = score;
    p.win = win;
    return p;
}

// The signature covers p.sent, so it is made after Post has filled that in. The key itself travels
// with the post only when offer is set, which is how a device registers.
ScorePost SignedPost(const std::string& id, int64_t score, const std::string& key, bool offer) {
    ScorePost p = Post(id, score);
    p.sign = ScoreSignature::Sign(key, p.sent);
    if (offer) p.key = key;
    return p;
}

TEST(KeySealTest, OpensOnlyWhatItSealedForTheSameContext) {
    const KeySeal other(std::string(32, 'o'));
    const std::string box = Seal().Seal("device key", "dev01");
    EXPECT_EQ(Seal().Unseal(box, "dev01"), std::optional<std::string>("device key"));
    EXPECT_EQ(box.find("device key"), std::string::npos);
    EXPECT_NE(Seal().Seal("device key", "dev01"), box) << "a fresh nonce each time";
    EXPECT_FALSE(Seal().Unseal(box, "dev02"));
    EXPECT_FALSE(other.Unseal(box, "dev01"));
    std::string tampered = box;
    // One flipped bit must make the whole box unreadable, not yield altered text.
    tampered[14] ^= 1;
    EXPECT_FALSE(Seal().Unseal(tampered, "dev01"));
    EXPECT_FALSE(Seal().Unseal("short", "dev01"));
}

TEST(KeySealTest, KeyFileIsMadePrivateOnceAndReadAgain) {
    const auto dir =
        std::filesystem::temp_directory_path() / (test::Numbered("zarvel-seal-", getpid()));
    // Clears what an earlier process with the same id may have left. Neither dir nor "sub" exists
    // now, so OpenFile has to make the folders too.
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "sub" / "seal.key").string();
    std::string error;
    auto first = KeySeal::OpenFile(path, &error);
    ASSERT_TRUE(first) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto again = KeySeal::OpenFile(path, &error);
    ASSERT_TRUE(again) << error;
    // Opening with the second seal what the first one sealed shows that the key was read back, not
    // made anew.
    EXPECT_EQ(again->Unseal(first->Seal("x", "id"), "id"), std::optional<std::string>("x"));
    std::ofstream(path) << "not a key\n";
    EXPECT_FALSE(KeySeal::OpenFile(path, &error));
    EXPECT_NE(error.find("64 hex digits"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(PostLedgerTest, FoldsABatchIntoOneDeltaPerPlayer) {
    PostLedger ledger(Seal());
    std::vector<std::string> replies;
    const auto deltas = ledger.Settle({Post("b", 300, 1), Post("a", 100), Post("b", 500, 0, "Bob"),
                                       Post("b", 500, 2, "Bo"), Post("b", 200, 0, "B")},
                                      {}, 7, replies);
    EXPECT_EQ(replies, std::vector<std::string>(5, "Done"));
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0].idUser, "a");  // in idUser order, the order rows are locked in
    const auto& b = deltas[1];
    EXPECT_EQ(b.score, 500);
    // 500 was first reached by the third post of batch 7.
    EXPECT_EQ(b.scoreSeq, 7 * PostLedger::kSeqPerBatch + 2);
    // Wins add up over b's four posts: 1 + 0 + 2 + 0 = 3. The last of them to add any has index 3
    // in the batch, hence winSeq. The repeated 500 at that index leaves scoreSeq at index 2.
    EXPECT_EQ(b.win, 3);
    EXPECT_EQ(b.winSeq, 7 * PostLedger::kSeqPerBatch + 3);
    EXPECT_EQ(b.name, "B");  // the last post's name
    EXPECT_TRUE(b.sealedKey.empty());
}

TEST(PostLedgerTest, RegistersOnFirstUseAndThenDemandsTheSignature) {
    PostLedger ledger(Seal());
    const std::string key(64, 'c');
    const std::string other(64, 'd');
    std::vector<std::string> replies;
    const auto deltas =
        ledger.Settle({Post("old", 10), SignedPost("dev", 100, key, true), Post("dev", 900),
                       SignedPost("dev", 800, other, false), SignedPost("dev", 700, other, true),
                       SignedPost("dev", 200, key, false), SignedPost("bad", 5, key, false)},
                      {}, 1, replies);
    EXPECT_EQ(replies, (std::vector<std::string>{"Done", "Done", "Unsigned", "Bad signature",
                                                 "Key already registered", "Done", "Done"}));
    ASSERT_EQ(deltas.size(), 3u);
    const auto& dev = deltas[1];
    EXPECT_EQ(dev.idUser, "dev");
    EXPECT_EQ(dev.score, 200);
    EXPECT_EQ(Seal().Unseal(dev.sealedKey, "dev"), std::optional<std::string>(key));
    EXPECT_EQ(dev.sealedKey.find(key), std::string::npos);
    // An unregistered id's signature is not looked at.
    EXPECT_TRUE(deltas[0].sealedKey.empty());

    // Next batch: the key is stored.
    const ScoreStore::StoredKeys stored = {{"dev", dev.sealedKey}};
    ledger.Settle({Post("dev", 1000), SignedPost("dev", 300, key, false)}, stored, 2, replies);
    EXPECT_EQ(replies, (std::vector<std::string>{"Unsigned", "Done"}));
    // A stored key the seal cannot open refuses every post of that player.
    ledger.Settle({SignedPost("dev", 300, key, false)},
                  {{"dev", ScoreStore::StoredPlayer{"garbage-box-of-bytes-xx"}}}, 3, replies);
    EXPECT_EQ(replies, std::vector<std::string>{"Key unreadable"});
}

ScorePost NumberedPost(const std::string& id, int64_t win, const std::string& key, int64_t seq,
                       bool offer = false) {
    ScorePost p = Post(id, 100, win);
    p.seq = seq;
    p.sent.seq = std::to_string(seq);
    p.sign = ScoreSignature::Sign(key, p.sent);
    if (offer) p.key = key;
    return p;
}

TEST(PostLedgerTest, ANumberedPostCountsOnceAndOnlyAfterAnOlderOne) {
    PostLedger ledger(Seal());
    const std::string key(64, 'c');
    std::vector<std::string> replies;
    auto deltas = ledger.Settle({NumberedPost("dev", 2, key, 5, true), NumberedPost("dev", 2, key, 5),
                                 NumberedPost("dev", 1, key, 4), NumberedPost("dev", 3, key, 9),
                                 SignedPost("dev", 100, key, false)},
                                {}, 1, replies);
    EXPECT_EQ(replies, (std::vector<std::string>{"Done", "Replayed post", "Replayed post", "Done",
                                                 "Unnumbered post: update the game"}));
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_EQ(deltas[0].win, 5);
    EXPECT_EQ(deltas[0].postSeq, 9);
    // The next batch knows the stored number.
    const ScoreStore::StoredKeys stored = {{"dev", {deltas[0].sealedKey, 9}}};
    deltas = ledger.Settle({NumberedPost("dev", 1, key, 9), NumberedPost("dev", 1, key, 10)},
                           stored, 2, replies);
    EXPECT_EQ(replies, (std::vector<std::string>{"Replayed post", "Done"}));
    EXPECT_EQ(deltas.at(0).postSeq, 10);
}

TEST(PostLedgerTest, OnlyThePlayersOwnPostsSpendItsAllowanceAndOnlyOnce) {
    PostLedger ledger(Seal());
    const std::string key(64, 'c');
    const std::string other(64, 'd');
    RateLimiter limit(RateLimiter::Rule{0.001, 2});
    const ScoreStore::StoredKeys stored = {{"dev", {Seal().Seal(key, "dev"), 1}}};
    std::vector<ScorePost> posts = {Post("dev", 900),  NumberedPost("dev", 0, other, 7),
                                    NumberedPost("dev", 0, key, 1), NumberedPost("dev", 0, key, 2),
                                    NumberedPost("dev", 0, key, 3), NumberedPost("dev", 0, key, 4)};
    for (auto& p : posts) p.allowance = &limit;
    const std::vector<std::string> expected = {"Unsigned",      "Bad signature", "Replayed post",
                                               "Done",          "Done",          "Too many posts"};
    std::vector<std::string> replies;
    ledger.Settle(posts, stored, 1, replies);
    EXPECT_EQ(replies, expected);
    // A store that runs the transaction again gets the same answers.
    ledger.Settle(posts, stored, 1, replies);
    EXPECT_EQ(replies, expected);
}

}  // namespace
}  // namespace zarvel::score
