// A test connected to a scripted Relay peer.
#pragma once

#include <gtest/gtest.h>

#include "hwtarget/relay_client.h"
#include "relay_peer.h"

// Gives each test a fresh peer and empties the client's slot table in TearDown, while that peer
// still runs, so the next test starts again at slot 0.
class RelayTest : public ::testing::Test {
protected:
    relay_peer peer;
    uint32_t slot = 99;

    void connect(uint32_t seconds = 5)
    {
        ASSERT_EQ(relay_connect("127.0.0.1", peer.port(), seconds, &slot), relay_ok);
    }
    relay_core_handle core() const { return {.connection = slot, .converter = 0, .core = 0}; }
    void TearDown() override
    {
        for (uint32_t i = 0; i < relay_slot_count; i++)
            relay_disconnect(i);
    }
};
