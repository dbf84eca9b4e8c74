// Micro-benchmarks of the functions every pointlist line passes through:
// reading a line and reading a point number; and, on a pair made by
// quill_gen (directory in QUILL_MICRO_PAIR, default out/bench/p1m), the
// comparison and the counting pass alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compare/merge.h"
#include "compare/node_header.h"
#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/line_view.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "pointlist/sysop_name.h"
#include "testing/plain_count.h"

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
  quill::IoContext io{quill::SystemFiles()};
  quill::TextFile file{io};
  quill::Str255 line;
  int64_t bytes = 0;
  for (auto _ : state) {
    quill::OpenForReading(file, path);
    while (!quill::AtEndOfFile(file)) {
      quill::ReadLine(file, line);
      bytes += line.len + 2;
      benchmark::DoNotOptimize(line.bytes[0]);
    }
    quill::CloseTextFile(file);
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

// The directory of the generated pair.
std::string PairDir() {
  const char* dir = std::getenv("QUILL_MICRO_PAIR");
  return dir ? dir : "out/bench/p1m";
}

void BM_CompareLists(benchmark::State& state) {
  quill::IoContext io{quill::SystemFiles()};
  quill::TextFile old_list{io};
  quill::TextFile new_list{io};
  quill::TextFile report{io};
  std::string dir = PairDir();
  for (auto _ : state) {
    io.pending_error = 0;
    quill::OpenForReading(old_list, dir + "/OLD.PNT");
    quill::OpenForReading(new_list, dir + "/NEW.PNT");
    quill::CreateForWriting(report, "/tmp/quill-micro-report.txt");
    if (io.pending_error != 0) {
      state.SkipWithError("no pair: run bench/run or set QUILL_MICRO_PAIR");
      return;
    }
    quill::SysopLookup sysop;
    quill::CompareResult r =
        quill::CompareLists(old_list, new_list, report, sysop);
    benchmark::DoNotOptimize(r.counts.changed_count);
    quill::CloseTextFile(old_list);
    quill::CloseTextFile(new_list);
    quill::CloseTextFile(report);
  }
}
BENCHMARK(BM_CompareLists)->Unit(benchmark::kMillisecond);

// Only the line loop of a pass, with no work per line: what reading costs,
// each line copied by ReadLine (argument 0) or taken as a view into the
// buffer by ReadLineView, as the merge takes it (argument 1).
void BM_ReadPointlist(benchmark::State& state) {
  quill::IoContext io{quill::SystemFiles()};
  quill::TextFile list{io};
  std::string dir = PairDir();
  const bool views = state.range(0) != 0;
  quill::Str255 line;
  for (auto _ : state) {
    io.pending_error = 0;
    quill::OpenForReading(list, dir + "/OLD.PNT");
    if (io.pending_error != 0) {
      state.SkipWithError("no pair: run bench/run or set QUILL_MICRO_PAIR");
      return;
    }
    while (!quill::AtEndOfFile(list)) {
      if (views) {
        benchmark::DoNotOptimize(quill::ReadLineView(list).data());
      } else {
        quill::ReadLine(list, line);
        benchmark::DoNotOptimize(line.bytes[0]);
      }
    }
    quill::CloseTextFile(list);
  }
}
BENCHMARK(BM_ReadPointlist)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CountPointlist(benchmark::State& state) {
  quill::IoContext io{quill::SystemFiles()};
  quill::TextFile list{io};
  std::vector<quill::Str30> not_points{quill::MakeStr<30>("RESERVED")};
  quill::SeenNames seen;
  std::string dir = PairDir();
  for (auto _ : state) {
    io.pending_error = 0;
    quill::OpenForReading(list, dir + "/OLD.PNT");
    if (io.pending_error != 0) {
      state.SkipWithError("no pair: run bench/run or set QUILL_MICRO_PAIR");
      return;
    }
    quill::ListCounts c = quill::CountPlainly(list, not_points, seen);
    benchmark::DoNotOptimize(c.real_points);
    quill::CloseTextFile(list);
  }
}
BENCHMARK(BM_CountPointlist)->Unit(benchmark::kMillisecond);

// The counting pass over a list of 1,000,000 points in 500 nets, every point
// with a sysop name of its own, so that each one is looked up among the
// NOTPOINT names; the argument is how many of those there are (none of
// them in the list). 100,000 names should cost at most twice no names.
void BM_CountWithNotPointNames(benchmark::State& state) {
  char pattern[] = "/tmp/quill-micro-XXXXXX";
  int fd = ::mkstemp(pattern);
  std::string text;
  for (int net = 0; net < 500; ++net) {
    text += "Boss,2:" + std::to_string(5000 + net) + "/1\r\n";
    for (int i = 0; i < 2000; ++i) {
      text += "Point," + std::to_string(i + 1) + ",Station,Town,Sysop_" +
              std::to_string(net) + "_" + std::to_string(i) +
              ",-Unpublished-,33600,V34\r\n";
    }
  }
  ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
  if (written != static_cast<ssize_t>(text.size())) std::abort();
  std::vector<quill::Str30> not_points;
  for (int64_t i = 0; i < state.range(0); ++i) {
    not_points.push_back(quill::MakeStr<30>("NOBODY_" + std::to_string(i)));
  }
  quill::IoContext io{quill::SystemFiles()};
  quill::TextFile list{io};
  quill::SeenNames seen;
  for (auto _ : state) {
    quill::OpenForReading(list, pattern);
    quill::ListCounts c = quill::CountPlainly(list, not_points, seen);
    benchmark::DoNotOptimize(c.real_points);
    quill::CloseTextFile(list);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  ::unlink(pattern);
}
BENCHMARK(BM_CountWithNotPointNames)
    ->Arg(0)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// One net block of as many distinct names as the argument, in a set made
// new for each round, as a counting thread meets it in its list (each
// name's slot asked for eight names ahead): the growth of the table and the
// first touch of its memory included.
void BM_SeenNamesOneBlock(benchmark::State& state) {
  constexpr size_t kAhead = 8;
  std::vector<quill::NameKey> keys;
  std::vector<uint64_t> hashes;
  for (int64_t i = 0; i < state.range(0); ++i) {
    keys.push_back(quill::MakeNameKey("Sergey_Ivanov_" + std::to_string(i)));
    hashes.push_back(quill::NameKeyHash(keys.back()));
  }
  for (auto _ : state) {
    auto seen = std::make_unique<quill::SeenNames>();
    quill::ResetSeenNames(*seen);
    int64_t found = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i + kAhead < keys.size()) {
        quill::PrefetchSeenName(*seen, hashes[i + kAhead]);
      }
      found += quill::FindOrAddKey(*seen, keys[i], hashes[i]);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SeenNamesOneBlock)
    ->Arg(4000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
