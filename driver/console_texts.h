// The console texts of a run, byte for byte.
#pragma once

#include <string_view>

#include "platform/version.h"

namespace quill {

// The banner: the program's name and version.
inline constexpr std::string_view kProgramBanner =
    "Quillon/OS2 v" QUILL_VERSION;

// Written without a line end; the next console text continues the line.
inline constexpr std::string_view kPleaseWait = " Please, wait... ";
inline constexpr std::string_view kUsageLine = " Usage: quill [config]";
// Follow the usage line for --help and -h, each with its line end: what
// quill does and every argument it takes.
inline constexpr std::string_view kHelpLines[] = {
    " Compares the old and the new pointlist that the configuration names, "
    "writes",
    " the change report and appends a record to the statistics file.",
    "   config         the configuration file; quill.cfg in the current "
    "directory",
    "                  when none is given",
    "   /?, ?, -?      show the usage line and exit",
    "   -h, --help     show this help and exit",
    "   -V, --version  show the version and exit",
    " The configuration, the report and the notes on standard error: man "
    "quill",
};
// The whole output of --version and -V, with its LF.
inline constexpr std::string_view kVersionText = "quill " QUILL_VERSION "\n";
// Followed at once by the file name.
inline constexpr std::string_view kUnableToOpen = " Error! Unable to open ";
// Followed at once by the name of a file that ANYORDER cannot hold in
// memory.
inline constexpr std::string_view kNotEnoughMemory =
    " Error! Not enough memory to order ";
// Followed at once by the name of the configuration that cannot be held.
inline constexpr std::string_view kNotEnoughMemoryToRead =
    " Error! Not enough memory to read ";
// Followed at once by the name of a list whose count was refused memory.
inline constexpr std::string_view kNotEnoughMemoryToCount =
    " Error! Not enough memory to count ";
// Followed at once by the configuration's name, when memory was refused
// anywhere else in the run.
inline constexpr std::string_view kNotEnoughMemoryToRun =
    " Error! Not enough memory to run ";
inline constexpr std::string_view kSysopListEndedLong =
    " Error! Unexpected end of SysopsList.";
// Written without a line end.
inline constexpr std::string_view kSysopListEndedShort =
    "Error! Unexpected end of SysopsList.";
// " Error! Missing <keyword> in <configuration file>".
inline constexpr std::string_view kMissing = " Error! Missing ";
inline constexpr std::string_view kMissingIn = " in ";
// Followed at once by the name of a file that could not be written.
inline constexpr std::string_view kUnableToWrite = " Error! Unable to write ";
// Followed at once by the name of a file that could not be read.
inline constexpr std::string_view kUnableToRead = " Error! Unable to read ";
// The console line for a stamp that cannot be taken: the prefix, the error
// code, the suffix.
inline constexpr std::string_view kStampErrorPrefix = "Error ";
inline constexpr std::string_view kStampErrorSuffix = " opening the file";
inline constexpr std::string_view kCompleteOpen = "Complete [";
inline constexpr std::string_view kCompleteClose = " sec].";
inline constexpr std::string_view kGoodbye = "Have a nice day! =)";
inline constexpr std::string_view kDefaultConfigName = "quill.cfg";

}  // namespace quill
