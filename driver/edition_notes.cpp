/*
 * Warns on standard error about a list that is suspect as a whole, without stopping the
 * comparison. NoteOneFileTwice compares the identities of the two open files, so it has to run
 * while both handles are open. NoteEditions works only from the names, counts and flags it is
 * given. Its one_file argument keeps a shared file from being noted twice for the same last line.
 */
#include "driver/edition_notes.h"

#include "platform/diagnostics.h"
#include "platform/file_id.h"
#include "platform/file_system.h"

namespace quill {
namespace {

// Notes `edition` when it has no node, or fewer than half the nodes of
// `other`; `lacking` says how the report shows what the edition lacks.
void NoteSize(FileSystem& files, const EditionFacts& edition,
              const EditionFacts& other, std::string_view lacking) {
  // With nothing to measure against there is no note, so two empty editions stay silent.
  if (other.nodes == 0) return;
  const bool none = edition.nodes == 0;
  // Subtracting avoids doubling a count: 2 of 4 gives 2 >= 2 and no note, 2 of 5 gives 2 >= 3 and
  // a note.
  if (!none && edition.nodes >= other.nodes - edition.nodes) return;
  Note note;
  BeginNote(note, edition.name, 0);
  if (none) {
    AddText(note, "no node, against ");
  } else {
    AddNumber(note, edition.nodes);
    AddText(note, " nodes, fewer than half the ");
  }
  AddNumber(note, other.nodes);
  AddText(note, none ? " in " : " of ");
  AddText(note, other.name);
  AddText(note, "; the report shows the nodes it lacks ");
  AddText(note, lacking);
  AddText(note, "; check that ");
  AddText(note, edition.name);
  AddText(note, " is the whole edition, and compare again");
  WriteNote(files, note);
}

void NoteUnended(FileSystem& files, const EditionFacts& edition) {
  if (!edition.unended) return;
  WriteNote(files, edition.name, 0,
            "the last line has no line end; the file may be cut: fetch it "
            "again if so, or else end its last line with CR LF");
}

}  // namespace

bool NoteOneFileTwice(const TextFile& old_list, const TextFile& new_list) {
  if (old_list.handle < 0 || new_list.handle < 0) return false;
  FileId old_id, new_id;
  if (HandleFileId(*old_list.files, old_list.handle, old_id) != 0 ||
      HandleFileId(*new_list.files, new_list.handle, new_id) != 0 ||
      !SameFile(old_id, new_id)) {
    // An identity that cannot be learnt counts as two different files.
    return false;
  }
  Note note;
  BeginNote(note, NoteName(new_list), 0);
  AddText(note, "NEWPOINTLIST names the same file as OLDPOINTLIST ");
  AddText(note, NoteName(old_list));
  AddText(note,
          ", so the report shows no change; name the previous edition in "
          "OLDPOINTLIST");
  WriteNote(*new_list.files, note);
  return true;
}

void NoteEditions(FileSystem& files, const EditionFacts& old_list,
                  const EditionFacts& new_list, bool one_file) {
  // The roles swap between the calls, and at most one of them writes a note.
  NoteSize(files, old_list, new_list, "as new");
  NoteSize(files, new_list, old_list, "as deleted");
  NoteUnended(files, old_list);
  if (!one_file) NoteUnended(files, new_list);
}

}  // namespace quill
