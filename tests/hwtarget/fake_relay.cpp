// The fake Relay of the target adapter's tests.
#include "fake_relay.h"

#include <gtest/gtest.h>

namespace {
// Plays the relay's side of the connection from plain members, so a test sets registers, memory,
// modes and status and reads back what the adapter sent. The constructor hooks handle() into the
// peer, connects a slot and attaches the adapter to it. Each request except hello is logged, then
// failed if it matches fail_opcode, otherwise served.
constexpr uint32_t handle_core_base = 10; // handle k names core 10 + k
}

std::vector<uint32_t> fake_seq(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

fake_relay::fake_relay()
{
    // Hooked in before connecting, so that a hello sent during the connect finds its handler.
    peer.on_request([this](relay_peer &p, const peer_request &rq) { handle(p, rq); });
    EXPECT_EQ(relay_connect("127.0.0.1", peer.port(), 2, &slot), relay_ok);
    hw_adapter_attach(slot);
    for (uint32_t k = 0; k < 3; k++)
        hw_adapter.handles[k].core = handle_core_base + k;
}

fake_relay::~fake_relay()
{
    // The adapter's state outlives this object, so counters set by a test are detached here.
    hw_set_status_counters(nullptr);
    relay_disconnect(slot);
}

std::vector<fake_request> fake_relay::log()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<uint32_t> fake_relay::opcodes()
{
    std::vector<uint32_t> ops;
    // Works on the copy log() returns, so the lock is not held during the loop.
    for (const fake_request &r : log())
        ops.push_back(r.opcode);
    return ops;
}

void fake_relay::clear_log()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

void fake_relay::handle(relay_peer &p, const peer_request &rq)
{
    if (rq.opcode() == relay_op_hello) return p.answer_standard(rq);
    // Handle 9 stands for a core outside the three known ones; core 11 becomes handle 1.
    fake_request f{.opcode = rq.opcode(), .handle = 9, .word = {}, .payload = rq.payload};
    for (int i = 0; i < 12; i++)
        f.word[i] = rq.word(i);
    uint32_t core = rq.word(relay_rq_core);
    if (core >= handle_core_base && core < handle_core_base + 3) f.handle = core - handle_core_base;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(f);
    }
    // Comes after the logging and before any state change: a failed request is recorded but has no
    // effect.
    if (rq.opcode() == fail_opcode) return p.answer(rq, relay_core_not_responding);
    const std::vector<uint8_t> &pl = rq.payload;
    switch (rq.opcode()) {
    case relay_op_get_state:
        return p.answer(rq, 0, {0, 0, f.handle == 0 ? second_mode : mode});
    case relay_op_get_status:
        return p.answer(rq, 0, {}, std::vector<uint8_t>(status, status + 16));
    case relay_op_get_version: return p.answer(rq, 0, {5, 7});
    case relay_op_read_registers: {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < rq.word(8); i++)
            v.push_back(registers[rq.word(10) + i]);
        return p.answer(rq, 0, {}, peer_be_words(v));
    }
    case relay_op_write_registers:
        for (uint32_t i = 0; i < rq.word(8); i++)
            registers[rq.word(10) + i] = relay_get_be32(&pl[4 * i]);
        return p.answer(rq);
    case relay_op_read_memory: {
        std::vector<uint32_t> v;
        // Word 8 counts bytes, the address counts values: 16 bytes give four consecutive
        // addresses.
        for (uint32_t i = 0; i < rq.word(8) / 4; i++)
            v.push_back(memory[rq.word(5)][rq.word(7) + i]);
        return p.answer(rq, 0, {}, peer_be_words(v));
    }
    case relay_op_write_memory:
    case relay_op_fill_memory: {
        uint32_t width = rq.word(6);
        for (uint32_t i = 0; i < rq.word(8) / width; i++) {
            // A fill repeats its first item, a write steps through the payload. Items are
            // big-endian: width 3 with bytes 12 34 56 stores 0x123456.
            const uint8_t *at = rq.opcode() == relay_op_fill_memory ? &pl[0] : &pl[width * i];
            uint32_t v = 0;
            for (uint32_t k = 0; k < width; k++)
                v = v << 8 | at[k];
            memory[rq.word(5)][rq.word(7) + i] = v;
        }
        return p.answer(rq);
    }
    case relay_op_go: mode = mode_after_go; return p.answer(rq);
    case relay_op_halt: mode = relay_mode_debug; return p.answer(rq);
    case relay_op_reset_run: mode = relay_mode_execute; return p.answer(rq);
    case relay_op_reset_debug: mode = relay_mode_debug; return p.answer(rq);
    default: return p.answer(rq);
    }
}
