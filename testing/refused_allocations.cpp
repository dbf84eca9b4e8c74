// The test programs' operator new and delete, every form of them, over
// malloc and free, so that RefusedAllocations can refuse the large ones.
#include "testing/refused_allocations.h"

#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <new>

// GCC sees the free of the delete operators below meet the operator new it
// inlined; both are this file's own, over malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace quill {
namespace {

std::atomic<size_t> g_refused_from{SIZE_MAX};
std::atomic<size_t> g_refusals{0};

bool Refused(size_t bytes) {
  if (bytes < g_refused_from.load(std::memory_order_relaxed)) return false;
  g_refusals.fetch_add(1);
  return true;
}

[[maybe_unused]] void* Allocate(size_t bytes) {
  if (Refused(bytes)) return nullptr;
  return std::malloc(bytes != 0 ? bytes : 1);
}

[[maybe_unused]] void* AllocateAligned(size_t bytes, std::align_val_t align) {
  if (Refused(bytes)) return nullptr;
  void* p = nullptr;
  size_t alignment = static_cast<size_t>(align);
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (::posix_memalign(&p, alignment, bytes != 0 ? bytes : 1) != 0) {
    return nullptr;
  }
  return p;
}

}  // namespace

RefusedAllocations::RefusedAllocations(size_t bytes) {
  g_refused_from.store(bytes);
}

RefusedAllocations::~RefusedAllocations() { g_refused_from.store(SIZE_MAX); }

size_t RefusedAllocations::Refusals() { return g_refusals.load(); }

}  // namespace quill

#if QUILL_REFUSES_ALLOCATIONS
// Every replaceable form, so that each allocation and its release meet the
// same allocator (the sanitizers check that they do).
void* operator new(size_t bytes) {
  if (void* p = quill::Allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t bytes) {
  if (void* p = quill::Allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return quill::Allocate(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
  return quill::Allocate(bytes);
}
void* operator new(size_t bytes, std::align_val_t align) {
  if (void* p = quill::AllocateAligned(bytes, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t bytes, std::align_val_t align) {
  if (void* p = quill::AllocateAligned(bytes, align)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t bytes, std::align_val_t align,
                   const std::nothrow_t&) noexcept {
  return quill::AllocateAligned(bytes, align);
}
void* operator new[](size_t bytes, std::align_val_t align,
                     const std::nothrow_t&) noexcept {
  return quill::AllocateAligned(bytes, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  std::free(p);
}
#endif
