// Test support: the record of an example day, as a statistics file holds it
// without its line end: 12/19/00 with 120/121 nodes, 1500/1510 points, 3
// deleted, 13 new, 900/905 real points and 7 changed.
#pragma once

namespace quill {

// The example day's record, its fields behind their marks 1-8 and 11.
inline constexpr char kExampleRecordLine[] =
    "12/19/00\x01"
    "120\x02"
    "121\x03"
    "1500\x04"
    "1510\x05"
    "3\x06"
    "13\x07"
    "900\x08"
    "905\x0B"
    "7";

}  // namespace quill
