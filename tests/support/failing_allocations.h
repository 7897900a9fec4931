// Memory that runs out on demand: the test program's operator new and delete are replaced by
// ones that can be told to fail.
#pragma once

namespace failing_allocations {

// After `count` more allocations the next one throws std::bad_alloc, and so does every one after
// it until Reset, or only that one when `once`.
void RunOutAfter(long count, bool once = false);
// Allocations work again.
void Reset();

}  // namespace failing_allocations
