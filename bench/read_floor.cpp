// quill_read_floor: reads files once, as fast as this machine reads them
// from the page cache, for the floor that bench/run measures quill against.
//
//   quill_read_floor [--threads T] [--block B] FILE...
//     --threads T  reading threads (default 8)
//     --block B    bytes of one read, with an optional K or M suffix
//                  (default 128K)
//
// Every file is cut into blocks of B bytes; the blocks of all files, one
// after the other, are handed out by one atomic index, and each thread
// reads its blocks with pread into a buffer of its own. Nothing is done
// with the bytes: what is left is the kernel's copy out of the page cache.
// Exits 0 when every byte of every file was read, 1 on a failed open or
// read, 2 on wrong arguments.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One file to read: its descriptor, its size and its first block's index
// among the blocks of all files.
struct Source {
  int fd;
  uint64_t size;
  uint64_t first_block;
};

// What the threads share: the files, the block size, the next block to
// hand out and whether any read failed.
struct Plan {
  std::vector<Source> sources;
  uint64_t block;
  uint64_t blocks;
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> bytes{0};
  std::atomic<bool> failed{false};
};

// Reads "10", "128K" or "1M" into *out; false for anything else or zero.
bool ParseSize(const char* text, uint64_t* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  uint64_t scale = 1;
  if (*end == 'K' || *end == 'k') {
    scale = 1024;
    ++end;
  } else if (*end == 'M' || *end == 'm') {
    scale = 1024 * 1024;
    ++end;
  }
  if (*end != '\0' || value == 0 || value > (1ull << 40) / scale) return false;
  *out = value * scale;
  return true;
}

// The file of block b (the last source whose first block is at most b).
const Source& SourceOf(const Plan& plan, uint64_t b) {
  size_t lo = 0;
  size_t hi = plan.sources.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (plan.sources[mid].first_block <= b) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return plan.sources[lo];
}

// One reading thread: takes blocks until none is left, each read whole.
void ReadBlocks(Plan* plan) {
  std::vector<char> buffer(plan->block);
  uint64_t bytes = 0;
  for (;;) {
    uint64_t b = plan->next.fetch_add(1, std::memory_order_relaxed);
    if (b >= plan->blocks || plan->failed.load(std::memory_order_relaxed)) {
      break;
    }
    const Source& s = SourceOf(*plan, b);
    uint64_t at = (b - s.first_block) * plan->block;
    uint64_t want = s.size - at < plan->block ? s.size - at : plan->block;
    uint64_t got = 0;
    while (got < want) {
      ssize_t n = pread(s.fd, buffer.data() + got, want - got,
                        static_cast<off_t>(at + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        plan->failed.store(true);
        return;
      }
      got += static_cast<uint64_t>(n);
    }
    bytes += got;
  }
  plan->bytes.fetch_add(bytes);
}

int Usage() {
  std::fprintf(stderr,
               "usage: quill_read_floor [--threads T] [--block B] FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t threads = 8;
  Plan plan;
  plan.block = 128 * 1024;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (i + 1 >= argc) return Usage();
    bool ok = false;
    if (std::strcmp(argv[i], "--threads") == 0) {
      ok = ParseSize(argv[i + 1], &threads) && threads <= 1024;
    } else if (std::strcmp(argv[i], "--block") == 0) {
      ok = ParseSize(argv[i + 1], &plan.block);
    }
    if (!ok) return Usage();
  }
  if (i == argc) return Usage();
  uint64_t total = 0;
  for (; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      std::fprintf(stderr, "quill_read_floor: %s: %s\n", argv[i],
                   std::strerror(errno));
      return 1;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    plan.sources.push_back(Source{fd, size, plan.blocks});
    plan.blocks += (size + plan.block - 1) / plan.block;
    total += size;
  }
  std::vector<std::thread> pool;
  for (uint64_t t = 1; t < threads; ++t) pool.emplace_back(ReadBlocks, &plan);
  ReadBlocks(&plan);
  for (std::thread& t : pool) t.join();
  if (plan.failed.load() || plan.bytes.load() != total) {
    std::fprintf(stderr, "quill_read_floor: a read failed or came up short\n");
    return 1;
  }
  return 0;
}
