#include "catalog/catalog.h"

#include <functional>
#include <map>
#include <vector>

#include "util/datetime.h"
#include "util/interrupt.h"
#include "util/run_refusal.h"
#include "util/textfile.h"
#include "util/whole_file.h"

namespace veltrix {

namespace {

[[noreturn]] void Refuse(const TCatalogIo& io, const std::string& message) {
  io.Console.WriteLn("Error: " + message);
  RefuseRun(1);
}

[[noreturn]] void RefuseUnreadable(const TCatalogIo& io, const std::string& path,
                                   const std::string& what) {
  Refuse(io, "The catalog \"" + path + "\" cannot be " + what + " (" + io.Files.LastErrorText() +
                 "); it was left as it is.");
}

// Parses text, read from path, into catalog; refuses a catalog of another format. With say, what
// was left out is said on the console.
void Parse(const TCatalogIo& io, const std::string& path, std::string text, TCatalogText& catalog,
           bool say) {
  switch (ParseCatalog(std::move(text), catalog)) {
    case TCatalogRead::kOtherFormat:
      Refuse(io,
             "\"" + path +
                 "\" is no catalog this version of VeltrixDate reads (its first line is not \"" +
                 std::string(kCatalogHeader.substr(0, kCatalogHeader.size() - 1)) + "\" or \"" +
                 std::string(kCatalogHeaderOfIdlessMedia.substr(
                     0, kCatalogHeaderOfIdlessMedia.size() - 1)) +
                 "\"); it was left as it is.");
    case TCatalogRead::kDamaged:
      Refuse(io, "\"" + path + "\" is no catalog VeltrixDate wrote: " + catalog.Damage +
                     "; it was left as it is.");
    case TCatalogRead::kRead:
    case TCatalogRead::kEmpty:
      break;
  }
  if (!say) return;
  for (const std::string& warning : catalog.Warnings) {
    io.Console.WriteLn("Warning: " + path + ", " + warning);
  }
}

// Appends what add makes of the catalog at path, read again while this process holds it alone:
// nothing where add makes nothing. Another program that holds it is waited for.
template <typename Add>
void AppendHeld(const TCatalogIo& io, const std::string& path, Add add) {
  std::unique_ptr<PlatformFile> file = io.Files.OpenForAppending(path, 0);
  if (file == nullptr) {
    CheckInterrupt();
    io.Console.WriteLn("Waiting for the catalog \"" + path +
                       "\", which another program may be adding to...");
    file = io.Files.OpenForAppending(path, kCatalogWaitSeconds);
    CheckInterrupt();
  }
  if (file == nullptr) RefuseUnreadable(io, path, "opened to add to it");
  std::string text;
  if (!ReadToEnd(*file, text)) RefuseUnreadable(io, path, "read");
  TCatalogText catalog;
  Parse(io, path, std::move(text), catalog, false);
  const std::string added = add(catalog);
  if (added.empty()) return;
  const std::string out = TextToAppend(catalog, added);
  if (!file->Write(out) || !file->Sync() || !file->Close()) {
    Refuse(io, "The catalog \"" + path + "\" cannot be written (" + io.Files.LastErrorText() +
                   "); the media recorded before are whole, and what was cut short at its end is "
                   "left out, "
                   "with a warning, wherever it is read.");
  }
}

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// Now, local, from the clock the run's warnings of future dates read.
TDateTime LocalNow(Clock& now) {
  return UnpackDosDateTime(now.PackedLocalTimeFromNow(0));
}

std::string DateText(const TDateTime& t) {
  return std::to_string(t.Year) + "-" + TwoDigits(t.Month) + "-" + TwoDigits(t.Day);
}

}  // namespace

bool ReadCatalog(const TCatalogIo& io, const std::string& path, TCatalogText& catalog) {
  catalog = TCatalogText();
  // Opened as a file to check is: only a regular file, never in a way that waits (a FIFO).
  TOpenedForCheck opened = io.Files.OpenSourceForCheck(path);
  if (opened.Outcome == TCheckOpen::kMissing) return false;
  if (opened.Outcome != TCheckOpen::kOpened) {
    Refuse(io,
           "The catalog \"" + path + "\" cannot be opened (" +
               (opened.Outcome == TCheckOpen::kNotRegular ? std::string("it is not a regular file")
                                                          : opened.Reason) +
               "); it was left as it is.");
  }
  // Its first bytes first: a large file of another format (an image, a disk's dump) under the
  // catalog's name is refused without being read whole.
  constexpr size_t kHead = 64;
  std::string text(kHead, '\0');
  size_t head = 0;
  for (size_t got = 1; head < kHead && got > 0; head += got) {
    if (!opened.File->Read(text.data() + head, kHead - head, got)) {
      RefuseUnreadable(io, path, "read");
    }
  }
  text.resize(head);
  const auto size = static_cast<size_t>(opened.Size);
  if (head == kHead && MayBeCatalog(text) &&
      !ReadToEnd(*opened.File, text, size > head ? size - head : 0)) {
    RefuseUnreadable(io, path, "read");
  }
  opened.File->Close();
  Parse(io, path, std::move(text), catalog, true);
  return true;
}

void RefuseUnwritableCatalog(const TCatalogIo& io, const std::string& path) {
  if (io.Files.CanAppendTo(path)) return;
  Refuse(io,
         "The catalog \"" + path + "\" cannot be written (" + io.Files.LastErrorText() +
             "): a medium could not be recorded there once found whole, so nothing was checked.");
}

int FindMediumByLabel(const TCatalogText& catalog, std::string_view label) {
  for (size_t m = 0; m < catalog.Media.size(); ++m) {
    if (catalog.Media[m].Label == label) return static_cast<int>(m);
  }
  return -1;
}

int FindMediumByPlan(const TCatalogText& catalog, const TDigest& plan) {
  for (size_t m = 0; m < catalog.Media.size(); ++m) {
    if (catalog.Media[m].Plan == plan) return static_cast<int>(m);
  }
  return -1;
}

int FindMediumById(const TCatalogText& catalog, std::string_view id) {
  if (id.empty()) return -1;
  for (size_t m = 0; m < catalog.Media.size(); ++m) {
    if (catalog.Media[m].Id == id) return static_cast<int>(m);
  }
  return -1;
}

int FindMedium(const TCatalogText& catalog, const TMediumKey& key) {
  for (size_t m = 0; m < catalog.Media.size(); ++m) {
    if (IsMedium(catalog.Media[m], key)) return static_cast<int>(m);
  }
  return -1;
}

std::string DefaultLabel(Clock& now, size_t number) {
  return DateText(LocalNow(now)) + " #" + std::to_string(number);
}

std::string RecordedNow(Clock& now) {
  const TDateTime t = LocalNow(now);
  return DateText(t) + " " + TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute);
}

TRecording RecordMedium(const TCatalogIo& io, const std::string& path, TMediumRecord& record) {
  TRecording done = TRecording::kRecorded;
  AppendHeld(io, path, [&](const TCatalogText& catalog) {
    // Read again while it is held: another program may have added a medium since.
    int held = FindMediumById(catalog, record.Id);
    if (held < 0) {
      held = FindMediumByPlan(catalog, record.Plan);
      // Two media with ids of their own are two, whatever their plans.
      if (held >= 0 && !record.Id.empty() && !catalog.Media[static_cast<size_t>(held)].Id.empty()) {
        held = -1;
      }
    }
    if (held >= 0) {
      record.Label = catalog.Media[static_cast<size_t>(held)].Label;
      done = TRecording::kAlreadyHeld;
      return std::string();
    }
    if (record.Label.empty()) {
      // A second run on one day may number a medium the same: the first free number after it.
      for (size_t n = catalog.Media.size() + 1; record.Label.empty(); ++n) {
        if (FindMediumByLabel(catalog, DefaultLabel(io.Now, n)) < 0) {
          record.Label = DefaultLabel(io.Now, n);
        }
      }
    } else if (FindMediumByLabel(catalog, record.Label) >= 0) {
      done = TRecording::kLabelTaken;
      return std::string();
    }
    record.Recorded = RecordedNow(io.Now);
    return RecordText(record);
  });
  return done;
}

TCopyPlace CopyPlaceOf(FileSystem& files, const std::string& root) {
  // Its one path, however it was typed this time (e:\, F:\backup\, through a link), so that one
  // copy is one place.
  const std::string canonical = files.CanonicalPath(root);
  const std::string& place = canonical.empty() ? root : canonical;
  return {place, files.VolumeId(place)};
}

namespace {

std::string CopyText(const TCopyPlace& place) {
  if (place.Root.empty()) return "a copy";
  return "the copy at " + place.Root +
         (place.Volume.empty() ? std::string() : " (volume " + place.Volume + ")");
}

}  // namespace

std::string DamageText(const TCatalogMedium& medium) {
  std::string text;
  for (const TDamagedCopy& copy : medium.Damaged) {
    if (!text.empty()) text += "; ";
    text += CopyText(copy.Place) + " was found damaged on " + copy.Checked;
  }
  return text;
}

namespace {

// What a check of the copy of medium key at where, which found it whole or not, adds to catalog
// (read from path), and what is said of it; nothing added where it changes nothing.
struct TCheckNote {
  std::string Line;
  std::string Said;
};
TCheckNote NoteOf(Clock& now, const TCatalogText& catalog, const std::string& path,
                  const TMediumKey& key, const TCopyPlace& where, bool whole) {
  TCheckNote note;
  const int m = FindMedium(catalog, key);
  if (m < 0) return note;
  const TCatalogMedium& medium = catalog.Media[static_cast<size_t>(m)];
  const std::string marked = "Marked \"" + medium.Label + "\" in " + path;
  bool thisOne = false;  // this copy is damaged, or, for a whole one, one of no known place
  std::vector<TDamagedCopy> others;
  for (const TDamagedCopy& copy : medium.Damaged) {
    if (copy.Place == where || (whole && copy.Place == TCopyPlace())) {
      thisOne = true;
    } else {
      others.push_back(copy);
    }
  }
  TCatalogMedium after = medium;
  after.Damaged = others;
  if (!whole) {
    if (thisOne) return note;
    note.Said = others.empty() ? marked + " as not whole: /I no longer leaves out its files. " +
                                     "Damaged: " + CopyText(where) + "."
                               : "Marked another copy of \"" + medium.Label + "\" in " + path +
                                     " as damaged: " + CopyText(where) + ".";
  } else if (!thisOne) {
    if (!others.empty()) {
      note.Said = "\"" + medium.Label + "\" stays not whole in " + path + ": " + DamageText(after) +
                  "; only a check that finds " +
                  (others.size() == 1 ? "that copy" : "each of those copies") + " whole clears it.";
    }
    return note;
  } else if (!others.empty()) {
    note.Said = marked + " as whole again at " + CopyText(where) + "; \"" + medium.Label +
                "\" stays not whole: " + DamageText(after) + ".";
  } else {
    note.Said = marked + " as whole again: /I leaves out its files once more.";
  }
  note.Line = CheckText(KeyOf(medium), RecordedNow(now), whole, where);
  return note;
}

}  // namespace

void RecordCheck(const TCatalogIo& io, const std::string& path, const TMediumKey& key,
                 const TCopyPlace& where, bool whole, const TCatalogText* read) {
  TCheckNote note;
  // Where the catalog as read already knows what the check found, it is not opened again.
  if (read != nullptr) note = NoteOf(io.Now, *read, path, key, where, whole);
  if (read == nullptr || !note.Line.empty()) {
    AppendHeld(io, path, [&](const TCatalogText& catalog) {
      // Read again while it is held: another check may have marked it since.
      note = NoteOf(io.Now, catalog, path, key, where, whole);
      return note.Line;
    });
  }
  if (!note.Said.empty()) io.Console.WriteLn(note.Said);
}

std::unique_ptr<TCataloguedFiles> CataloguedFilesOf(
    const TCatalogText& catalog,
    const std::function<std::string(const std::string& root)>& matchRoot) {
  auto files = std::make_unique<TCataloguedFiles>();
  std::map<std::string, std::string> matchRoots;
  std::vector<const std::string*> matchRootOf;  // by medium
  for (const TCatalogMedium& medium : catalog.Media) {
    files->Labels.push_back(medium.Label);
    auto found = matchRoots.find(medium.SourceRoot);
    if (found == matchRoots.end() && !medium.SourceRoot.empty()) {
      found = matchRoots.emplace(medium.SourceRoot, matchRoot(medium.SourceRoot)).first;
    }
    matchRootOf.push_back(found == matchRoots.end() ? nullptr : &found->second);
  }
  std::string path;
  std::string matched;
  for (const TCatalogFile& file : catalog.Files) {
    // A medium a check found not whole holds its files no longer.
    const TCatalogMedium& medium = catalog.Media[file.Medium];
    if (medium.NotWhole) continue;
    path.clear();
    AppendSourceOf(path, catalog, file);
    const std::string* root = matchRootOf[file.Medium];
    if (root != nullptr && path.starts_with(medium.SourceRoot)) {
      matched.assign(*root);
      matched.append(path, medium.SourceRoot.size());
      files->Add(matched, file.Bytes, file.WriteTime, file.Medium);
    } else {
      files->Add(path, file.Bytes, file.WriteTime, file.Medium);
    }
  }
  files->Seal();
  return files;
}

}  // namespace veltrix
