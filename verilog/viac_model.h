// The entry points of the generated Viterbi accelerator model that the
// `viac` peripheral drives.  An instance is four blocks of 32-bit words,
// always passed in the order A, B, C, D: A and B the model's two signal
// blocks (B[0] the model time, 0xFFFFFFFF before time 0), C the device's
// bus_pins record, D the fourteen words it shares with the registers.
#pragma once

#include <cstdint>

constexpr int viac_d_words = 14;
constexpr int viac_b_words = 890;
constexpr int viac_a_words = 840;

// Placement of the blocks in the `viac` register state.
constexpr int viac_state_d = 0;
constexpr int viac_state_b = viac_state_d + viac_d_words;
constexpr int viac_state_a = viac_state_b + viac_b_words;
constexpr int viac_state_words = 1759;
static_assert(viac_state_b == 14 && viac_state_a == 904 &&
              viac_state_a + viac_a_words <= viac_state_words);

constexpr uint32_t viac_time_unstarted = 0xFFFFFFFF;

// The model time becomes 0xFFFFFFFF.
void viac_reset(uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);
// Runs the model until its time reaches `target`, in every simulation
// mode; the model calls the DSP-memory user tasks from here.
void viac_advance(uint32_t target, uint32_t *A, uint32_t *B, uint32_t *C, uint32_t *D);

// The stand-in of the model runs one queued user-task call during its next
// advance, as the model's DMA port would; the call's arguments are copied
// back into the record, and `done` is set.
struct viac_standin_task {
    const char *task;
    int32_t count;
    struct {
        uint32_t lo, hi, kind;
    } args[2];
    int done;
};
extern viac_standin_task *viac_standin_queued;
