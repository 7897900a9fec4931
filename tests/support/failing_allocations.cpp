#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before memory runs out; -1 when it never does.
std::atomic<long> left{-1};
std::atomic<bool> only_once{false};

void* Allocate(std::size_t size) {
  long now = left.load(std::memory_order_relaxed);
  while (now > 0 && !left.compare_exchange_weak(now, now - 1, std::memory_order_relaxed)) {
  }
  if (now == 0) {
    if (only_once.load(std::memory_order_relaxed)) {
      left.store(-1, std::memory_order_relaxed);
    }
    throw std::bad_alloc();
  }
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace failing_allocations {

void RunOutAfter(long count, bool once) {
  only_once.store(once, std::memory_order_relaxed);
  left.store(count, std::memory_order_relaxed);
}

void Reset() {
  left.store(-1, std::memory_order_relaxed);
}

}  // namespace failing_allocations

// Every form that allocates with malloc is replaced together with every form that frees, so that
// a sanitizer sees matching pairs. The aligned forms stay the library's own.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
