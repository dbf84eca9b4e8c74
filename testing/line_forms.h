// Test support: one pair of random lists written in each form of the Boss
// format: "Point," lines in closed blocks, status keywords ("Pvt", "Hold",
// "Down") in blocks closed or not, and the standard form (an empty keyword,
// no closing comment), each point keeping its status.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "testing/pointlists.h"

namespace quill {

// A point as the forms share it: its status (none, or a status keyword)
// and the fields after the keyword, the number first.
struct FormPoint {
  std::string status;
  std::string fields;
};

struct FormNode {
  std::string boss;
  std::vector<FormPoint> points;
};

using FormList = std::vector<FormNode>;

inline const char* const kStatuses[] = {"", "Pvt", "Hold", "Down"};

// The status of a point, drawn from its line so that an unchanged point
// keeps it.
inline std::string StatusOf(const std::string& boss,
                            const std::string& fields) {
  const size_t hash = std::hash<std::string>{}(boss + fields);
  return hash % 3 == 0 ? kStatuses[1 + hash / 3 % 3] : "";
}

// The list with a status for each point; `flip` now and then changes only
// the status of a point.
inline FormList WithStatuses(const TestList& list, std::mt19937* flip) {
  FormList out;
  for (const TestNode& node : list) {
    FormNode form{node.boss, {}};
    for (const TestPoint& point : node.points) {
      FormPoint p{StatusOf(node.boss, point.line.substr(6)),
                  point.line.substr(6)};
      if (flip != nullptr && Draw(*flip, 0, 7) == 0) {
        p.status = kStatuses[Draw(*flip, 0, 3)];
      }
      form.points.push_back(p);
    }
    out.push_back(form);
  }
  return out;
}

enum class Form : uint8_t { kPointClosed, kStatusKeywords, kStandard };

// A status where the form has no keyword for it: one more field at the end.
inline std::string StatusFlag(const FormPoint& p) {
  return p.status.empty() ? "" : ",S_" + p.status;
}

inline std::string LineOf(const FormPoint& p, Form form) {
  switch (form) {
    case Form::kPointClosed:
      return "Point," + p.fields + StatusFlag(p);
    case Form::kStatusKeywords:
      return (p.status.empty() ? "Point" : p.status) + "," + p.fields;
    case Form::kStandard:
      return "," + p.fields + StatusFlag(p);
  }
  return {};
}

// The list's bytes in `form`; with `shuffle`, its blocks and their points
// in a random order.
inline std::string FormBytes(FormList list, Form form, std::mt19937& rng,
                             bool shuffle) {
  if (shuffle) {
    std::shuffle(list.begin(), list.end(), rng);
    for (FormNode& node : list) {
      std::shuffle(node.points.begin(), node.points.end(), rng);
    }
  }
  std::string bytes = ";A test pointlist\r\n";
  for (const FormNode& node : list) {
    bytes += node.boss + "\r\n";
    for (const FormPoint& point : node.points) {
      if (form != Form::kStandard && Draw(rng, 0, 9) == 0) {
        bytes += ";Point remark\r\n";
      }
      bytes += LineOf(point, form) + "\r\n";
    }
    const bool closed = form == Form::kPointClosed ||
                        (form == Form::kStatusKeywords && Draw(rng, 0, 1) == 0);
    if (closed) bytes += ";\r\n";
  }
  return bytes;
}

}  // namespace quill
