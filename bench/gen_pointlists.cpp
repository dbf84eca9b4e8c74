// quill_gen: writes a pair of Boss-format pointlists, an older and a newer
// edition, for measuring quill on lists of any size.
//
//   quill_gen [options] OLD NEW
//     --seed S          random seed (default 1)
//     --nodes N         nodes in the older edition (default 2000)
//     --points M        average points of a node (default 50)
//     --one-net         every node in one net, so the lists are one net block
//     --distinct-names  every point has a sysop name of its own
//
// Both editions end their lines in CR LF and open with comment lines. Node
// blocks ("Boss,Z:NET/NODE", the points in ascending number, a closing ";")
// follow in byte-wise order of their Boss lines. The newer edition differs
// from the older one by about 1% changed points, 0.5% deleted and 0.5% new
// points, and a few nodes removed and added. Sysop names come from a pool of
// a few thousand, so that one sysop often holds several points of a net; a
// few of them are the placeholder "Reserved".
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same on every machine.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  uint32_t Below(uint32_t n) {
    return static_cast<uint32_t>((Next() >> 32) * n >> 32);
  }
};

const char* const kFirstNames[] = {
    "Ivan",     "Sergey", "Alexey", "Dmitry",   "Andrey",  "Mikhail", "Nikolay",
    "Pavel",    "Oleg",   "Yuri",   "Vladimir", "Igor",    "Kostya",  "Roman",
    "Boris",    "Victor", "Maxim",  "Denis",    "Anton",   "Evgeny",  "Gennady",
    "Leonid",   "Stas",   "Vadim",  "Anatoly",  "Arkady",  "Valery",  "Grigory",
    "Timur",    "Kirill", "Olga",   "Elena",    "Natalia", "Irina",   "Tatiana",
    "Svetlana", "Marina", "Anna",   "Yulia",    "Ludmila"};
const char* const kLastNames[] = {
    "Ivanov",     "Petrov",     "Sidorov",   "Smirnov",   "Kuznetsov",
    "Popov",      "Vasiliev",   "Sokolov",   "Mikhailov", "Novikov",
    "Fedorov",    "Morozov",    "Volkov",    "Alekseev",  "Lebedev",
    "Semenov",    "Egorov",     "Pavlov",    "Kozlov",    "Stepanov",
    "Nikolaev",   "Orlov",      "Andreev",   "Makarov",   "Nikitin",
    "Zakharov",   "Zaitsev",    "Soloviev",  "Borisov",   "Yakovlev",
    "Grigoriev",  "Romanov",    "Vorobiev",  "Sergeev",   "Kuzmin",
    "Frolov",     "Alexandrov", "Dmitriev",  "Korolev",   "Gusev",
    "Kiselev",    "Ilyin",      "Maksimov",  "Polyakov",  "Sorokin",
    "Vinogradov", "Kovalev",    "Belov",     "Medvedev",  "Antonov",
    "Tarasov",    "Zhukov",     "Baranov",   "Filippov",  "Komarov",
    "Davydov",    "Belyaev",    "Gerasimov", "Bogdanov",  "Osipov"};
const char* const kTowns[] = {
    "Moscow",      "Piter",     "Novosibirsk", "Tver",      "Kazan",
    "Samara",      "Omsk",      "Chelyabinsk", "Rostov",    "Ufa",
    "Volgograd",   "Perm",      "Krasnoyarsk", "Voronezh",  "Saratov",
    "Krasnodar",   "Tolyatti",  "Izhevsk",     "Ulyanovsk", "Barnaul",
    "Vladivostok", "Yaroslavl", "Irkutsk",     "Tyumen",    "Khabarovsk",
    "Kiev",        "Kharkov",   "Odessa",      "Minsk",     "Riga",
    "Tallinn",     "Vilnius"};
const char* const kStationWords[] = {
    "Shadow", "Dark",  "Silent", "Lost",  "Black", "White",  "Red",
    "Blue",   "Green", "Old",    "Night", "Happy", "Crazy",  "Lonely",
    "Flying", "Iron",  "Stone",  "Wild",  "Quiet", "Hidden", "Cold"};
const char* const kStationNouns[] = {
    "Station", "Point", "Cave",  "Tower", "Castle", "Corner", "Den",
    "House",   "Lair",  "Place", "Room",  "Garage", "Attic",  "Bunker",
    "Zone",    "Land",  "Bay",   "Hole",  "Nest",   "Hill"};
const char* const kSpeeds[] = {"2400",  "9600",  "14400", "19200",
                               "28800", "33600", "115200"};
const char* const kFlags[] = {"XA",     "XA",    "V32B,XA",
                              "V34,XA", "XA,CM", "V90C,XA"};

template <typename T, size_t N>
constexpr uint32_t Count(T (&)[N]) {
  return N;
}

// How often each kind of change happens, out of 10000 points.
constexpr uint32_t kChangePerTenThousand = 100;
constexpr uint32_t kDeletePerTenThousand = 50;
constexpr uint32_t kNewPerTenThousand = 50;

struct Options {
  uint64_t seed = 1;
  uint32_t nodes = 2000;
  uint32_t points = 50;
  bool one_net = false;
  bool distinct_names = false;
  const char* old_path = nullptr;
  const char* new_path = nullptr;
};

struct Point {
  uint32_t number;
  uint32_t station;  // index of the station name
  uint32_t town;
  uint32_t sysop;  // index into the name pool, or a serial number
  uint32_t speed;
  uint32_t flags;
};

struct Node {
  std::string boss;  // the whole Boss line
  bool in_old;
  bool in_new;
  uint64_t seed;  // seeds the node's points
};

uint32_t PoolSize() { return Count(kFirstNames) * Count(kLastNames); }

// A sysop name: from the pool, or (distinct names) one of its own.
std::string SysopName(const Options& o, uint32_t sysop) {
  std::string name;
  uint32_t first = sysop % Count(kFirstNames);
  uint32_t last = sysop / Count(kFirstNames) % Count(kLastNames);
  if (!o.distinct_names && sysop % 97 == 0) return "Reserved";
  name = kFirstNames[first];
  name += '_';
  name += kLastNames[last];
  if (o.distinct_names) {
    name += '_';
    name += std::to_string(sysop);
  }
  // Some keepers write names in their own case.
  if (sysop % 31 == 5) {
    for (char& c : name) c = static_cast<char>(std::toupper(c));
  }
  return name;
}

void AppendPoint(const Options& o, const Point& p, std::string& out) {
  out += "Point,";
  out += std::to_string(p.number);
  out += ',';
  out += kStationWords[p.station % Count(kStationWords)];
  out += '_';
  out += kStationNouns[p.station / Count(kStationWords) % Count(kStationNouns)];
  out += ',';
  out += kTowns[p.town % Count(kTowns)];
  out += ',';
  out += SysopName(o, p.sysop);
  out += ",-Unpublished-,";
  out += kSpeeds[p.speed % Count(kSpeeds)];
  out += ',';
  out += kFlags[p.flags % Count(kFlags)];
  out += "\r\n";
}

// The nodes of both editions, in byte-wise order of their Boss lines.
std::vector<Node> MakeNodes(const Options& o, Random& rnd) {
  // A few nodes leave and a few come: one in a thousand, at least three.
  uint32_t moved = std::max<uint32_t>(3, o.nodes / 1000);
  uint32_t total = o.nodes + moved;
  std::vector<Node> nodes;
  nodes.reserve(total);
  uint32_t net = 5000 + rnd.Below(20);
  uint32_t node = 0;
  for (uint32_t i = 0; i < total; ++i) {
    // Nets of a few to a few dozen nodes, nodes numbered with gaps.
    if (!o.one_net && i > 0 && rnd.Below(20) == 0) {
      net += 1 + rnd.Below(3);
      node = 0;
    }
    node += 1 + (rnd.Below(3) == 0 ? rnd.Below(10) : 0);
    Node n;
    n.boss = "Boss,2:" + std::to_string(net) + "/" + std::to_string(node);
    n.in_old = true;
    n.in_new = true;
    n.seed = rnd.Next();
    nodes.push_back(std::move(n));
  }
  // The moved nodes: the first half leave, the others come.
  for (uint32_t k = 0; k < moved; ++k) {
    Node& n = nodes[rnd.Below(total)];
    if (!n.in_old || !n.in_new) {
      --k;
      continue;
    }
    if (k % 2 == 0) {
      n.in_new = false;
    } else {
      n.in_old = false;
    }
  }
  std::sort(nodes.begin(), nodes.end(),
            [](const Node& a, const Node& b) { return a.boss < b.boss; });
  return nodes;
}

void WriteHeader(std::FILE* f, int day) {
  std::fprintf(f,
               ";A Boss-format pointlist for Zone 2 -- Day number %03d\r\n"
               ";A\r\n"
               ";A Made by quill_gen for measuring quill; all names are "
               "invented\r\n"
               ";A\r\n"
               ";S Points per node in ascending order, nodes sorted\r\n"
               ";\r\n",
               day);
}

// Writes the points of one node to either edition.
void WriteNode(const Options& o, const Node& n, uint32_t& serial,
               std::string& old_text, std::string& new_text) {
  Random rnd{n.seed};
  uint32_t count = o.points <= 1 ? 1 : o.points / 2 + rnd.Below(o.points + 1);
  std::vector<Point> old_points;
  old_points.reserve(count);
  uint32_t number = 0;
  // Sysops of a node tend to come from the same part of the pool.
  uint32_t home = rnd.Below(PoolSize());
  for (uint32_t i = 0; i < count; ++i) {
    number += 1 + (rnd.Below(4) == 0 ? rnd.Below(5) : 0);
    Point p;
    p.number = number;
    p.station = rnd.Below(1000);
    p.town = rnd.Below(Count(kTowns));
    if (o.distinct_names) {
      p.sysop = serial++;
    } else if (rnd.Below(4) == 0) {
      p.sysop = (home + rnd.Below(8)) % PoolSize();  // a sysop with many
    } else {
      p.sysop = rnd.Below(PoolSize());
    }
    p.speed = rnd.Below(Count(kSpeeds));
    p.flags = rnd.Below(Count(kFlags));
    old_points.push_back(p);
  }

  std::vector<Point> new_points;
  new_points.reserve(count + 8);
  uint32_t tail = number;  // the highest number given so far
  for (size_t i = 0; i < old_points.size(); ++i) {
    Point p = old_points[i];
    uint32_t r = rnd.Below(10000);
    if (r < kDeletePerTenThousand) continue;
    if (r < kDeletePerTenThousand + kChangePerTenThousand) {
      switch (rnd.Below(3)) {
        case 0:
          p.speed = (p.speed + 1) % Count(kSpeeds);
          break;
        case 1:
          p.station += 1;
          break;
        default:
          p.town = (p.town + 1) % Count(kTowns);
          break;
      }
    }
    new_points.push_back(p);
    // A new point takes a free number after this one, or goes to the end.
    if (rnd.Below(10000) < kNewPerTenThousand) {
      Point q = p;
      uint32_t next =
          i + 1 < old_points.size() ? old_points[i + 1].number : UINT32_MAX;
      q.number = p.number + 1 < next ? p.number + 1 : ++tail;
      q.station = rnd.Below(1000);
      q.sysop = o.distinct_names ? serial++ : rnd.Below(PoolSize());
      new_points.push_back(q);
    }
  }
  std::sort(new_points.begin(), new_points.end(),
            [](const Point& a, const Point& b) { return a.number < b.number; });
  new_points.erase(std::unique(new_points.begin(), new_points.end(),
                               [](const Point& a, const Point& b) {
                                 return a.number == b.number;
                               }),
                   new_points.end());

  if (n.in_old) {
    old_text += n.boss;
    old_text += "\r\n";
    for (const Point& p : old_points) AppendPoint(o, p, old_text);
    old_text += ";\r\n";
  }
  if (n.in_new) {
    // A node that comes new brings its points as they are now.
    new_text += n.boss;
    new_text += "\r\n";
    for (const Point& p : n.in_old ? new_points : old_points) {
      AppendPoint(o, p, new_text);
    }
    new_text += ";\r\n";
  }
}

bool ParseOptions(int argc, char** argv, Options& o) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto value = [&](uint64_t& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      out = std::strtoull(argv[++i], &end, 10);
      return *end == '\0';
    };
    uint64_t v = 0;
    if (std::strcmp(a, "--seed") == 0) {
      if (!value(v)) return false;
      o.seed = v;
    } else if (std::strcmp(a, "--nodes") == 0) {
      if (!value(v) || v == 0 || v > 10000000) return false;
      o.nodes = static_cast<uint32_t>(v);
    } else if (std::strcmp(a, "--points") == 0) {
      if (!value(v) || v == 0 || v > 100000) return false;
      o.points = static_cast<uint32_t>(v);
    } else if (std::strcmp(a, "--one-net") == 0) {
      o.one_net = true;
    } else if (std::strcmp(a, "--distinct-names") == 0) {
      o.distinct_names = true;
    } else if (a[0] == '-' && a[1] != '\0') {
      return false;
    } else if (files == 0) {
      o.old_path = a;
      ++files;
    } else if (files == 1) {
      o.new_path = a;
      ++files;
    } else {
      return false;
    }
  }
  return files == 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: quill_gen [--seed S] [--nodes N] [--points M] "
                 "[--one-net] [--distinct-names] OLD NEW\n");
    return 2;
  }
  std::FILE* old_file = std::fopen(o.old_path, "wb");
  std::FILE* new_file = std::fopen(o.new_path, "wb");
  if (!old_file || !new_file) {
    std::fprintf(stderr, "quill_gen: cannot create %s or %s\n", o.old_path,
                 o.new_path);
    return 1;
  }
  Random rnd{o.seed};
  std::vector<Node> nodes = MakeNodes(o, rnd);
  int day = 1 + static_cast<int>(rnd.Below(358));
  WriteHeader(old_file, day);
  WriteHeader(new_file, day + 7);

  std::string old_text;
  std::string new_text;
  uint32_t serial = 1;
  for (const Node& n : nodes) {
    WriteNode(o, n, serial, old_text, new_text);
    if (old_text.size() > (1u << 20)) {
      std::fwrite(old_text.data(), 1, old_text.size(), old_file);
      old_text.clear();
    }
    if (new_text.size() > (1u << 20)) {
      std::fwrite(new_text.data(), 1, new_text.size(), new_file);
      new_text.clear();
    }
  }
  std::fwrite(old_text.data(), 1, old_text.size(), old_file);
  std::fwrite(new_text.data(), 1, new_text.size(), new_file);
  bool failed = std::ferror(old_file) || std::ferror(new_file);
  failed |= std::fclose(old_file) != 0;
  failed |= std::fclose(new_file) != 0;
  if (failed) {
    std::fprintf(stderr, "quill_gen: write failed\n");
    return 1;
  }
  return 0;
}
