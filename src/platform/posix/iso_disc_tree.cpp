#include "platform/posix/iso_disc_tree.h"

#include <fcntl.h>
#include <libisofs/libisofs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltrix::posix {

namespace {

// An identity no file of a mounted file system has: the device number a check compares against
// is never all ones.
constexpr uint64_t kDiscVolume = UINT64_MAX;

std::string IsoError(int code) {
  const char* text = iso_error_to_msg(code);
  return text != nullptr ? text : "libisofs error " + std::to_string(code);
}

// libisofs keeps process-wide settings: made once, names handed over as UTF-8 whatever the
// locale, and its own messages kept off the console (each failure is said by its code).
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    iso_init();
    iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
    iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"),
                            const_cast<char*>(""));
  });
}

class IsoFileReader : public PlatformFile {
 public:
  // The stream is the image's, alive while the tree is.
  explicit IsoFileReader(IsoStream* stream) : stream_(stream) {}
  ~IsoFileReader() override { Close(); }

  bool Write(std::string_view) override { return false; }
  bool Read(char* buf, size_t size, size_t& got) override {
    got = 0;
    if (stream_ == nullptr) return false;
    const int n = iso_stream_read(stream_, buf, size);
    if (n < 0) return false;
    got = static_cast<size_t>(n);
    return true;
  }
  bool Close() override {
    if (stream_ == nullptr) return true;
    const int closed = iso_stream_close(stream_);
    stream_ = nullptr;
    return closed >= 0;
  }

 private:
  IsoStream* stream_;
};

constexpr int64_t kBlock = 2048;

// A file's data read straight from the disc's extents, a large read at a time: libisofs's own
// stream reads a block of 2 KiB per system call.
class ExtentReader : public PlatformFile {
 public:
  ExtentReader(int fd, std::vector<iso_file_section> sections)
      : fd_(fd), sections_(std::move(sections)) {}

  bool Write(std::string_view) override { return false; }
  bool Read(char* buf, size_t size, size_t& got) override {
    got = 0;
    while (got < size && next_ < sections_.size()) {
      const iso_file_section& section = sections_[next_];
      const uint64_t left = section.size - within_;
      if (left == 0) {
        ++next_;
        within_ = 0;
        continue;
      }
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, size - got));
      const off_t at = static_cast<off_t>(section.block) * kBlock + static_cast<off_t>(within_);
      const ssize_t n = pread(fd_, buf + got, want, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;  // the image ends before the file: the copy reads short
      got += static_cast<size_t>(n);
      within_ += static_cast<uint64_t>(n);
    }
    return true;
  }
  bool Close() override { return true; }

 private:
  int fd_;
  std::vector<iso_file_section> sections_;
  size_t next_ = 0;
  uint64_t within_ = 0;  // bytes of sections_[next_] read
};

class IsoDiscTree : public DiscTree {
 public:
  IsoDiscTree(IsoImage* image, int fd) : image_(image), fd_(fd) {
    posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~IsoDiscTree() override {
    iso_image_unref(image_);
    close(fd_);
  }

  TOpenedForCheck OpenForCheck(const std::string& relative) override {
    TOpenedForCheck opened;
    // Every path looked up once: libisofs finds a name by walking its directory's list.
    if (!mapped_) {
      Map(iso_image_get_root(image_), "");
      mapped_ = true;
    }
    auto found = byPath_.find(relative);
    if (found == byPath_.end()) {
      opened.Outcome = TCheckOpen::kMissing;
      opened.Reason = "No such file on the disc";
      return opened;
    }
    IsoNode* node = found->second;
    switch (iso_node_get_type(node)) {
      case LIBISO_FILE:
        break;
      case LIBISO_SYMLINK:
        opened.Outcome = TCheckOpen::kLink;
        return opened;
      default:
        opened.Outcome = TCheckOpen::kNotRegular;
        return opened;
    }
    IsoFile* file = reinterpret_cast<IsoFile*>(node);
    IsoStream* stream = iso_file_get_stream(file);
    int count = 0;
    iso_file_section* sections = nullptr;
    if (iso_file_get_old_image_sections(file, &count, &sections, 0) == 1 && count > 0) {
      std::vector<iso_file_section> extents(sections, sections + count);
      free(sections);
      int64_t size = 0;
      for (const iso_file_section& extent : extents) size += extent.size;
      opened.File = std::make_unique<ExtentReader>(fd_, std::move(extents));
      opened.Size = size;
    } else {
      const int open = stream != nullptr ? iso_stream_open(stream) : ISO_NULL_POINTER;
      if (open < 0) {
        opened.Outcome = TCheckOpen::kFailed;
        opened.Reason = IsoError(open);
        return opened;
      }
      opened.File = std::make_unique<IsoFileReader>(stream);
      opened.Size = static_cast<int64_t>(iso_stream_get_size(stream));
    }
    opened.Outcome = TCheckOpen::kOpened;
    opened.Identity = {kDiscVolume, reinterpret_cast<uintptr_t>(node)};
    opened.WriteTime = static_cast<int64_t>(iso_node_get_mtime(node)) * 10'000'000;
    return opened;
  }

  void ListFiles(std::vector<std::string>& files) override {
    if (!mapped_) {
      Map(iso_image_get_root(image_), "");
      mapped_ = true;
    }
    for (const auto& [path, node] : byPath_) {
      if (iso_node_get_type(node) != LIBISO_DIR) files.push_back(path);
    }
  }

 private:
  // Every node below dir by its path, names separated by '\'.
  void Map(IsoDir* dir, const std::string& relative) {
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0) return;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) {
      std::string name = relative + iso_node_get_name(node);
      if (iso_node_get_type(node) == LIBISO_DIR) {
        Map(reinterpret_cast<IsoDir*>(node), name + "\\");
      }
      byPath_.emplace(std::move(name), node);
    }
    iso_dir_iter_free(iter);
  }

  IsoImage* image_;
  int fd_;  // the image or the drive, for the files' data
  bool mapped_ = false;
  std::unordered_map<std::string, IsoNode*> byPath_;
};

}  // namespace

std::string IsoVolumeId(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  // The primary volume descriptor, at sector 16: its creation time at byte 813, as 16 digits.
  char pvd[kBlock];
  const ssize_t n = pread(fd, pvd, sizeof(pvd), 16 * kBlock);
  close(fd);
  if (n != kBlock || std::memcmp(pvd,
                                 "\x01"
                                 "CD001",
                                 6) != 0)
    return {};
  const char* created = pvd + 813;
  for (int i = 0; i < 16; ++i) {
    if (created[i] < '0' || created[i] > '9') return {};
  }
  std::string id(created, 4);  // the year, then month, day, hour, minute, second, hundredths
  for (int at = 4; at < 16; at += 2) {
    id += '-';
    id.append(created + at, 2);
  }
  return id;
}

std::unique_ptr<DiscTree> OpenIsoDiscTree(const std::string& path, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = kDiscNotThere;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    why = "it is neither an image file nor a drive";
    return nullptr;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "it cannot be read (" + std::string(strerror(errno)) + ")";
    return nullptr;
  }
  InitLibrary();
  IsoDataSource* source = nullptr;
  IsoReadOpts* options = nullptr;
  IsoImage* image = nullptr;
  int result = iso_data_source_new_from_file(path.c_str(), &source);
  if (result >= 0) result = iso_read_opts_new(&options, 0);
  if (result >= 0) result = iso_read_opts_set_input_charset(options, "UTF-8");
  if (result >= 0) result = iso_image_new("", &image);
  if (result >= 0) result = iso_image_import(image, source, options, nullptr);
  if (options != nullptr) iso_read_opts_free(options);
  if (source != nullptr) iso_data_source_unref(source);
  if (result < 0) {
    close(fd);
    if (image != nullptr) iso_image_unref(image);
    why = S_ISREG(st.st_mode) ? "it is a file that holds no ISO 9660 file system"
                              : "the drive holds no ISO 9660 file system (is a disc in it?)";
    return nullptr;
  }
  return std::make_unique<IsoDiscTree>(image, fd);
}

}  // namespace veltrix::posix
