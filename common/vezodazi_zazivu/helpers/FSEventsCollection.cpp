/*
 * Turns raw file-system events for one folder into cleaned-up flag records for a delegate.
 * Starting a watch creates a stream whose callback passes a batch, event by event, to the handler.
 * The handler drops events while disabled, the application's own changes where they are not
 * wanted, and excluded names; it then converts the flags, settles contradictory ones by looking at
 * the disk, and calls the delegate. A process-wide override lets tests choose the release
 * behaviour, and it must be set before watching for its latency to reach the stream.
 */
#include "common/vezodazi_zazivu/helpers/FSEventsCollection.h"

#include <fnmatch.h>

#include <optional>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/FileOperations.h"

namespace pf = platform::foundation;
namespace fse = platform::fsevents;

namespace {

// Its presence in the optional below matters as much as its value: once set, it fixes the latency
// and also stops own events from being delivered in the test build.
struct ReleaseBehaviour {
  double latency = 1.0;
};

// Only the main thread reads and writes it.
std::optional<ReleaseBehaviour>& release_behaviour() {
  static std::optional<ReleaseBehaviour> behaviour;
  return behaviour;
}

bool delivers_own_events() {
  return Preferences::is_testing() && !release_behaviour();
}

std::string without_trailing_slashes(std::string path) {
  // The size check keeps "/" itself from being reduced to an empty path.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Empty pieces are skipped, so "/a//b/" gives "a" and "b". Callers rely on this when they read the
// first character of a component without checking its length.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) out.emplace_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

struct FlagTest {
  const char* name;
  fse::EventFlags bit;  // 0: the whole word is 0
};

// The order of this table decides the order of entries in the records and thus in the log text.
// The names are also the keys that handle_event looks up, so a rename here must be made there too.
const std::vector<FlagTest>& flag_tests() {
  namespace f = fse::flags;
  static const std::vector<FlagTest> tests{
      {"isGenericChange", 0},
      {"isCreated", f::kItemCreated},
      {"isRemoved", f::kItemRemoved},
      {"isFile", f::kItemIsFile},
      {"isDir", f::kItemIsDir},
      {"isSymlink", f::kItemIsSymlink},
      {"isRenamed", f::kItemRenamed},
      {"isModified", f::kItemModified},
      {"mustRescanSubDirectories", f::kMustScanSubDirs},
      {"isUserDropped", f::kUserDropped},
      {"isKernelDropped", f::kKernelDropped},
      {"isEventIdentifiersWrapped", f::kEventIdsWrapped},
      {"isHistoryDone", f::kHistoryDone},
      {"isRootChanged", f::kRootChanged},
      {"isRootChanged", f::kRootChanged},
      {"didVolumeMount", f::kMount},
      {"didVolumeUnmount", f::kUnmount},
      {"isInodeMetadataModified", f::kItemInodeMetaMod},
      {"isFinderInfoModified", f::kItemFinderInfoMod},
      {"didChangeOwner", f::kItemChangeOwner},
      {"isXattrModified", f::kItemXattrMod},
  };
  return tests;
}

}  // namespace

double FSEventsCollection::NOTIFICATION_LATENCY() {
  // Read when watch creates a stream; changing the override later does not alter a stream already
  // running.
  if (release_behaviour()) return release_behaviour()->latency;
  return Preferences::is_testing() ? 0.0 : 1.0;
}

const std::vector<std::string>& FSEventsCollection::EXCLUDED_FILES() {
  static const std::vector<std::string> patterns{".DS_Store", "*.*~"};
  return patterns;
}

const std::vector<std::string>& FSEventsCollection::FLAG_METHODS() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& t : flag_tests())
      out.emplace_back(t.name);
    return out;
  }();
  return names;
}

void FSEventsCollection::use_release_behaviour_for_testing(double latency_seconds) {
  release_behaviour() = ReleaseBehaviour{latency_seconds};
}

void FSEventsCollection::reset_behaviour_for_testing() {
  release_behaviour().reset();
}

std::shared_ptr<FSEventsCollection> FSEventsCollection::create() {
  return std::shared_ptr<FSEventsCollection>(new FSEventsCollection());
}

FSEventsCollection::~FSEventsCollection() {
  // The stream's callback holds only a weak reference, so a running stream does not keep this
  // object alive, and the stream is stopped here.
  if (watcher_) watcher_->invalidate();
}

// The delegate is held as a plain pointer and not owned, so it must outlive the watch or be
// cleared with set_delegate.
void FSEventsCollection::watch(const pf::Url& folder, Delegate* delegate) {
  delegate_ = delegate;
  // Must come before enabled_ is set, because unwatch turns it off; in the other order a second
  // watch would discard its events.
  if (watcher_) unwatch();
  enabled_ = true;
  watched_path_ = without_trailing_slashes(Categories::to_path(folder).value_or(folder.path()));
  // Works only for an object owned by a shared_ptr, which the private constructor and create()
  // ensure.
  std::weak_ptr<FSEventsCollection> weak = weak_from_this();
  auto stream =
      fse::EventStream::create({watched_path_}, NOTIFICATION_LATENCY(), kCreateFlags,
                               [weak](fse::EventStream& s, const std::vector<fse::Event>& events) {
                                 for (const auto& event : events) {
                                   // The collection may be dropped by the handling of an earlier
                                   // event of the batch.
                                   auto self = weak.lock();
                                   if (!self) return;
                                   self->handle_event(s, event);
                                 }
                               });
  // The stream is stored only after it has started, so an exception from start leaves watcher_
  // empty.
  stream->start();
  watcher_ = std::move(stream);
}

void FSEventsCollection::unwatch() {
  if (!watcher_) return;
  watcher_->invalidate();
  watcher_.reset();
  // Makes handle_event discard an event that still arrives after the stop. Without a stream the
  // early return leaves this flag as it was.
  enabled_ = false;
}

void FSEventsCollection::handle_event(fse::EventStream&, const fse::Event& event) {
  const std::string& path = event.path;
  if (!enabled_) {
    Categories::dlog("FSEvent : rogue event from " + path);
    return;
  }
  if (is_own_event(event) && !delivers_own_events()) return;
  if (!delegate_) return;
  const pf::Url url = pf::Url::file_url(path);
  if (!is_allowed(url)) {
    Categories::dlog("FSEvent : ignored file " + path);
    return;
  }
  FlagsRecord flags = convert_flags(event);
  // For example, removed and created together on a path that exists becomes created, modified and
  // replaced; on a path that is gone only the removal remains of these. The disk is asked again
  // because doesExist is recorded for renames only.
  if (flag(flags, "isRemoved") && (flag(flags, "isCreated") || flag(flags, "isRenamed"))) {
    // Deleted and written again (or renamed over) within one batch: what stands there now
    // decides, so that a save by another program never removes the note it saved.
    Categories::dlog("FSEvent : isRemoved and isCreated/isRenamed, decided by existence : " + path);
    // A link stands there by itself, wherever it leads.
    if (pf::FileOperations::item_exists(path)) {
      flags.erase("isRemoved");
      flags.erase("isRenamed");
      flags.set("isCreated", true);
      flags.set("isModified", true);
      flags.set("isReplaced", true);
      flags.erase("doesExist");
    } else {
      flags.erase("isCreated");
      flags.erase("isRenamed");
      flags.erase("doesExist");
    }
  }
  // Logged after the flags were settled, so the names show what the delegate will receive while
  // the number shows the raw event.
  if (!is_own_event(event)) log_event(event, flags);
  Delegate* delegate = delegate_;
  // Called from the stream's delivery on the event loop: nothing may leave it. The delegate saves
  // what a failure left unsaved; here the failure is only logged, and the batch goes on.
  try {
    // Taken before the call and released after it, so whatever the delegate hands out stays alive
    // until file_changed has returned or thrown.
    const auto keep = delegate->retain_while_handling();
    delegate->file_changed(url, flags);
  } catch (const std::exception& e) {
    Categories::log("FSEventsCollection.handle_event: " + path + ": " + e.what());
  } catch (...) {
    Categories::log("FSEventsCollection.handle_event: " + path + ": unknown failure");
  }
}

FSEventsCollection::FlagsRecord FSEventsCollection::convert_flags(const fse::Event& event) const {
  FlagsRecord record;
  for (const auto& t : flag_tests()) {
    // A zero bit cannot be tested with a mask, since the result would be 0 for any event; the
    // generic change is therefore recorded only when the whole word is 0.
    const bool yes = t.bit == 0 ? event.flags == 0 : (event.flags & t.bit) != 0;
    if (yes) record.set(t.name, true);
  }
  if (is_own_event(event)) record.set("isOwnEvent", true);
  // The rename flag does not tell whether the item left this path or arrived at it, so the disk is
  // asked while converting.
  if (event.has(fse::flags::kItemRenamed))
    record.set("doesExist", pf::FileOperations::item_exists(event.path));
  return record;
}

bool FSEventsCollection::is_own_event(const fse::Event& event) {
  return event.has(fse::flags::kOwnEvent);
}

bool FSEventsCollection::is_allowed(const pf::Url& url) const {
  const auto path = Categories::to_path(url);
  if (!path) return false;
  // Only what lies below the watched folder counts: the folders above it are the user's choice
  // of place for the library, hidden or not.
  if (watched_path_.empty() || !Categories::is_path_inside(*path, watched_path_)) return true;
  const auto parts = components(*path);
  // The count of the watched folder's components is the index of the first name below it: for
  // "/u/.lib" it is 2, so in "/u/.lib/x/n.md" only "x" and "n.md" are examined.
  const size_t first = components(watched_path_).size();
  if (parts.size() <= first) return true;  // the watched folder itself
  // The patterns are tried on the last name alone and with exact letter case: "n.md~" is refused
  // by "*.*~".
  for (const auto& pattern : EXCLUDED_FILES())
    if (::fnmatch(pattern.c_str(), parts.back().c_str(), 0) == 0) return false;
  // The item's own name is included, so a file such as ".draft.md" is refused as well as anything
  // in a hidden subfolder.
  for (size_t i = first; i < parts.size(); ++i)
    if (parts[i][0] == '.') return false;
  return true;
}

void FSEventsCollection::log_event(const fse::Event& event, const FlagsRecord& flags) const {
  if (!Preferences::is_debug() && !Preferences::is_development() && !Preferences::is_testing())
    return;
  Categories::dlog("");  // a blank line before each event: each log record is one line
  Categories::dlog("-- FSEvent");
  Categories::dlog("path       : " + event.path);
  // Looked up afresh for the log, so an item already gone leaves the reference blank.
  const bool there = pf::FileOperations::item_exists(event.path);
  Categories::dlog("file ref   : " +
                   (there ? pf::Url::file_url(event.path).absolute_string() : std::string()));
  Categories::dlog("flags      : " + std::to_string(event.flags) + " (" + flags_to_s(flags) + ")");
}

std::string FSEventsCollection::flags_to_s(const FlagsRecord& flags) {
  std::string out;
  for (const auto& [name, value] : flags) {
    // Entries holding a no are left out, so a rename whose item is gone does not list doesExist.
    if (!value.truthy()) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

bool FSEventsCollection::flag(const FlagsRecord& flags, std::string_view name) {
  return flags.get(name).truthy();
}
