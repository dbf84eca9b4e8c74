// Hints for configuration lines that take no keyword but begin with a word
// close to one: a keyword mistyped is otherwise ignored without a word, and
// what it named (a sysop list, a statistics file) silently left out.
#pragma once

#include <string_view>

namespace quill {

// The keyword (without its space) that `word`, a line's first word as
// written, is close to without being it: the keyword in another case, with
// '_' or '-' inside, with one letter missing, added, doubled, replaced or
// swapped with its neighbour, or with more after it. Empty when `word` is a
// keyword as it stands, or close to none.
std::string_view MeantKeyword(std::string_view word);

// The first word of `line`: its bytes from the first that is neither a
// space nor a tab up to the next space or tab.
std::string_view FirstWord(std::string_view line);

}  // namespace quill
