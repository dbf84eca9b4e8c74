// The configuration reader over arbitrary configuration bytes. Each input is
// read as quill.cfg in a scratch directory that holds a few pointlists, a
// sysop list, a statistics file, a file without write permission and a
// subdirectory, so that the files the lines name are opened or created
// there. Directory separators are turned into '_' first: a name can then
// reach no file outside the scratch directory, whose entries are matched
// ignoring case.
//
// Checked: reading ends; when it ends normally, each list it reports as
// configured is open for reading and the report open for writing; a stop
// names a value that the open test refuses or that is an input; the
// configuration and every list left open keep their bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "driver/config.h"
#include "driver/run_state.h"
#include "platform/file_id.h"
#include "platform/text_file.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  abort();
}

struct Fixture {
  const char* name;
  const char* bytes;
  mode_t mode;
};

// The files every input finds in the scratch directory.
constexpr Fixture kFixtures[] = {
    {"old.pnt", "Boss,2:5020/100\r\nPoint,1,A,T,S,1,1\r\n;\r\n", 0644},
    {"new.pnt", "Boss,2:5020/100\r\nPoint,1,B,T,S,1,1\r\n;\r\n", 0644},
    {"sysops.lst", "2:5020/100 Sysop\r\n", 0644},
    {"stats.dat", "record\r\n\x1a", 0644},
    {"ro.pnt", "Boss,1\r\n", 0444},
};
constexpr const char* kSubdirectory = "dir";
constexpr const char* kConfigName = "quill.cfg";

std::string g_scratch;
int g_home = -1;  // the directory the fuzzer was started in

void WriteFile(const char* name, std::string_view bytes, mode_t mode) {
  ::unlink(name);
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) Fail("cannot create a scratch file");
  if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) !=
                            static_cast<ssize_t>(bytes.size())) {
    Fail("cannot write a scratch file");
  }
  ::close(fd);
  ::chmod(name, mode);
}

bool IsFixture(std::string_view name) {
  if (name == kSubdirectory) return true;
  for (const Fixture& f : kFixtures) {
    if (name == f.name) return true;
  }
  return false;
}

// Removes what earlier inputs created and restores the fixtures; runs in the
// scratch directory.
void RestoreScratch() {
  DIR* d = ::opendir(".");
  if (d == nullptr) Fail("cannot list the scratch directory");
  while (dirent* e = ::readdir(d)) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == ".." || IsFixture(entry)) continue;
    if (::unlink(e->d_name) != 0) Fail("cannot remove a scratch file");
  }
  ::closedir(d);
  for (const Fixture& f : kFixtures) {
    struct stat st;
    if (::stat(f.name, &st) != 0 ||
        static_cast<size_t>(st.st_size) != std::strlen(f.bytes)) {
      WriteFile(f.name, f.bytes, f.mode);
    }
  }
  ::mkdir(kSubdirectory, 0755);
}

std::string FileBytes(const char* name) {
  std::string bytes;
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  char block[4096];
  ssize_t n;
  while ((n = ::read(fd, block, sizeof block)) > 0) {
    bytes.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// When `fd` is one of the fixtures, it still holds the fixture's bytes.
void CheckFixtureIntact(int fd) {
  struct stat open_st;
  if (::fstat(fd, &open_st) != 0) Fail("cannot stat an open list");
  for (const Fixture& f : kFixtures) {
    struct stat st;
    if (::stat(f.name, &st) == 0 && st.st_ino == open_st.st_ino &&
        st.st_dev == open_st.st_dev && FileBytes(f.name) != f.bytes) {
      Fail("a list was written over");
    }
  }
}

void RemoveScratch() {
  if (g_scratch.empty()) return;
  std::string command = "rm -rf '" + g_scratch + "'";
  if (std::system(command.c_str()) != 0) {
    fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
  }
}

void CloseIfOpen(quill::TextFile& file) {
  if (file.state != quill::FileState::kClosed) quill::CloseTextFile(file);
}

void CloseAll(quill::RunState& state) {
  CloseIfOpen(state.config);
  CloseIfOpen(state.old_list);
  CloseIfOpen(state.new_list);
  CloseIfOpen(state.sysop_list);
  CloseIfOpen(state.report);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quill-fuzz-config-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) Fail("mkdtemp failed");
  g_scratch = pattern;
  g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_home < 0) Fail("cannot open the current directory");
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quill::RunState* state = new quill::RunState(quill::SystemFiles());
  std::string config(reinterpret_cast<const char*>(data), size);
  for (char& c : config) {
    if (c == '/' || c == '\\') c = '_';
  }

  if (::chdir(g_scratch.c_str()) != 0) Fail("cannot enter the scratch dir");
  RestoreScratch();
  WriteFile(kConfigName, config, 0644);

  state->~RunState();
  new (state) quill::RunState(quill::SystemFiles());
  quill::OpenForReading(state->config, kConfigName);
  if (state->config.state != quill::FileState::kReading) {
    Fail("cannot open the configuration");
  }
  quill::ConfigResult result = quill::ReadConfiguration(*state);

  using quill::FileState;
  if (result.end == quill::ConfigEnd::kCannotOpen &&
      quill::CanOpenFile(state->io, result.name.view()) &&
      !quill::IsOneOf(quill::SystemFiles(), result.name.view(),
                      state->input_files) &&
      !quill::IsOneOf(quill::SystemFiles(), result.name.view(),
                      state->report_files)) {
    Fail("a stop at a file that passes the open test");
  }
  if (result.end == quill::ConfigEnd::kDone) {
    if (state->old_list_seen && state->old_list.state != FileState::kReading) {
      Fail("old list not open");
    }
    if (state->new_list_seen && state->new_list.state != FileState::kReading) {
      Fail("new list not open");
    }
    if (state->sysop_list_configured &&
        state->sysop_list.state != FileState::kReading) {
      Fail("sysop list not open");
    }
    if (state->report_file_seen && state->report.state != FileState::kWriting) {
      Fail("report not open");
    }
  }
  // Nothing the run reads was emptied or rewritten: the configuration, and
  // each list left open (created as a report after its line, it would be
  // emptied).
  if (FileBytes(kConfigName) != config) Fail("the configuration was changed");
  for (quill::TextFile* list :
       {&state->old_list, &state->new_list, &state->sysop_list}) {
    if (list->state == FileState::kReading) CheckFixtureIntact(list->handle);
  }
  CloseAll(*state);
  if (::fchdir(g_home) != 0) Fail("cannot leave the scratch directory");
  return 0;
}
