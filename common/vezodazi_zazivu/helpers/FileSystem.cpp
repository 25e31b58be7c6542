/*
 * Turns locations into local paths, hands them to the platform layer and reduces the outcome to a
 * bool, an optional or a small record. Cache files have a second route: texts handed over for
 * later collect in a map under a mutex, and a timer sends them to one queue that writes them.
 * Calls that wait, or that write in order, first empty that map on the same queue, so a text
 * handed over earlier does not land after them. The documents folder is the other shared state,
 * looked up once and kept under its own mutex.
 */
#include "common/vezodazi_zazivu/helpers/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "common/vezodazi_zazivu/categories/Logging.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Bookmark.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/TextRanges.h"

namespace pf = platform::foundation;
using Categories::Location;
using pf::FileOperations;

namespace {

// The process log, with the message as data.
void nslog(const std::string& message) {
  pf::Log::nslog(message);
}

void log_failure(const char* operation, const std::string& description) {
  nslog(std::string("FileSystem.") + operation + ": " + description);
}

// The location's path, or nothing (logged) for a URL that is no local file.
std::optional<std::string> path_of(const Location& location, const char* operation) {
  auto path = location.to_path();
  if (!path) log_failure(operation, "Not a local file: " + location.text_form());
  return path;
}

// The report of a bookmark that could not be made: the operation, the description, the error's
// code, domain and details, and the path it was for.
std::string failure_report(const char* operation, const std::string& description, int code,
                           const std::string& path) {
  return std::string("FileSystem.") + operation + "\n  " + description +
         "\n  (code: " + std::to_string(code) + ", domain: POSIX, userInfo: {path = " + path +
         "})\n  " + path;
}

// A bundle without a name falls back to the fixed one, so a test run then works in "Radodora_spec"
// and leaves the folder of a normal run alone.
std::string application_folder_name() {
  std::string name = pf::Bundle::main().info_string("CFBundleName").value_or("Radodora");
  if (App::is_test()) name += "_spec";
  return name;
}

// The url is read and written only with the mutex held; while it is empty, the folder has not been
// found yet.
struct DocumentFolder {
  std::mutex mutex;
  std::optional<pf::Url> url;
};
// Allocated at first use and never freed, so it can still be used while static objects are
// destroyed at exit.
DocumentFolder& document_folder() {
  static DocumentFolder* d = new DocumentFolder;
  return *d;
}

std::optional<pf::Url> folder_in(const std::optional<std::string>& base) {
  // An empty base counts as none: joined to it, the folder's name would no longer lie under a
  // known place.
  if (!base || base->empty()) return std::nullopt;
  const std::string folder = Categories::appending_path_component(*base, application_folder_name());
  FileSystem::mkdir_p(Location(folder));  // its result is not looked at: a failure is logged
  // Answered even when the folder could not be made, so a URL from here does not prove that the
  // folder exists.
  return pf::Url::file_url(folder + "/");
}

}  // namespace

// ---- Files and folders ------------------------------------------------------------------------

bool FileSystem::mkdir_p(const Location& path) {
  auto p = path_of(path, "mkdir_p");
  if (!p) return false;
  auto r = FileOperations::make_folders(*p);
  if (!r) log_failure("mkdir_p", r.error);
  return r.ok;
}

// Only the flag survives here; a caller that must tell "not text" from "changed" or another
// failure uses save_in_place.
bool FileSystem::write_file(const std::string& path, std::string_view text) {
  return save_in_place(path, text).ok;
}

pf::WriteResult FileSystem::save_in_place(const std::string& path, std::string_view text,
                                          const pf::FileState* expected) {
  auto r = pf::FileWriter::save_note_in_place(path, text, expected);
  // Logged under the name write_file for callers of save_in_place too, so both entries look the
  // same in the log.
  if (!r) log_failure("write_file", r.error);
  return r;
}

bool FileSystem::write_file(const std::string& path, const pf::Value& text) {
  // Refused before the file is touched, and without a log line.
  if (!text.is_string()) return false;
  // The explicit view selects the text overload, so the call cannot come back to this one.
  return write_file(path, std::string_view(text.as_string()));
}

// The caller's error string is written only on failure; after a success it still holds whatever it
// held before.
bool FileSystem::replace_file(const std::string& path, std::string_view bytes, std::string* error) {
  auto r = pf::FileWriter::write_atomically(path, bytes);
  if (!r) {
    log_failure("replace_file", r.error);
    if (error) *error = r.error;
  }
  return r.ok;
}

namespace {

// The common last step of the cache writes, immediate or queued: the bytes first, then the time,
// since writing sets a new time of its own. True means that both are in place. Without a given
// time the file keeps the time of its writing.
bool replace_cache_file_with(const std::string& path, std::span<const std::string_view> pieces,
                             std::optional<int64_t> made_from_ns) {
  auto r = pf::FileWriter::write_atomically(path, pieces, pf::Durability::Unflushed);
  if (!r) {
    log_failure("replace_cache_file", r.error);
    return false;
  }
  // A file whose time cannot be set would look current whatever happened to its source since:
  // it goes.
  if (made_from_ns && !FileOperations::set_modification_time_ns(path, *made_from_ns)) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool FileSystem::replace_cache_file(const std::string& path, std::string_view bytes,
                                    std::optional<int64_t> made_from_ns) {
  // The single text is passed as a span of length one over the parameter itself, without a copy.
  // The write happens on the calling thread, outside the order of the queue.
  return replace_cache_file_with(path, std::span<const std::string_view>(&bytes, 1), made_from_ns);
}

namespace {

// One queue for the whole process. Its holder is never freed, so the queue is not torn down at
// exit while a task may still be using it.
const std::shared_ptr<pf::DispatchQueue>& cache_writes() {
  static const auto* queue =
      new std::shared_ptr<pf::DispatchQueue>(pf::DispatchQueue::create("cache-writes"));
  return *queue;
}

// Cache writes wait a moment before they go to the queue, the newest text of a file replacing one
// that waits: a note whose page is built again within that moment (a preview that follows typing)
// has only its last page written, and a page build does not wake the writing thread each time,
// whose work would then compete with the next build. A file's text reaches the disk within the
// moment, at once when something waits for the cache writes.
constexpr double kCacheWriteDelay = 0.1;

// Owns its bytes, because the caller has long returned when they are written.
struct WaitingCacheWrite {
  std::string bytes;
  std::optional<int64_t> made_from_ns;
};

// The mutex guards both the map and the flag. The flag is set when a timer is started and cleared
// by whichever run empties the map next, so a timer may fire after another run has already taken
// its texts; it then writes whatever waits, possibly nothing.
struct WaitingCacheWrites {
  std::mutex mutex;
  std::map<std::string, WaitingCacheWrite> by_path;
  bool armed = false;
};

WaitingCacheWrites& waiting_cache_writes() {
  static auto* waiting = new WaitingCacheWrites;  // lives as long as the process
  return *waiting;
}

// On the cache writes' queue: a cache file's text, its folder made first (dropping the rendered
// pages removes the cache folders, while the nodes keep their files' names).
bool write_cache_file(const std::string& path, std::span<const std::string_view> pieces,
                      std::optional<int64_t> made_from_ns) {
  // The result is not looked at: without the folder the write below fails, and that failure is
  // logged.
  pf::FileOperations::make_folders(std::filesystem::path(path).parent_path().string());
  return replace_cache_file_with(path, pieces, made_from_ns);
}

// On the cache writes' queue: writes every text that waits.
void write_waiting_cache_files() {
  std::map<std::string, WaitingCacheWrite> writes;
  {
    auto& waiting = waiting_cache_writes();
    std::lock_guard lock(waiting.mutex);
    // The whole map is taken under the lock and written after it is released, so callers handing
    // over new texts do not wait for the disk.
    writes.swap(waiting.by_path);
    // Cleared in the same locked step as the swap. Cleared any later, a text arriving in between
    // would see a timer as armed, start none, and stay in the map until something else emptied it.
    waiting.armed = false;
  }
  for (auto& [path, write] : writes) {
    // A view into the map's entry, which lives until the function returns. The files are written
    // in the order of their paths, not in the order they were handed over.
    const std::string_view bytes = write.bytes;
    write_cache_file(path, std::span<const std::string_view>(&bytes, 1), write.made_from_ns);
  }
}

}  // namespace

void FileSystem::replace_cache_file_later(std::string path, std::string bytes,
                                          std::optional<int64_t> made_from_ns) {
  auto& waiting = waiting_cache_writes();
  bool arm = false;
  {
    std::lock_guard lock(waiting.mutex);
    // Text and time are replaced together, so a newer text never carries the older one's stamp.
    waiting.by_path[std::move(path)] = WaitingCacheWrite{std::move(bytes), made_from_ns};
    arm = !waiting.armed;
    waiting.armed = true;
  }
  // Only the first text since the map was last emptied starts a timer, and later ones do not push
  // it back. Texts for one path at 0, 0.03 and 0.08 s give a single write at about 0.1 s, of the
  // third text; steady typing therefore cannot put the write off forever.
  if (arm) pf::DispatchTimer::start(cache_writes(), kCacheWriteDelay, write_waiting_cache_files);
}

// The pieces are views that are not copied, so what they point to must stay unchanged until this
// returns.
bool FileSystem::replace_cache_file_in_order(const std::string& path,
                                             std::span<const std::string_view> pieces,
                                             std::optional<int64_t> made_from_ns) {
  bool written = false;
  const auto write = [&] {
    // The waiting texts go first: an older one for the same path would otherwise be written later,
    // over this one.
    write_waiting_cache_files();
    written = write_cache_file(path, pieces, made_from_ns);
  };
  // Already on the queue, the work runs directly, since a synchronous call would wait for the very
  // task that makes it. In the other case the call returns only after the lambda has run, which is
  // why it may capture locals by reference.
  if (cache_writes()->is_current())
    write();
  else
    cache_writes()->sync(write);
  return written;
}

// Covers the texts in the map when the flush takes it; one handed over after that starts a timer
// of its own and is not waited for.
void FileSystem::wait_for_cache_writes() {
  if (cache_writes()->is_current())
    write_waiting_cache_files();
  else
    cache_writes()->sync(write_waiting_cache_files);
}

void FileSystem::queue_cache_task_for_testing(std::function<void()> task) {
  cache_writes()->async(std::move(task));
}

FileContent FileSystem::read_file(const Location& location) {
  FileContent out;
  // Converted here rather than through path_of, so that a URL that is no local file gets the same
  // kind and log line as an absent file.
  auto path = location.to_path();
  if (!path) {
    out.kind = FileContent::Kind::Missing;
    nslog("FileSystem.read_file: Unable to find or access file " + location.text_form());
    return out;
  }
  pf::FileRead r = FileOperations::read(*path);
  switch (r.status) {
    case pf::FileRead::Status::Missing:
      out.kind = FileContent::Kind::Missing;
      nslog("FileSystem.read_file: Unable to find or access file " + location.text_form());
      break;
    case pf::FileRead::Status::NotReadable:
      out.kind = FileContent::Kind::Unreadable;
      break;
    case pf::FileRead::Status::NotPermitted:
      out.kind = FileContent::Kind::PermissionError;
      Categories::dlog("FileSystem.read_file: Permission error (Errno::EPERM) on '" +
                       location.text_form() + "'");
      break;
    case pf::FileRead::Status::Failed:
      out.kind = FileContent::Kind::ReadError;
      out.error = r.error;
      log_failure("read_file", r.error);
      break;
    case pf::FileRead::Status::Ok:
      // Bytes that are not UTF-8 are never turned into text: a save of such text would write over
      // the original with something else.
      if (pf::text::is_valid_utf8(r.bytes)) {
        // An empty file ends here too: its kind is Text with an empty text, which tells it apart
        // from a missing one.
        out.kind = FileContent::Kind::Text;
        out.text = std::move(r.bytes);
      } else {
        out.kind = FileContent::Kind::NotText;
        // The text to show is made before the bytes are moved away. Bytes 61 FF 62 give "a",
        // U+FFFD, "b" as text, while `bytes` keeps the original three.
        out.text = pf::text::replacing_invalid_utf8(r.bytes);
        out.bytes = std::move(r.bytes);
        nslog("FileSystem.read_file: Not UTF-8 text, left unchanged: " + location.text_form());
      }
      break;
  }
  return out;
}

bool FileSystem::remove_dir(const Location& path) {
  auto p = path.to_path();
  // A missing folder, or a file in its place, is refused without a log line; only a removal that
  // was tried and failed is logged.
  if (!p || !FileOperations::is_folder(*p)) return false;
  auto r = FileOperations::remove(*p);
  if (!r) log_failure("remove_dir", r.error);
  return r.ok;
}

bool FileSystem::remove_file(const Location& path) {
  auto p = path.to_path();
  // Nothing there answers false silently, so a caller can remove without checking first.
  if (!p || !FileOperations::exists(*p)) return false;
  auto r = FileOperations::remove(*p);
  if (!r) log_failure("remove_file", r.error);
  return r.ok;
}

bool FileSystem::trash_file(const Location& path) {
  auto p = path_of(path, "trash_file");
  if (!p) return false;
  // Existence is not checked beforehand, unlike in the removals above, so each failure from here
  // on is logged.
  auto r = FileOperations::move_to_trash(*p);
  if (!r) log_failure("trash_file", r.error);
  return r.ok;
}

bool FileSystem::rename(const Location& from, const Location& to) {
  auto f = path_of(from, "rename");
  auto t = path_of(to, "rename");
  // Both locations are converted before either is checked, so two unusable ones are both logged.
  if (!f || !t) return false;
  auto r = FileOperations::move(*f, *t);
  if (!r) log_failure("rename", r.error);
  return r.ok;
}

bool FileSystem::copy_item(const Location& from, const Location& to, bool numbered) {
  auto f = path_of(from, "copy_item");
  auto destination = path_of(to, "copy_item");
  if (!f || !destination) return false;
  auto r = FileOperations::copy(*f, *destination);
  if (r) return true;
  if (!numbered) {
    log_failure("copy_item", r.error);
    return false;
  }
  const std::string extension = Categories::path_extension(*destination);
  const std::string stem = Categories::deleting_path_extension(*destination);
  // For "/a/note.md" the names tried are "/a/note 1.md" to "/a/note 9.md", and the first copy that
  // succeeds ends the search. The copy itself is the test for a free name, so a name taken by
  // someone else in the meantime is simply passed over.
  for (int n = 1; n <= 9; ++n) {
    const std::string candidate =
        Categories::appending_path_extension(stem + " " + std::to_string(n), extension);
    if (FileOperations::copy(*f, candidate)) return true;
  }
  return false;
}

bool FileSystem::atomic_copy_item_at_URL(const pf::Url& from, const pf::Url& to,
                                         std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  auto source = Categories::to_path(from);
  auto destination = Categories::to_path(to);
  if (!source) return fail(from.absolute_string() + " is no local file");
  if (!destination) return fail(to.absolute_string() + " is no local file");
  // A link is kept: its target is what gets replaced.
  const std::string target = FileOperations::resolved_path(*destination).value_or(*destination);
  const std::string folder = Categories::parent_path(target);
  // The temporary folder lies beside the target so that the rename stays within one file system,
  // where it replaces the target in a single step; between file systems rename fails. A link's own
  // folder could be on another one, hence the resolved target's folder.
  std::string tmpl = folder + "/.radodora-replace-XXXXXX";
  if (!::mkdtemp(tmpl.data()))
    return fail("Cannot write in " + folder + ": " + std::strerror(errno));
  // mkdtemp has written the real name over the X's in place.
  const std::string temp_folder = tmpl;
  const std::string temp_item = temp_folder + "/" + Categories::last_path_component(target);
  std::string why;
  if (auto copied = FileOperations::copy(*source, temp_item); !copied) {
    why = copied.error;
  } else if (std::rename(temp_item.c_str(), target.c_str()) != 0) {
    why = "Cannot replace " + target + ": " + std::strerror(errno);
  } else {
    // Recorded only once the rename has succeeded. If "/n/link.md" leads to "/d/note.md", the
    // content of "/d/note.md" is replaced and both paths are recorded.
    pf::OwnWrites::record(target);
    if (target != *destination) pf::OwnWrites::record(*destination);
  }
  // Runs after success and failure alike, before the outcome is reported. A failed cleanup is only
  // logged, since it does not change whether the target was replaced.
  if (auto r = FileOperations::remove(temp_folder); !r) {
    nslog(
        "FileSystem.atomic_copy_item_at_URL: Failed to remove temp directory after atomic copy: " +
        r.error);
  }
  if (!why.empty()) return fail(why);
  return true;
}

bool FileSystem::is_name_unique(const Location& path) {
  auto p = path.to_path();
  // A location without a local path counts as unique, as nothing on disk can clash with it;
  // unique_name relies on this.
  return !p || !FileOperations::exists(*p);
}

FileSystem::Location FileSystem::unique_name(const Location& path) {
  if (is_name_unique(path)) return path;
  // There is a path to dereference: a location without one was returned by the line above.
  const std::string p = *path.to_path();
  const std::string folder = Categories::parent_path(p);
  const std::string extension = Categories::path_extension(p);
  const std::string base = Categories::deleting_path_extension(Categories::last_path_component(p));
  // A name without an extension gets no dot: "list" becomes "list 2", not "list 2.".
  const std::string suffix = extension.empty() ? extension : "." + extension;
  // The existing item counts as the first, so numbering starts at 2: with "note.md" and "note
  // 2.md" present the answer is "note 3.md". The name is not reserved, so another process can take
  // it before the caller creates the file.
  for (int64_t n = 2;; ++n) {
    const std::string candidate =
        Categories::appending_path_component(folder, base + " " + std::to_string(n) + suffix);
    if (is_name_unique(Location(candidate))) return Location(candidate);
  }
}

// ---- The application's folders ----------------------------------------------------------------

std::optional<pf::Url> FileSystem::applicationDirectory() {
  // Not kept between calls: each one makes the folder again if it has gone.
  return folder_in(pf::StandardPaths::application_support());
}

std::optional<pf::Url> FileSystem::documentsDirectory() {
  auto& d = document_folder();
  // Held during the lookup as well, so two first callers do not search at the same time.
  std::lock_guard lock(d.mutex);
  if (d.url) return d.url;
  if (auto docs = pf::StandardPaths::documents()) d.url = pf::Url::file_url(*docs + "/");
  return d.url;  // nothing found is not remembered
}

std::optional<pf::Url> FileSystem::default_document_directory() {
  // The lock on the kept folder is released when this returns, before the application's folder is
  // made.
  auto docs = documentsDirectory();
  if (!docs) return std::nullopt;
  return folder_in(Categories::to_path(*docs));
}

void FileSystem::reset_for_testing() {
  auto& d = document_folder();
  std::lock_guard lock(d.mutex);
  d.url.reset();
}

// ---- Aliases and links ------------------------------------------------------------------------

std::optional<bool> FileSystem::is_finder_alias(const Location& path) {
  auto p = path.to_path();
  if (!p || !FileOperations::item_exists(*p)) return std::nullopt;
  return false;
}

bool FileSystem::is_symlink(const Location& path) {
  auto p = path.to_path();
  return p && FileOperations::is_symbolic_link(*p);
}

std::optional<Location> FileSystem::actual_path(const Location& path) {
  // Anything that is not a link comes back as given, even when nothing exists there or it has no
  // local path.
  if (!is_symlink(path)) return path;
  auto resolved = FileOperations::resolved_path(*path.to_path());
  if (!resolved) return std::nullopt;
  // The answer keeps the argument's form, URL for URL and path for path.
  if (path.is_url()) return Location(Categories::to_fileurl(*resolved));
  return Location(*resolved);
}

bool FileSystem::create_alias_file(const pf::Url& target_url, const pf::Url& alias_url) {
  // The fallbacks give the reports a name to show; a URL that is not a file URL is refused below
  // and never linked.
  const std::string target = Categories::to_path(target_url).value_or(target_url.path());
  const std::string alias = Categories::to_path(alias_url).value_or(alias_url.path());
  struct stat st;
  // stat follows links, so a target that is itself a link leading nowhere is refused as well.
  if (!target_url.is_file_url() || ::stat(target.c_str(), &st) != 0) {
    // errno means something only if stat ran. For a URL that is not a file URL it was skipped, so
    // EINVAL takes its place. The value is kept before the message is built, which could change
    // errno.
    const int err = target_url.is_file_url() ? errno : EINVAL;
    nslog(failure_report("create_alias_file",
                         "The item " + target + " cannot be linked to: " + std::strerror(err), err,
                         target));
    return false;
  }
  auto r = alias_url.is_file_url() ? FileOperations::make_symbolic_link(target, alias)
                                   : pf::WriteResult::failure("not a local file");
  if (!r) {
    nslog("Error creating alias originating at `" + target + "` to `" + alias + "`");
    return false;
  }
  return true;
}

// ---- Bookmarks and access ---------------------------------------------------------------------

std::optional<pf::Data> FileSystem::create_security_bookmark(const Location& url) {
  const std::string path = url.to_path().value_or(url.text_form());
  std::string error;
  int code = 0;
  // The path is tested again because `path` may hold the fallback text, which is fit for the
  // report but must not be bookmarked.
  auto data = url.to_path() ? pf::Bookmark::create(path, &error, &code) : std::nullopt;
  if (!data) {
    // Nothing was attempted in this case, so the error and code are still blank and are filled in
    // for the report.
    if (!url.to_path()) {
      error = "Not a local file";
      code = EINVAL;
    }
    Categories::log(failure_report("create_security_bookmark", error, code, path));
  }
  return data;
}

BookmarkResolution FileSystem::resolve_security_bookmark(const pf::Data& data) {
  BookmarkResolution out;
  pf::BookmarkResolution r = pf::Bookmark::resolve(data);
  // Passed on before the outcome is known, so a failed resolution reports staleness too.
  out.is_stale = r.is_stale;
  if (r.path) {
    out.url = Categories::to_fileurl(*r.path);
    return out;
  }
  // The path recorded in the bookmark lets the caller name the item that could not be found; `url`
  // stays empty.
  out.error_path = r.recorded_path;
  Categories::log("FileSystem.resolve_security_bookmark\n  " + r.error + "\n  (code: " +
                  std::to_string(r.error_code) + ", domain: POSIX, userInfo: {})\n  " +
                  out.error_path.value_or("") + "\n  stale?: " + (r.is_stale ? "true" : "false"));
  return out;
}

bool FileSystem::enable_scoped_access_to_url(const pf::Url& url) {
  auto path = Categories::to_path(url);
  // A URL that is no local file and an item that cannot be reached end in the same log line and
  // the same answer.
  if (path && pf::Bookmark::start_access(*path)) return true;
  Categories::log("FileSystem.Unable to access the url '" + url.path() + "'");
  return false;
}

void FileSystem::disable_scoped_access_to_url(const std::optional<pf::Url>&) {
  // Access needs no grant on this platform, so there is nothing to give back.
}
