// Micro-benchmarks of the functions every pointlist line passes through:
// reading a line and reading a point number.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/numbers.h"
#include "platform/text_file.h"

namespace {

// A file of `lines` point lines of about 65 bytes, ended in CR LF.
std::string MakeListFile(int lines) {
  char pattern[] = "/tmp/quill-micro-XXXXXX";
  int fd = ::mkstemp(pattern);
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    text += "Point," + std::to_string(i % 500 + 1) +
            ",Shadow_Station,St.Petersburg,Ivan_Kuznetsov,-Unpublished-,"
            "33600,V34,XA\r\n";
  }
  ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
  if (written != static_cast<ssize_t>(text.size())) std::abort();
  return pattern;
}

void BM_ReadLine(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string path = MakeListFile(lines);
  auto file = std::make_unique<quill::TextFile>();
  quill::Str255 line;
  int64_t bytes = 0;
  for (auto _ : state) {
    quill::OpenForReading(*file, path);
    while (!quill::AtEndOfFile(*file)) {
      quill::ReadLine(*file, line);
      bytes += line.len + 2;
      benchmark::DoNotOptimize(line.bytes[0]);
    }
    quill::CloseTextFile(*file);
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() * lines);
  ::unlink(path.c_str());
}
BENCHMARK(BM_ReadLine)->Arg(100000);

void BM_ParseInteger(benchmark::State& state) {
  const char* const texts[] = {"1", "12", " 345", "6789", "-3", "$1F", "x"};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quill::ParseInteger(texts[i]));
    i = i == 6 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseInteger);

}  // namespace

BENCHMARK_MAIN();
