// The configuration reader over arbitrary configuration bytes. Each input is
// read as quill.cfg among files held in memory: a few pointlists, a sysop
// list, a statistics file, a file without write permission and a
// subdirectory. The files the lines name, beside it or in the subdirectory,
// are opened or created there, their names matched ignoring case; nothing
// reaches a real file.
//
// Checked: reading ends; when it ends normally, each list it reports as
// configured is open for reading and the report open for writing; a stop
// names a value that the open test refuses or that is an input; no input of
// the run (the configuration and the lists it names) and no statistics file
// it names is changed, each list left open is one of those inputs, and no
// handle is left open once the run's files are closed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/config.h"
#include "driver/output_files.h"
#include "driver/run_state.h"
#include "platform/file_id.h"
#include "platform/text_file.h"
#include "testing/memory_files.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  abort();
}

struct Fixture {
  const char* name;
  const char* bytes;
  bool writable;
};

// The files every input finds beside the configuration.
constexpr Fixture kFixtures[] = {
    {"old.pnt", "Boss,2:5020/100\r\nPoint,1,A,T,S,1,1\r\n;\r\n", true},
    {"new.pnt", "Boss,2:5020/100\r\nPoint,1,B,T,S,1,1\r\n;\r\n", true},
    {"sysops.lst", "2:5020/100 Sysop\r\n", true},
    {"stats.dat", "record\r\n\x1a", true},
    {"ro.pnt", "Boss,1\r\n", false},
};
constexpr const char* kSubdirectory = "dir";
constexpr const char* kConfigName = "quill.cfg";

// A file or directory from before the run, under its identity: its name
// and, for a file, its bytes.
struct Before {
  std::string name;
  std::string bytes;
  bool directory = false;
};

uint64_t InodeOf(quill::MemoryFiles& memory, const std::string& name) {
  quill::FileStatus status;
  if (memory.StatPath(name, status) != 0) Fail("a fixture is missing");
  return status.id.inode;
}

// Each of `ids` is a file from before the run that still holds its bytes.
void CheckKept(quill::MemoryFiles& memory,
               const std::map<uint64_t, Before>& before,
               const std::vector<quill::FileId>& ids) {
  for (const quill::FileId& id : ids) {
    auto it = before.find(id.inode);
    if (it == before.end()) Fail("an input the run made itself");
    if (!it->second.directory &&
        memory.Get(it->second.name) != it->second.bytes) {
      Fail("an input was written over");
    }
  }
}

bool IsOneOfIds(const quill::FileId& id,
                const std::vector<quill::FileId>& ids) {
  for (const quill::FileId& other : ids) {
    if (quill::SameFile(id, other)) return true;
  }
  return false;
}

void CloseIfOpen(quill::TextFile& file) {
  if (file.state != quill::FileState::kClosed) quill::CloseTextFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string config(reinterpret_cast<const char*>(data), size);
  quill::MemoryFiles memory;
  std::map<uint64_t, Before> before;
  for (const Fixture& f : kFixtures) {
    memory.Put(f.name, f.bytes);
    memory.SetWritable(f.name, f.writable);
    before[InodeOf(memory, f.name)] = {f.name, f.bytes};
  }
  memory.MakeDirectory(kSubdirectory);
  for (const char* directory : {".", kSubdirectory}) {
    before[InodeOf(memory, directory)] = {directory, "", true};
  }
  memory.Put(kConfigName, config);
  before[InodeOf(memory, kConfigName)] = {kConfigName, config};

  quill::RunState state{memory};
  quill::OpenForReading(state.config, kConfigName);
  if (state.config.state != quill::FileState::kReading) {
    Fail("cannot open the configuration");
  }
  quill::ConfigResult result = quill::ReadConfiguration(state);

  using quill::FileState;
  if (result.end == quill::ConfigEnd::kCannotOpen &&
      quill::OpenRefusal(state.io, result.name.view()) == 0 &&
      !quill::IsOneOf(memory, result.name.view(), state.input_files) &&
      !quill::IsOneOf(memory, result.name.view(), state.report_files)) {
    Fail("a stop at a file that passes the open test");
  }
  if (result.end == quill::ConfigEnd::kDone) {
    if (state.old_list_seen && state.old_list.state != FileState::kReading) {
      Fail("old list not open");
    }
    if (state.new_list_seen && state.new_list.state != FileState::kReading) {
      Fail("new list not open");
    }
    if (state.sysop_list_configured &&
        state.sysop_list.state != FileState::kReading) {
      Fail("sysop list not open");
    }
    if (state.report_file_seen && state.report.state != FileState::kWriting) {
      Fail("report not open");
    }
  }
  // Nothing the run reads, nor a statistics history, was emptied or
  // rewritten, and every list left open is an input: a list created as a
  // report after its line would have been emptied.
  if (memory.Get(kConfigName) != config) Fail("the configuration was changed");
  CheckKept(memory, before, state.input_files);
  CheckKept(memory, before, state.history_files);
  for (quill::TextFile* list :
       {&state.old_list, &state.new_list, &state.sysop_list}) {
    if (list->state != FileState::kReading) continue;
    quill::FileStatus status;
    if (memory.StatHandle(list->handle, status) != 0 ||
        !IsOneOfIds(status.id, state.input_files)) {
      Fail("a list left open is no input of the run");
    }
  }
  for (quill::TextFile* file : {&state.config, &state.old_list, &state.new_list,
                                &state.sysop_list, &state.report}) {
    CloseIfOpen(*file);
  }
  // An existing statistics file is open from the configuration on, and
  // every report is held to the run's end.
  if (state.stat_handle >= 0) memory.Close(state.stat_handle);
  quill::LetReportsGo(state);
  if (memory.OpenHandles() != 0) Fail("a handle is left open");
  return 0;
}
