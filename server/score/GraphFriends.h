#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GraphDatabase.h"

namespace zarvel::score {

// Who is whose friend (always both ways), the score each account keeps on the friends
// service, and the shares a player posts to the friends' feed.
class GraphFriends {
public:
    struct ScoreRow {
        std::string id;
        std::string name;
        int64_t score = 0;
    };
    struct Post {
        std::string id;
        std::string fromId;
        std::string fromName;
        std::string link;
        std::string name;
        std::string description;
        std::string picture;
    };
    static constexpr int kFeedLimit = 50;

    explicit GraphFriends(GraphDatabase& db) : db_(db) {}

    static void MakeFriends(GraphDatabase::Session& s, const std::string& a, const std::string& b);
    // The caller's own scores and those of the caller's friends may be read.
    bool MayRead(const std::string& caller, const std::string& id);
    std::optional<ScoreRow> Score(const std::string& id);
    void SetScore(const std::string& id, int64_t score, int64_t nowMs);
    // The caller and the friends with a score, highest first (ties: who stored it first).
    std::vector<ScoreRow> AppScores(const std::string& caller, int limit);

    std::string AddPost(const std::string& account, const Post& post, int64_t nowMs);
    // The newest posts of the caller and of the caller's friends.
    std::vector<Post> Feed(const std::string& caller);

private:
    GraphDatabase& db_;
};

}  // namespace zarvel::score
