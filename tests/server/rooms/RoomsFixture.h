#pragma once
// A running room service and helpers to bring players into it.
#include <gtest/gtest.h>

#include <memory>

#include "server/rooms/Player.h"
#include "server/rooms/ServiceProcess.h"

namespace zarvel::testing {

class RoomsFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.running()) << "zarvel-rooms did not start"; }

    std::unique_ptr<Player> NewPlayer(const std::string& name,
                                      platform::RoomClientSettings settings = {}) {
        return std::make_unique<Player>(service.address(), name, std::move(settings));
    }

    // Connected and in the lobby.
    std::unique_ptr<Player> Connected(const std::string& name) {
        auto p = NewPlayer(name);
        EXPECT_TRUE(p->client.Connect("v1.0"));
        EXPECT_TRUE(PumpUntil({p.get()}, [&] { return p->client.InLobby(); })) << name;
        return p;
    }

    // host created a room of this name and guest joined it.
    void Meet(Player& host, Player& guest, const std::string& room = "") {
        ASSERT_TRUE(host.client.CreateRoom(room));
        ASSERT_TRUE(PumpUntil({&host}, [&] { return host.client.InRoom(); }));
        ASSERT_TRUE(guest.client.JoinRoom(host.client.CurrentRoom()->name));
        ASSERT_TRUE(PumpUntil({&host, &guest}, [&] {
            return guest.client.InRoom() && host.client.Members().size() == 2;
        }));
    }

    ServiceProcess service;
};

}  // namespace zarvel::testing
