// A fake Relay for the target adapter's tests: a scripted peer answering
// with a small model of one core (its mode, status bytes, registers and
// memory words) and logging each request with the core word it named.
// The adapter's three handles are given different core words so that the
// log shows which handle each request went to.
#pragma once

#include <map>
#include <mutex>

#include "hwtarget/hw_adapter_internal.h"
#include "relay_peer.h"

struct fake_request {
    uint32_t opcode;
    uint32_t handle; // 0, 1 or 2 by the core word; 9 when no handle's
    uint32_t word[12];
    std::vector<uint8_t> payload;
};

class fake_relay {
public:
    fake_relay();
    ~fake_relay();

    // The requests since the last clear, hello excluded.
    std::vector<fake_request> log();
    std::vector<uint32_t> opcodes();
    void clear_log();

    // Model state; change it only while no request is in flight.
    relay_core_mode mode = relay_mode_debug;        // the core under debug
    relay_core_mode second_mode = relay_mode_debug; // what handle 0 reports
    uint8_t status[16] = {};
    std::map<uint32_t, uint32_t> registers;
    std::map<uint32_t, uint32_t> memory[3]; // by space: values as the Relay holds them
    uint32_t fail_opcode = 99;              // answered with status 5
    relay_core_mode mode_after_go = relay_mode_execute;

    uint32_t slot = 0;
    relay_peer peer;

private:
    void handle(relay_peer &p, const peer_request &rq);
    std::mutex mutex_;
    std::vector<fake_request> log_;
};

// The refresh's three requests.
inline const std::vector<uint32_t> fake_refresh = {relay_op_get_status, relay_op_get_state,
                                                   relay_op_get_state};
std::vector<uint32_t> fake_seq(std::initializer_list<std::vector<uint32_t>> parts);
