// An output staged beside its final place: written to a new file in the
// directory of the file it is to replace, and put in that file's place by
// rename only once it is complete, so that the file it replaces stays as it
// was until then and an output that does not complete leaves nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quill {

// One output on its way to its final place.
struct StagedFile {
  std::string final_path;  // the place, every symbolic link on the way followed
  std::string new_path;    // the new file beside it; empty when none is staged
  int removal_slot = -1;   // see RemoveOnFailure
};

// Makes a new file beside the existing regular file that `path` names
// (through any symbolic links: a link stays a link, its target is
// replaced), with `replaced`'s permission bits, open for writing as
// `handle`. The new file is taken away by the failure report too, from its
// creation on (the termination signals are held till it knows it). 0, or why
// no new file could be made there (then nothing is staged).
int32_t StageBeside(FileSystem& files, const std::string& path,
                    const FileStatus& replaced, StagedFile& staged,
                    int& handle);

// The refusal of PutInPlace when the final place has come to hold one of
// the files it may never replace.
inline constexpr int32_t kStagedPlaceKept = -110;

// Puts the staged file in its final place with one rename, the termination
// signals held, once the file the final place holds now (if any) is seen to
// be none of `kept`. 0, or the code (the new file is then taken away).
int32_t PutInPlace(FileSystem& files, StagedFile& staged,
                   const std::vector<FileId>& kept);

// Takes the staged file away, when one is staged; the final place is left
// as it was.
void DropStaged(FileSystem& files, StagedFile& staged);

}  // namespace quill
