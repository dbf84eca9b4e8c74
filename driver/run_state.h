// The state of one run: the files, the names and flags the configuration
// leaves, the counters and the national formats, and the I/O context of the
// run's own thread.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/canonical_order.h"
#include "compare/sysop_table.h"
#include "platform/dates.h"
#include "platform/environment_locale.h"
#include "platform/file_id.h"
#include "platform/file_stamp.h"
#include "platform/fixed_str.h"
#include "platform/staged_file.h"
#include "platform/text_file.h"
#include "report/run_counters.h"

namespace quill {

// Everything a run keeps from its start to its end.
struct RunState {
  // A run whose files are opened on `files`.
  explicit RunState(FileSystem& files) : io(files) {}

  int32_t run_start_ms = 0;  // TimeOfDayMs at the start of the run
  // The configuration file name, then the configuration line being read.
  Str255 work_line;
  bool stat_file_configured = false;   // a STATFILE line was read
  bool sysop_list_configured = false;  // a SYSOPLIST line opened its file
  // An ANYORDER line: the lists are compared in canonical order.
  bool any_order = false;

  // Which of the required keywords the configuration had.
  bool old_list_seen = false;     // OLDPOINTLIST
  bool new_list_seen = false;     // NEWPOINTLIST
  bool report_file_seen = false;  // OUTFILE
  // The first configuration line (from 1) that the keyword rules ignored
  // although it holds that keyword's text (a tab after it, say); 0 if none.
  int32_t old_list_untaken = 0;
  int32_t new_list_untaken = 0;
  int32_t report_file_untaken = 0;

  Str255 old_list_path, new_list_path;  // as the configuration gives them
  Str255 old_list_name, new_list_name;  // the same without directory
  Str30 old_list_date, new_list_date;   // as the report's head shows them
  Str255 stat_file_name;                // empty without a STATFILE line
  bool change_log_configured = false;   // a CHANGELOG line was read
  Str255 change_log_name;               // the last CHANGELOG line's value
  bool stat_file_cut = false;  // its STATFILE line was longer than 255 bytes
  // The values of the OUTFILE lines, in order: every one is created once
  // the inputs are open, the last is the report.
  std::vector<Str255> report_names;

  // The configuration file and the lists it names: never written to.
  std::vector<FileId> input_files;
  // The existing statistics files of its STATFILE lines: never a report.
  std::vector<FileId> history_files;
  // The files created by OUTFILE lines so far: never read as lists.
  std::vector<FileId> report_files;
  // A handle on the last one's files, held to the run's end so that no
  // other file takes one of their identities meanwhile.
  std::vector<int> report_holds;

  // The run's own thread's I/O context: every file below belongs to it.
  IoContext io;
  TextFile config{io};
  TextFile old_list{io}, new_list{io};
  // The lists' size and last write before their first read, to tell after
  // the last one whether they changed meanwhile.
  FileStamp old_list_stamp, new_list_stamp;
  TextFile sysop_list{io};
  TextFile report{io};
  // The new report beside an existing one, put in its place when the run
  // completes.
  StagedFile report_stage;
  // The change log while it is written (driver/change_log_file.h).
  TextFile change_log{io};
  bool change_log_open = false;  // opened, and neither finished nor abandoned
  // The new change log beside an existing one, put in its place when the
  // run completes.
  StagedFile change_log_stage;
  int stat_handle = -1;       // the statistics file, open for appending records
  bool stat_created = false;  // this run created the statistics file
  // No statistics file exists yet: it is created only with the record.
  bool stat_to_create = false;
  // Why the existing statistics file could not be opened; the run stops on
  // it after the report head.
  int32_t stat_refusal = 0;
  // False when a failed record could not be taken back byte for byte.
  bool stat_given_back = true;
  bool record_in = false;  // the run's record is in: the run completed
  bool completed = false;  // the run reached its end (`Complete [`)
  // With ANYORDER: the lists held in canonical order and the files that
  // read them, and the sysop list held as a table.
  CanonicalEdition old_edition, new_edition;
  TextFile old_canonical{io}, new_canonical{io};
  SysopTable sysop_table;
  TextFile input{io};    // standard input
  TextFile console{io};  // standard output

  // Upper-cased sysop names of the NOTPOINT lines, in file order.
  std::vector<Str30> not_point_names;
  RunCounters counters;
  NationalFormats formats;  // read once at the start
  // The locale the environment names could not be loaded: which, and the
  // dates take the C form.
  bool locale_failed = false;
  UnloadableLocale locale_failure;
};

}  // namespace quill
