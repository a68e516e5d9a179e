#include "platform/posix/iso_disc_tree.h"

#include <libisofs/libisofs.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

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

class IsoDiscTree : public DiscTree {
 public:
  explicit IsoDiscTree(IsoImage* image) : image_(image) {}
  ~IsoDiscTree() override { iso_image_unref(image_); }

  TOpenedForCheck OpenForCheck(const std::string& relative) override {
    TOpenedForCheck opened;
    std::string path = "/" + relative;
    std::replace(path.begin(), path.end(), '\\', '/');
    IsoNode* node = nullptr;
    if (iso_tree_path_to_node(image_, path.c_str(), &node) != 1 || node == nullptr) {
      opened.Outcome = TCheckOpen::kMissing;
      opened.Reason = "No such file on the disc";
      return opened;
    }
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
    IsoStream* stream = iso_file_get_stream(reinterpret_cast<IsoFile*>(node));
    const int open = stream != nullptr ? iso_stream_open(stream) : ISO_NULL_POINTER;
    if (open < 0) {
      opened.Outcome = TCheckOpen::kFailed;
      opened.Reason = IsoError(open);
      return opened;
    }
    opened.Outcome = TCheckOpen::kOpened;
    opened.File = std::make_unique<IsoFileReader>(stream);
    opened.Size = static_cast<int64_t>(iso_stream_get_size(stream));
    opened.Identity = {kDiscVolume, reinterpret_cast<uintptr_t>(node)};
    opened.WriteTime = static_cast<int64_t>(iso_node_get_mtime(node)) * 10'000'000;
    return opened;
  }

  void ListFiles(std::vector<std::string>& files) override {
    ListBelow(iso_image_get_root(image_), "", files);
  }

 private:
  void ListBelow(IsoDir* dir, const std::string& relative, std::vector<std::string>& files) {
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(dir, &iter) < 0) return;
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) {
      const std::string name = relative + iso_node_get_name(node);
      if (iso_node_get_type(node) == LIBISO_DIR) {
        ListBelow(reinterpret_cast<IsoDir*>(node), name + "\\", files);
      } else {
        files.push_back(name);
      }
    }
    iso_dir_iter_free(iter);
  }

  IsoImage* image_;
};

}  // namespace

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
    if (image != nullptr) iso_image_unref(image);
    why = S_ISREG(st.st_mode) ? "it is a file that holds no ISO 9660 file system"
                              : "the drive holds no ISO 9660 file system (is a disc in it?)";
    return nullptr;
  }
  return std::make_unique<IsoDiscTree>(image);
}

}  // namespace veltrix::posix
