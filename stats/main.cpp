/*
 * Hands the command line and the file system from SystemFiles() to RunStats, whose result becomes
 * the exit code.
 */
#include "platform/file_system.h"
#include "stats/run_stats.h"

int main(int argc, char** argv) {
  return quill::RunStats(quill::SystemFiles(), argc, argv);
}
