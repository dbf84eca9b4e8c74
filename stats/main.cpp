#include <cstdio>

#include "stats/run_stats.h"

int main(int argc, char** argv) {
  return quill::RunStats(argc, argv, stdout, stderr);
}
