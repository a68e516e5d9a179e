#include "select/destinations.h"

#include "platform/case_fold.h"
#include "util/destination.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr std::string_view kSeparator = "\\";

}  // namespace

TDestinations::TDestinations(const TList& list, std::string destPath, LocaleTexts& order)
    : list_(list),
      destPath_(std::move(destPath)),
      byNumber_(list.DirCount(), kNone),
      order_(order),
      makeDirs_(order) {}

void TDestinations::Add(const TListItem& item) {
  if (byNumber_[item.DirNumber] != kNone) return;
  std::string_view dir = list_.DirectoryOf(item);
  auto [known, added] = byText_.try_emplace(dir, static_cast<uint32_t>(sourceDirs_.size()));
  if (added) sourceDirs_.push_back({dir, &item, {}});
  byNumber_[item.DirNumber] = known->second;
}

void TDestinations::AddWithAncestors(const std::string& p) {
  makeDirs_.Add(p);
  int n = WordCount(p, kSeparator);
  for (int i = 2; i < n; ++i) {
    size_t pos = 0;
    if (!WordPosition(i + 1, p, kSeparator, pos)) continue;
    std::string ancestor = p.substr(0, pos - 1);
    if (!ancestor.empty() && ancestor.back() == '\\') ancestor.pop_back();
    makeDirs_.Add(std::move(ancestor));
  }
}

void TDestinations::Settle() {
  // The source directories sorted, each once as first taken; their destinations and the
  // directories above those, each once as first added. The sorted copy goes before the places
  // are worked out, which hold as much again.
  {
    TStringList sourceDirList(order_);
    for (const TSourceDir& dir : sourceDirs_) sourceDirList.Add(std::string(dir.Text));
    AddWithAncestors(destPath_);
    for (const std::string& dir : sourceDirList) {
      CheckInterrupt();
      AddWithAncestors(DestinationDirectory(destPath_, dir));
    }
  }
  // Each directory below the destination, by its place folded: the name its MD line gives it,
  // below the name its parent has. A directory follows those above it in the list.
  std::string root = destPath_;
  if (root.empty() || root.back() != '\\') root += '\\';
  std::unordered_map<std::string, std::string> placed;
  for (const std::string& dir : makeDirs_) {
    if (dir.size() <= root.size() || dir.compare(0, root.size(), root) != 0) continue;
    std::string_view below = std::string_view(dir).substr(root.size());
    size_t split = below.rfind('\\');
    std::string place;
    if (split != std::string_view::npos) {
      auto parent = placed.find(CaseFolded(below.substr(0, split)));
      place = parent != placed.end() ? parent->second : std::string(below.substr(0, split));
      place += '\\';
    }
    place += below.substr(split == std::string_view::npos ? 0 : split + 1);
    placed.emplace(CaseFolded(below), std::move(place));
  }
  for (TSourceDir& dir : sourceDirs_) {
    std::string dest = DestinationDirectory(destPath_, dir.Text);
    if (dest.size() <= root.size()) continue;  // the destination itself
    auto it = placed.find(CaseFolded(std::string_view(dest).substr(root.size())));
    dir.Below = it != placed.end() ? it->second : dest.substr(root.size());
  }
}

const std::string& TDestinations::Below(const TListItem& item) const {
  return sourceDirs_[byNumber_[item.DirNumber]].Below;
}

}  // namespace veltrix
