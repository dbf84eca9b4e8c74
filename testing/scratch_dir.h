// Test support: a fresh temporary directory with small file helpers.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quill {

// A temporary directory that is removed again with everything in it.
struct ScratchDir {
  std::string path;

  ScratchDir() {
    char pattern[] = "/tmp/quill-test-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The full path of `name` inside the directory.
  std::string File(const std::string& name) const { return path + "/" + name; }

  // Writes `bytes` to `name` and returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string full = File(name);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    return full;
  }

  // The bytes of `name`, or "<missing>" when it cannot be read.
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace quill
