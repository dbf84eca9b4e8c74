// The report's own texts, byte for byte. The Russian texts are code page 866.
#pragma once

#include <string_view>

#include "platform/version.h"

namespace quill {

// Entry prefixes of the change blocks, each followed by an EntryText.
inline constexpr std::string_view kNewPrefix = "new: ";
inline constexpr std::string_view kDeletedPrefix = "del: ";
inline constexpr std::string_view kWasPrefix = "was: ";
// A node header built from a sysop-list line.
inline constexpr std::string_view kBossPrefix = "Boss,";

// The report head.
inline constexpr std::string_view kTitleIndent = "                          ";
inline constexpr char kTitleDot = '\xFA';
inline constexpr std::string_view kTitleText = " Changes in pointlist ";
inline constexpr std::string_view kOldPointlistLabel = "Old pointlist: ";
inline constexpr std::string_view kNewPointlistLabel = "New pointlist: ";
// Around the last-write stamp of a pointlist line.
inline constexpr std::string_view kStampOpen = " (";
inline constexpr char kStampClose = ')';
// The console line for a stamp that cannot be taken: the prefix, the error
// code, the suffix.
inline constexpr std::string_view kStampErrorPrefix = "Error ";
inline constexpr std::string_view kStampErrorSuffix = " opening the file";

// The tail: no-changes line, totals block, closing text.
inline constexpr std::string_view kNoChangesLine =
    " \x82\xA8\xA4\xA8\xAC\xEB\xE5 \xA8\xA7\xAC\xA5\xAD\xA5\xAD\xA8\xA9 "
    "\xAD\xA5\xE2.";
inline constexpr std::string_view kTotalsTitle = "\x88\xE2\xAE\xA3\xAE:";
inline constexpr std::string_view kNodesLabel =
    " - \xE3\xA7\xAB\xAE\xA2 (old/new): ";
inline constexpr std::string_view kPointsLabel =
    " - \xAF\xAE\xA9\xAD\xE2\xAE\xA2 (old/new): ";
// Starts with a Latin small p (0x70), the rest is Cyrillic.
inline constexpr std::string_view kRealPointsLabel =
    " - p\xA5\xA0\xAB\xEC\xAD\xAE \xAF\xAE\xA9\xAD\xE2\xAE\xA2 (old/new): ";
inline constexpr std::string_view kDeletedLabel =
    " - \xE3\xA4\xA0\xAB\xA5\xAD\xAE: ";
inline constexpr std::string_view kNewLabel = " - \xAD\xAE\xA2\xEB\xE5: ";
inline constexpr std::string_view kChangedLabel =
    " - \xA8\xA7\xAC\xA5\xAD\xA5\xAD\xAE: ";
inline constexpr std::string_view kOldNewSeparator = "/";
inline constexpr std::string_view kClosingText =
    "Have a nice day! =) Quillon/OS2 v" QUILL_VERSION;

}  // namespace quill
