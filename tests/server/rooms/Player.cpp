/*
 * Runs a real room client inside a test and keeps what its callbacks report, so a test can search
 * it afterwards. The constructor adjusts the settings and registers the listener; from then on the
 * pump functions service the listed clients while a test waits for a condition. A player left off
 * that list is not serviced, which is how a test plays a silent device.
 */
#include "server/rooms/Player.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zarvel::testing {

namespace {
platform::RoomClientSettings WithAddress(platform::RoomClientSettings s, const std::string& address,
                                         const std::string& name) {
    if (s.regions.empty()) s.regions = {address};
    s.playerName = name;
    // Upper limits for this and the ping interval: a test that asks for 500 ms keeps it, while
    // 5000 becomes 1500.
    s.timeoutMs = std::min(s.timeoutMs, 1500);
    s.pingIntervalMs = std::min(s.pingIntervalMs, 100);
    // A probe time set by the test, such as 2500, is kept; one equal to the default becomes 400.
    if (s.regionProbeMs == platform::RoomClientSettings{}.regionProbeMs) s.regionProbeMs = 400;
    return s;
}
}  // namespace

Player::Player(const std::string& address, const std::string& name,
               platform::RoomClientSettings settings)
    : client(WithAddress(std::move(settings), address, name)) {
    // Set in the body, once the fields that the callbacks write to have been constructed.
    client.SetListener(this);
}

bool Player::Heard(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
}

size_t Player::Count(const std::string& event) const {
    return std::count(events.begin(), events.end(), event);
}

void Player::OnMemberLeft(const platform::RoomMember& m) {
    // Recorded before the hook runs, so events the hook causes come after it.
    events.push_back("member-left:" + m.name);
    if (onMemberLeft) onMemberLeft();
}

void Player::OnDisconnected(platform::RoomDisconnect cause, const std::string& reason) {
    events.push_back("disconnected");
    disconnectCause = cause;
    disconnectReason = reason;
}

void Player::OnRpcReceived(const platform::RoomCall& call) {
    events.push_back("rpc:" + call.name);
    calls.push_back(call);
}

void Player::OnStreamReceived(const platform::RoomObject& o,
                              std::span<const platform::RoomValue> items) {
    streams.push_back({o.name, {items.begin(), items.end()}});
}

bool PumpUntil(const std::vector<Player*>& players, const std::function<bool()>& check,
               int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The check comes before the clock, so it runs at least once even with a timeout of 0.
    while (!check()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        for (Player* p : players) p->client.Service(0);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

void PumpFor(const std::vector<Player*>& players, int ms) {
    PumpUntil(
        players, [] { return false; }, ms);
}

}  // namespace zarvel::testing
