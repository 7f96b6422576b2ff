#pragma once
// A test seam in the file layer: makes the n-th write, sync or rename from now on fail,
// the way a full or failing store would.

namespace handheld::faults {

enum class Operation { Write, Sync, Rename };

// The n-th call (1-based) of the operation after this call fails; 0 disarms it.
void FailNth(Operation operation, int n);
// Disarms every operation and resets the counters.
void Reset();
// Called by the file layer before it performs the operation; true means: fail it.
bool ShouldFail(Operation operation);

}  // namespace handheld::faults
