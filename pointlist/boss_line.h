// The fields of a pointlist's Boss line, which opens a node: the key and
// address the node is known and ordered by, and the net it belongs to.
#pragma once

#include <string_view>

namespace quill {

// What a node is known by: its Boss line up to its second comma (all of it
// without one), so that the fields some lists carry after the address
// (`Boss,2:5020/1,Moscow_BBS,...`) are no part of it.
std::string_view NodeKey(std::string_view boss_line);

// The NodeKey without its first five characters ("Boss,"): the address.
std::string_view NodeAddress(std::string_view boss_line);

// The order of two nodes: the byte-wise order of their NodeKeys.
int CompareNodes(std::string_view boss_line, std::string_view other);

// The net of a Boss line: between the first ':' and the first '/'; from the
// start to the first '/' when there is no ':'; else empty.
std::string_view NetText(std::string_view boss_line);

}  // namespace quill
