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
    // The device's signing key: made at first use and kept in the enciphered store.
    static std::string DeviceKey();
    static bool KeyKnown();
    static std::string PostAddress();
    static platform::HttpForm BoardForm(Board board);
    static std::string BoardAddress(Board board);

    // The post's reply: exactly "Done" accepts (and clears the race counters).
    static bool ApplyPostReply(std::string_view body);
    // Rows of a board reply; "null" and the empty text have none.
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
