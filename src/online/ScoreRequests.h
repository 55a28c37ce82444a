#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Task.h"
#include "platform/http/HttpForm.h"

namespace zarvel {

// One line of a board reply: name, picture address, value; index is the line's number in
// the reply (blank lines keep their number).
struct BoardRow {
    int index = 0;
    std::string name;
    std::string avatar;
    std::string value;
    bool verified = false;  // the service re-ran the run behind this score
};

// The score service's requests and replies, shared by the rankings page, the lobby and
// the rival list.
class ScoreRequests {
public:
    enum class Board { World, Country, Multiplayer };

    // The score post of the player as the registry and the store hold it now; empty
    // idUser means the device has no identifier ("Null") and nothing is to be sent.
    // The score post, signed with the device's key (and carrying the key until the service
    // has accepted a post).
    static platform::HttpForm PostForm();
    // The nine fields of the post alone, as the service's protocol lists them.
    static platform::HttpForm UnsignedPostForm();
    // The device's signing key: made at first use and kept in the enciphered store. A new
    // key comes with a new player id: the service files a key under an id once.
    static std::string DeviceKey();
    static bool KeyKnown();
    // The idUser of this profile's player: its own, made with its key, so that two
    // profiles (or a store made anew) are two players and none is locked out by another's
    // key. An installation from before, whose key the service has under the device id,
    // goes on as the device.
    static std::string PlayerId();
    // The number of the next score post, greater than every one before it on this
    // profile (the service refuses a post whose number it has seen); kept at once.
    static std::string NextPostNumber();
    static std::string PostAddress();
    // Where the session keeps its replays (the data directory's replays/ folder).
    static void SetReplayFolder(std::string folder);
    // The best run's replay in base64, for the post's "replay" field: empty when there is
    // none, it is not the run of the best score posted, or it is too large to send.
    static std::string BestRunReplay();
    static platform::HttpForm BoardForm(Board board);
    static std::string BoardAddress(Board board);

    // The post's reply: exactly "Done" accepts (and clears the race counters). When the
    // service has another key under this player's id, the profile takes a fresh id (the
    // old record stays as it is) and the next post registers the key under it.
    static bool ApplyPostReply(std::string_view body);
    // Rows of a board reply; "null" and the empty text have none. A fourth field "1" (the
    // world and country boards are asked for it) marks a verified score.
    static std::vector<BoardRow> ParseBoard(std::string_view body);
    // The stored country, "Null" when none.
    static std::string StoredCountry();
    // The device identifier, or "Null".
    static std::string DeviceId();

    // The score post as a task of its owner, polling finely for up to Modules::maxTime and
    // then waiting for the reply however long it takes; done(accepted). A device without
    // an identifier sends nothing and counts as accepted.
    static platform::Task Post(std::function<void(bool accepted)> done);
    // A board request the same way; done(rows), none for "null", the empty text or a
    // failed transfer.
    static platform::Task FetchBoard(Board board,
                                     std::function<void(std::vector<BoardRow> rows)> done);
};

}  // namespace zarvel
