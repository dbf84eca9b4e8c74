/*
 * Keeps a file system in memory for tests, in which reads, writes, listings, creations and renames
 * fail or fall short on request. Names in normal form lead to shared nodes, and handle numbers
 * lead to open files that point at those nodes, so a file lives on without a name while a handle
 * is open on it. Read and write calls look up the handle, then pass through Transfer or the Put
 * that takes an OpenFile, where the node's faults and the disk's capacity take effect. The calls
 * from outside lock mutex_, which is not recursive, so the inner helpers expect it held and must
 * not lock it again.
 */
#include "testing/memory_files.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace quill {

// A file or a directory; several names may share one (Link).
struct MemoryFiles::Node {
  bool directory = false;
  uint64_t inode = 0;
  std::string bytes;
  bool writable = true;
  uint32_t permissions = 0644;
  int64_t modified = 0;
  // A negative limit means no failure. The limit is an offset in the file, not a count of bytes
  // read so far.
  int64_t good_bytes = -1;  // reads past this fail with `read_error`
  int32_t read_error = 0;
  int64_t spared_reads = 0;       // reads still spared the failure
  int64_t reads = 0;              // reads of it so far, through any handle
  int64_t bytes_read = 0;         // the bytes they gave
  int64_t good_write_bytes = -1;  // writes past this fail with `write_error`
  int32_t write_error = 0;
  // After this many more reads the file holds `later_bytes`, written at
  // `later_modified`; -1: it never changes by itself.
  int32_t reads_to_change = -1;
  std::string later_bytes;
  int64_t later_modified = 0;
  // Belongs to the file, not to a name or handle, so handles opened through different links
  // compete for the same lock.
  bool locked = false;
  // Kept by hand: whatever adds, replaces or erases an entry of nodes_ must adjust it as well.
  int64_t links = 0;  // names in nodes_ that lead to it
};

// One open handle.
struct MemoryFiles::OpenFile {
  // Shares ownership, so removing or replacing the name leaves this handle reading and writing the
  // same bytes.
  NodePtr node;
  bool reading = false;
  bool writing = false;
  bool appending = false;
  // Moved by Read and Write alone; ReadAt and WriteAt take their own offset and leave it.
  int64_t position = 0;
  // Set together with the node's `locked`. It tells which handle may unlock, and whether Close
  // must release the lock.
  bool holds_lock = false;
};

namespace {

constexpr uint64_t kDevice = 0x6d656d;  // the device number of every file

// The directory part of a normal path: "" for a name in the current
// directory, "/" for one in the root.
std::string ParentOf(const std::string& path) {
  // "a/b" gives "a", "/a" gives "/" and "a" gives "". These are the forms that Normal produces, so
  // the result can be compared with a normal directory name or looked up with Find.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// What StatPath and StatHandle tell of `node`.
FileStatus MemoryFiles::StatusOf(const Node& node) {
  FileStatus status;
  status.kind = node.directory ? FileKind::kDirectory : FileKind::kRegular;
  status.id = {kDevice, node.inode};
  status.size = static_cast<int64_t>(node.bytes.size());
  status.modified = node.modified;
  status.owner_writable = node.writable;
  // `writable` decides the owner's write bit, whatever the stored permissions say: 0644 on a file
  // made unwritable with SetWritable is reported as 0444, and comes back as 0644 once it is
  // writable again.
  status.permissions = node.writable ? node.permissions | 0200
                                     : node.permissions & ~uint32_t{0200};
  status.links = node.links;
  return status;
}

// Defined here rather than in the header because Node and OpenFile are complete only in this file,
// and destroying the handle table needs the whole OpenFile.
MemoryFiles::MemoryFiles() = default;
MemoryFiles::~MemoryFiles() = default;

// Gives the one spelling under which a path is kept in the maps: "./a//b/./c/" becomes "a/b/c",
// and "." becomes "", the current directory. A ".." component is not resolved but stays as an
// ordinary name. Every path must come through here before it is looked up or stored, or the same
// file would be missed under another spelling.
std::string MemoryFiles::Normal(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (path.substr(i, 2) == "./") i += 2;
  for (; i < path.size(); ++i) {
    // Drops a slash that follows a slash, including one left behind by a removed "." component.
    if (path[i] == '/' && !out.empty() && out.back() == '/') continue;
    if (path[i] == '.' && !out.empty() && out.back() == '/' &&
        (i + 1 == path.size() || path[i + 1] == '/')) {
      ++i;  // a "." component
      continue;
    }
    out += path[i];
  }
  if (out == ".") out.clear();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Returns null for an unknown name. The mutex must be held.
MemoryFiles::NodePtr MemoryFiles::Find(const std::string& normal) const {
  if (normal.empty() || normal == "/") {
    // The current directory and the root have no entry in nodes_. They share this one directory
    // node, which always exists and, being static, is common to all MemoryFiles objects, so
    // nothing particular to one object may be stored in it.
    static const NodePtr root = [] {
      auto node = std::make_shared<Node>();
      node->directory = true;
      return node;
    }();
    return root;
  }
  auto it = nodes_.find(normal);
  return it == nodes_.end() ? nullptr : it->second;
}

// Makes the missing parents first, as directories, by calling itself: "a/b/c" on an empty disk
// makes "a", then "a/b", then the file. `directory` counts only for a node made now; one that is
// already there comes back as it is, whatever its kind.
MemoryFiles::NodePtr MemoryFiles::FindOrMake(const std::string& normal,
                                             bool directory) {
  if (NodePtr found = Find(normal)) return found;
  std::string parent = ParentOf(normal);
  if (!parent.empty() && parent != "/") FindOrMake(parent, true);
  auto node = std::make_shared<Node>();
  node->directory = directory;
  node->inode = next_inode_++;
  node->links = 1;
  nodes_[normal] = node;
  return node;
}

// Replaces the bytes in place and keeps the node, so its inode, links, faults and open handles
// remain. Capacity, write faults and refused creation do not apply to this way of filling a file.
void MemoryFiles::Put(std::string_view path, std::string_view bytes) {
  std::lock_guard<std::mutex> hold(mutex_);
  NodePtr node = FindOrMake(Normal(path), false);
  node->bytes.assign(bytes);
}

std::string MemoryFiles::Get(std::string_view path) const {
  std::lock_guard<std::mutex> hold(mutex_);
  NodePtr node = Find(Normal(path));
  // A directory reads as "<missing>" too, which keeps an absent file apart from an empty one.
  return node && !node->directory ? node->bytes : "<missing>";
}

bool MemoryFiles::Exists(std::string_view path) const {
  std::lock_guard<std::mutex> hold(mutex_);
  return Find(Normal(path)) != nullptr;
}

void MemoryFiles::MakeDirectory(std::string_view path) {
  std::lock_guard<std::mutex> hold(mutex_);
  FindOrMake(Normal(path), true);
}

// A second name for the same node, as a hard link: a change through either name shows under both.
// Nothing happens when `path` does not exist.
void MemoryFiles::Link(std::string_view path, std::string_view name) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (NodePtr node = Find(Normal(path))) {
    std::string normal = Normal(name);
    std::string parent = ParentOf(normal);
    if (!parent.empty() && parent != "/") FindOrMake(parent, true);
    NodePtr& entry = nodes_[normal];
    // The name may have led to another file, which loses one link. Linking a name to itself takes
    // one off and adds one, so the count stays right.
    if (entry) --entry->links;
    entry = node;
    ++node->links;
  }
}

void MemoryFiles::Remove(std::string_view path) {
  std::lock_guard<std::mutex> hold(mutex_);
  RemoveName(Normal(path));
}

// Takes away the name only; the node goes when the last name and the last handle are gone.
// Directories are refused with EISDIR, even empty ones.
int32_t MemoryFiles::RemoveName(const std::string& normal) {
  auto it = nodes_.find(normal);
  if (it == nodes_.end()) return ENOENT;
  if (it->second->directory) return EISDIR;
  --it->second->links;
  nodes_.erase(it);
  return 0;
}

// A negative `times` makes each listing fail from now on; a positive one is counted down, and at 0
// listings work again.
void MemoryFiles::FailListing(std::string_view dir, int32_t error, int times) {
  std::lock_guard<std::mutex> hold(mutex_);
  failing_listings_[Normal(dir)] = {error, times};
}

// Only Open follows this, and just one step; StatPath and the other calls by path still see the
// file at `path` itself.
void MemoryFiles::OpenInstead(std::string_view path, std::string_view other) {
  std::lock_guard<std::mutex> hold(mutex_);
  open_instead_[Normal(path)] = Normal(other);
}

void MemoryFiles::SetWritable(std::string_view path, bool writable) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (NodePtr node = Find(Normal(path))) node->writable = writable;
}

void MemoryFiles::SetModified(std::string_view path, int64_t seconds) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (NodePtr node = Find(Normal(path))) node->modified = seconds;
}

void MemoryFiles::FailReadsAfter(std::string_view path, int64_t good_bytes,
                                 int32_t error, int64_t spared_reads) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (NodePtr node = Find(Normal(path))) {
    node->good_bytes = good_bytes;
    node->read_error = error;
    node->spared_reads = spared_reads;
  }
}

int64_t MemoryFiles::ReadsOf(std::string_view path) const {
  std::lock_guard<std::mutex> hold(mutex_);
  NodePtr node = Find(Normal(path));
  return node ? node->reads : 0;
}

int64_t MemoryFiles::BytesReadOf(std::string_view path) const {
  std::lock_guard<std::mutex> hold(mutex_);
  NodePtr node = Find(Normal(path));
  return node ? node->bytes_read : 0;
}

void MemoryFiles::FailWritesAfter(std::string_view path, int64_t good_bytes,
                                  int32_t error) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (NodePtr node = Find(Normal(path))) {
    node->good_write_bytes = good_bytes;
    node->write_error = error;
  } else {
    // The file does not exist yet, so the fault waits under its name until Open creates it, and is
    // then used up.
    failing_new_files_[Normal(path)] = {good_bytes, error};
  }
}

void MemoryFiles::FailStandardOutput(int32_t error) {
  std::lock_guard<std::mutex> hold(mutex_);
  output_error_ = error;
}

void MemoryFiles::ChangeAfterReads(std::string_view path, int32_t reads,
                                   std::string_view bytes, int64_t modified) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (NodePtr node = Find(Normal(path))) {
    node->reads_to_change = reads;
    node->later_bytes.assign(bytes);
    node->later_modified = modified;
  }
}

void MemoryFiles::SetCapacity(int64_t bytes) {
  std::lock_guard<std::mutex> hold(mutex_);
  capacity_ = bytes;
}

void MemoryFiles::RefuseCreationIn(std::string_view dir, int32_t error) {
  std::lock_guard<std::mutex> hold(mutex_);
  refused_creation_[Normal(dir)] = error;
}

void MemoryFiles::FailRenameTo(std::string_view path, int32_t error) {
  std::lock_guard<std::mutex> hold(mutex_);
  failing_renames_[Normal(path)] = error;
}

void MemoryFiles::PutAfterRenameTo(std::string_view path, std::string_view name,
                                   std::string_view bytes) {
  std::lock_guard<std::mutex> hold(mutex_);
  put_after_rename_[Normal(path)] = {Normal(name), std::string(bytes)};
}

void MemoryFiles::WhileCreating(std::function<void(const std::string&)> call) {
  std::lock_guard<std::mutex> hold(mutex_);
  while_creating_ = std::move(call);
}

// Takes no lock, since ListDirectory locks the mutex itself. An error gives an empty vector, and a
// failure set with FailListing loses one of its times here as well.
std::vector<std::string> MemoryFiles::Names(std::string_view dir) {
  std::vector<std::string> names;
  ListDirectory(std::string(dir), names);
  return names;
}

int MemoryFiles::OpenHandles() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return static_cast<int>(handles_.size());
}

// Sums the bytes of the files that still have a name; one that lives on through a handle alone
// does not count. Called with the mutex held.
int64_t MemoryFiles::Used() const {
  int64_t used = 0;
  std::set<const Node*> counted;  // a linked file is met under each name
  for (const auto& [name, node] : nodes_) {
    if (counted.insert(node.get()).second) {
      used += static_cast<int64_t>(node->bytes.size());
    }
  }
  return used;
}

// The pointer is good only while the mutex is held or the handle stays open, since Close destroys
// the OpenFile.
MemoryFiles::OpenFile* MemoryFiles::HandleOf(int handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second.get();
}

int32_t MemoryFiles::StatPath(const std::string& path, FileStatus& status) {
  std::lock_guard<std::mutex> hold(mutex_);
  // An empty path must be caught before Normal, because its normal form "" means the current
  // directory and would be found.
  NodePtr node = path.empty() ? nullptr : Find(Normal(path));
  if (!node) return ENOENT;
  status = StatusOf(*node);
  return 0;
}

int32_t MemoryFiles::Access(const std::string& path, bool, bool write) {
  std::lock_guard<std::mutex> hold(mutex_);
  NodePtr node = path.empty() ? nullptr : Find(Normal(path));
  if (!node) return ENOENT;
  // A directory that refuses creation answers a write check with the same error that Open gives
  // for a new file in it.
  if (auto refused = refused_creation_.find(Normal(path));
      write && node->directory && refused != refused_creation_.end()) {
    return refused->second;
  }
  return write && !node->writable ? EACCES : 0;
}

int32_t MemoryFiles::ListDirectory(const std::string& dir,
                                   std::vector<std::string>& names) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::string normal = Normal(dir);
  if (auto failing = failing_listings_.find(normal);
      failing != failing_listings_.end() && failing->second.times != 0) {
    if (failing->second.times > 0) --failing->second.times;
    return failing->second.error;
  }
  NodePtr node = Find(normal);
  if (!node) return ENOENT;
  if (!node->directory) return ENOTDIR;
  // Goes through all names and keeps those whose parent is this directory, so deeper entries are
  // left out. The names are added to `names`, which is not cleared first.
  for (const auto& [name, entry] : nodes_) {
    if (ParentOf(name) != normal) continue;
    size_t slash = name.rfind('/');
    names.push_back(slash == std::string::npos ? name : name.substr(slash + 1));
  }
  return 0;
}

// No mode empties an existing file: its bytes stay until they are overwritten or cut with
// Truncate. `handle` is -1 after any error.
int32_t MemoryFiles::Open(const std::string& path, OpenMode mode, int& handle) {
  std::lock_guard<std::mutex> hold(mutex_);
  handle = -1;
  if (path.empty()) return ENOENT;
  std::string normal = Normal(path);
  if (auto instead = open_instead_.find(normal);
      instead != open_instead_.end()) {
    normal = instead->second;
  }
  NodePtr node = Find(normal);
  const bool creates = mode == OpenMode::kWrite || mode == OpenMode::kAppend ||
                       mode == OpenMode::kCreateNew;
  const bool writes = creates || mode == OpenMode::kReadWrite ||
                      mode == OpenMode::kUpdate ||
                      mode == OpenMode::kUpdateNoLink;
  // Comes before the directory check, so creating anew over a directory gives EEXIST, not EISDIR.
  if (node && mode == OpenMode::kCreateNew) return EEXIST;
  if (node && node->directory) return EISDIR;
  if (node && writes && !node->writable) return EACCES;
  if (!node) {
    if (!creates) return ENOENT;
    // Unlike Put by path, Open makes no parents: the directory must be there already.
    NodePtr parent = Find(ParentOf(normal));
    if (!parent) return ENOENT;
    if (!parent->directory) return ENOTDIR;
    if (auto refused = refused_creation_.find(ParentOf(normal));
        refused != refused_creation_.end()) {
      return refused->second;
    }
    node = FindOrMake(normal, false);
    if (auto failing = failing_new_files_.find(normal);
        failing != failing_new_files_.end()) {
      node->good_write_bytes = failing->second.first;
      node->write_error = failing->second.second;
      failing_new_files_.erase(failing);
    }
    // Runs once the file has its name but before a handle exists. The mutex is held during the
    // call, so the function must not call back into this object's locking methods, or it would
    // wait for itself.
    if (while_creating_) while_creating_(normal);
  }
  auto open = std::make_unique<OpenFile>();
  open->node = node;
  // Every mode but kWrite can read, kAppend included.
  open->reading = mode != OpenMode::kWrite;
  open->writing = writes;
  open->appending = mode == OpenMode::kAppend;
  handle = next_handle_++;
  handles_[handle] = std::move(open);
  return 0;
}

int32_t MemoryFiles::StatHandle(int handle, FileStatus& status) {
  std::lock_guard<std::mutex> hold(mutex_);
  // The standard streams have no node; they are reported as pipes, without size or identity.
  if (handle >= 0 && handle <= 2) {
    status = FileStatus{};
    status.kind = FileKind::kFifo;
    return 0;
  }
  OpenFile* open = HandleOf(handle);
  if (!open) return EBADF;
  status = StatusOf(*open->node);
  return 0;
}

// Copies up to `n` bytes of the open file from `offset`; minus the error
// code when the read reaches a failing part.
int64_t MemoryFiles::Transfer(OpenFile& open, char* bytes, size_t n,
                              int64_t offset) {
  Node& node = *open.node;
  if (!open.reading) return -EBADF;
  // With reads_to_change at 2, two reads still give the old bytes and the third swaps in the new
  // ones before it copies, leaving -1 so that it happens once. The swap comes before the size is
  // taken, so this read already works with the new length.
  if (node.reads_to_change >= 0 && node.reads_to_change-- == 0) {
    node.bytes.swap(node.later_bytes);
    node.modified = node.later_modified;
  }
  ++node.reads;
  const int64_t size = static_cast<int64_t>(node.bytes.size());
  // A read at the file's end reads nothing from the disk, so nothing fails.
  if (offset >= size) return 0;
  // A spared read passes over the limit altogether. Reads at the end of the file have returned
  // above and do not use one up.
  if (node.spared_reads > 0) {
    --node.spared_reads;
  } else if (node.good_bytes >= 0 &&
             offset + static_cast<int64_t>(n) > node.good_bytes) {
    // A read that starts before the limit is cut short, and only one starting at it fails: with
    // good_bytes 10, 20 bytes asked for at offset 4 give 6, and the next read at 10 gives the
    // error.
    if (offset >= node.good_bytes) return -node.read_error;
    n = static_cast<size_t>(node.good_bytes - offset);
  }
  size_t take = static_cast<size_t>(size - offset);
  if (take > n) take = n;
  std::memcpy(bytes, node.bytes.data() + offset, take);
  node.bytes_read += static_cast<int64_t>(take);
  return static_cast<int64_t>(take);
}

int64_t MemoryFiles::Read(int handle, char* bytes, size_t n) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (handle == 0) {
    const int64_t size = static_cast<int64_t>(standard_input.size());
    size_t take = input_at_ >= size ? 0 : static_cast<size_t>(size - input_at_);
    if (take > n) take = n;
    std::memcpy(bytes, standard_input.data() + input_at_, take);
    input_at_ += static_cast<int64_t>(take);
    return static_cast<int64_t>(take);
  }
  OpenFile* open = HandleOf(handle);
  if (!open) return -EBADF;
  int64_t got = Transfer(*open, bytes, n, open->position);
  // An error or the end of the file leaves the position where it was, so the read can be tried
  // again.
  if (got > 0) open->position += got;
  return got;
}

int64_t MemoryFiles::ReadAt(int handle, char* bytes, size_t n, int64_t offset) {
  std::lock_guard<std::mutex> hold(mutex_);
  OpenFile* open = HandleOf(handle);
  if (!open) return -ESPIPE;
  const int64_t got = Transfer(*open, bytes, n, offset);
  // One sum over all files, for reads at an offset only; Read adds to the node's own count but not
  // to this one.
  if (got > 0) bytes_read_at_ += got;
  return got;
}

int64_t MemoryFiles::BytesReadAt() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return bytes_read_at_;
}

// Writes up to `n` bytes of `bytes` into the open file at `at`, within the
// faults asked for; the byte count or minus the error code.
int64_t MemoryFiles::Put(OpenFile& open, const char* bytes, size_t n,
                         int64_t at) {
  const Node& node = *open.node;
  std::string& data = open.node->bytes;
  if (node.good_write_bytes >= 0 &&
      at + static_cast<int64_t>(n) > node.good_write_bytes) {
    // As with reads, a write across the limit is shortened and one starting at or past it fails.
    // The limit holds for overwriting too, since it looks at offsets, not at growth.
    if (at >= node.good_write_bytes) return -node.write_error;
    n = static_cast<size_t>(node.good_write_bytes - at);
  }
  if (capacity_ >= 0) {
    int64_t room = capacity_ - Used();
    // Only growth needs room, so overwriting works on a full disk. With capacity 100, 90 bytes
    // used and 25 to add at a file's end, growth is 25 and room 10, so n falls by 15 and 10 bytes
    // are written; the next attempt finds no room and gets ENOSPC.
    if (at + static_cast<int64_t>(n) > static_cast<int64_t>(data.size())) {
      int64_t growth =
          at + static_cast<int64_t>(n) - static_cast<int64_t>(data.size());
      if (room <= 0) return -ENOSPC;
      if (growth > room) n -= static_cast<size_t>(growth - room);
    }
  }
  if (static_cast<size_t>(at) + n > data.size()) {
    // A write that starts past the end leaves zero bytes in between.
    data.resize(static_cast<size_t>(at) + n);
  }
  std::memcpy(data.data() + at, bytes, n);
  return static_cast<int64_t>(n);
}

int64_t MemoryFiles::Write(int handle, const char* bytes, size_t n) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (handle == 1 && output_error_ != 0) return -output_error_;
  if (handle == 1 || handle == 2) {
    (handle == 1 ? standard_output : standard_error).append(bytes, n);
    return static_cast<int64_t>(n);
  }
  OpenFile* open = HandleOf(handle);
  if (!open || !open->writing) return -EBADF;
  // The end is looked up anew for each write, so two appending handles do not overwrite each
  // other's bytes.
  const int64_t at = open->appending
                         ? static_cast<int64_t>(open->node->bytes.size())
                         : open->position;
  const int64_t put = Put(*open, bytes, n, at);
  // Moves on by what was written, which may be less than `n`; the caller has to write the rest.
  if (put >= 0) open->position = at + put;
  return put;
}

int64_t MemoryFiles::WriteAt(int handle, const char* bytes, size_t n,
                             int64_t offset) {
  std::lock_guard<std::mutex> hold(mutex_);
  OpenFile* open = HandleOf(handle);
  if (!open) return -ESPIPE;
  if (!open->writing) return -EBADF;
  return Put(*open, bytes, n, offset);
}

int32_t MemoryFiles::Truncate(int handle, int64_t size) {
  std::lock_guard<std::mutex> hold(mutex_);
  OpenFile* open = HandleOf(handle);
  if (!open || !open->writing) return EBADF;
  // Growing adds zero bytes. The positions of open handles stay as they are.
  open->node->bytes.resize(static_cast<size_t>(size));
  return 0;
}

void MemoryFiles::Lock(int handle) {
  // A unique_lock, because the wait has to give up the mutex; otherwise no other thread could
  // reach Unlock.
  std::unique_lock<std::mutex> hold(mutex_);
  OpenFile* open = HandleOf(handle);
  if (!open) return;
  NodePtr node = open->node;
  // As with flock, the handle that holds the lock gets it again at once.
  unlocked_.wait(hold, [&] { return !node->locked || open->holds_lock; });
  node->locked = true;
  open->holds_lock = true;
}

void MemoryFiles::Unlock(int handle) {
  std::lock_guard<std::mutex> hold(mutex_);
  OpenFile* open = HandleOf(handle);
  if (!open || !open->holds_lock) return;
  open->holds_lock = false;
  open->node->locked = false;
  // All waiters are woken because those for different files share one condition variable: waking a
  // single one might pick a thread whose file is still locked, and the right one would sleep on.
  unlocked_.notify_all();
}

int32_t MemoryFiles::Duplicate(int handle, int& copy) {
  std::lock_guard<std::mutex> hold(mutex_);
  copy = -1;
  OpenFile* open = HandleOf(handle);
  if (!open) return EBADF;
  copy = next_handle_++;
  // The copy starts at the same position but moves on its own from there.
  handles_[copy] = std::make_unique<OpenFile>(*open);
  // Without this, closing the copy would release the lock that the first handle still holds.
  handles_[copy]->holds_lock = false;
  return 0;
}

int32_t MemoryFiles::Close(int handle) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (handle >= 0 && handle <= 2) return 0;
  OpenFile* open = HandleOf(handle);
  if (!open) return EBADF;
  // The lock has to go before the handle is erased; afterwards nobody could release it and waiting
  // threads would hang.
  if (open->holds_lock) {
    open->node->locked = false;
    unlocked_.notify_all();
  }
  handles_.erase(handle);
  return 0;
}

int32_t MemoryFiles::Unlink(const std::string& path) {
  std::lock_guard<std::mutex> hold(mutex_);
  return path.empty() ? ENOENT : RemoveName(Normal(path));
}

int32_t MemoryFiles::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> hold(mutex_);
  const std::string source = Normal(from);
  const std::string target = Normal(to);
  // Asked first, so the failure comes even when the source does not exist.
  if (auto failing = failing_renames_.find(target);
      failing != failing_renames_.end()) {
    return failing->second;
  }
  auto it = nodes_.find(source);
  if (it == nodes_.end()) return ENOENT;
  NodePtr node = it->second;
  // Has to return here: going on would count the file as replaced by itself and take a link from
  // it.
  if (source == target) return 0;
  NodePtr parent = Find(ParentOf(target));
  if (!parent) return ENOENT;
  if (!parent->directory) return ENOTDIR;
  // Held to the end of the function, so that the use count below can tell whether any other name
  // or open handle still has the replaced file.
  NodePtr old = Find(target);
  if (old) {
    if (old->directory) return EISDIR;
    --old->links;
  }
  nodes_.erase(it);
  nodes_[target] = node;
  if (auto put = put_after_rename_.find(target);
      put != put_after_rename_.end()) {
    // Copies both strings, since erasing the entry destroys the originals. The entry is used once;
    // later renames to this target put nothing.
    const auto [name, bytes] = put->second;
    put_after_rename_.erase(put);
    NodePtr made = FindOrMake(name, false);
    made->bytes = bytes;
    // Nothing but `old` here holds the replaced file: its number is free.
    if (old && old.use_count() == 1) made->inode = old->inode;
  }
  return 0;
}

int32_t MemoryFiles::SetPermissions(int handle, uint32_t permissions) {
  std::lock_guard<std::mutex> hold(mutex_);
  OpenFile* open = HandleOf(handle);
  if (!open) return EBADF;
  open->node->permissions = permissions & 07777;
  // Keeps the flag in step with the owner's write bit: after 0444, Open for writing gives EACCES,
  // while handles already open go on writing.
  open->node->writable = (permissions & 0200) != 0;
  return 0;
}

int32_t MemoryFiles::FollowLinks(const std::string& path, std::string& real) {
  std::lock_guard<std::mutex> hold(mutex_);
  const std::string normal = Normal(path);
  if (path.empty() || !Find(normal)) return ENOENT;
  // Links here are further names of a node, not paths to follow, so the normal form is already the
  // real path. On an error `real` is left as it was.
  real = normal;
  return 0;
}

}  // namespace quill
