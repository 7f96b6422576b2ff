/*
 * Keeps one call counter per operation in a process-wide array indexed by the enum: FailNth arms a
 * slot and zeroes its count, ShouldFail counts calls to it, and Reset disarms all.
 */
#include "platform/core/FaultInjection.h"

#include <array>

namespace handheld::faults {
namespace {

struct Counter {
    int failAt = 0;  // 0: never
    int calls = 0;
};

std::array<Counter, 3>& Counters() {
    static std::array<Counter, 3> counters;
    return counters;
}

}  // namespace

void FailNth(Operation operation, int n) {
    Counters()[static_cast<int>(operation)] = Counter{n, 0};
}

void Reset() { Counters() = {}; }

bool ShouldFail(Operation operation) {
    Counter& counter = Counters()[static_cast<int>(operation)];
    if (counter.failAt == 0)
        return false;
    // FailNth(Write, 2) fails only the second write; later calls count past 2 and go through
    // again.
    return ++counter.calls == counter.failAt;
}

}  // namespace handheld::faults
