#include "platform/staged_file.h"

#include <cerrno>

#include "platform/file_id.h"
#include "platform/process.h"

namespace quill {
namespace {

// How many names beside the final place are tried for the new file: each
// run that writes the same output at the same time takes one.
constexpr int kNewNames = 100;

// The name of the `n`-th new file for `final_path`.
std::string NewName(const std::string& final_path, int n) {
  std::string name = final_path + ".quill-new";
  if (n > 0) name += std::to_string(n);
  return name;
}

// Forgets the new file: it is in place, or gone.
void Unstage(StagedFile& staged) {
  KeepOnFailure(staged.removal_slot);
  staged.removal_slot = -1;
  staged.new_path.clear();
}

}  // namespace

int32_t StageBeside(FileSystem& files, const std::string& path,
                    const FileStatus& replaced, StagedFile& staged,
                    int& handle) {
  handle = -1;
  staged = {};
  std::string final_path;
  if (int32_t code = files.FollowLinks(path, final_path); code != 0) {
    return code;
  }
  // From the creation to the slot that the failure report takes the new
  // file away by, no termination signal ends the run.
  HoldTerminationSignals(true);
  int32_t code = EEXIST;
  std::string new_path;
  for (int n = 0; n < kNewNames && code == EEXIST; ++n) {
    new_path = NewName(final_path, n);
    code = files.Open(new_path, OpenMode::kCreateNew, handle);
  }
  if (code != 0) {
    HoldTerminationSignals(false);
    handle = -1;
    return code;
  }
  staged.final_path = final_path;
  staged.new_path = new_path;
  staged.removal_slot = RemoveOnFailure(new_path.c_str());
  HoldTerminationSignals(false);
  files.SetPermissions(handle, replaced.permissions);
  return 0;
}

int32_t PutInPlace(FileSystem& files, StagedFile& staged,
                   const std::vector<FileId>& kept) {
  if (staged.new_path.empty()) return 0;
  HoldTerminationSignals(true);
  // Another run may have put its own file there meanwhile; none of `kept`
  // may be.
  FileStatus now;
  int32_t code = files.StatPath(staged.final_path, now);
  if (code == ENOENT)
    code = 0;
  else if (code == 0 && IsAmong(now.id, kept))
    code = kStagedPlaceKept;
  if (code == 0) code = files.Rename(staged.new_path, staged.final_path);
  if (code == 0) {
    Unstage(staged);
  } else {
    DropStaged(files, staged);
  }
  HoldTerminationSignals(false);
  return code;
}

void DropStaged(FileSystem& files, StagedFile& staged) {
  if (staged.new_path.empty()) return;
  files.Unlink(staged.new_path);
  Unstage(staged);
}

}  // namespace quill
