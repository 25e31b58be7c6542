// The media folder's bookmark, print and PDF settings, the privacy answers, the debug switches
// and the update checker's switch.
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/models/PreferencesStorage.h"
#include "libs/roridurov/cocoa/NSCoder.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "platform/foundation/SoftwareUpdater.h"

namespace pf = platform::foundation;
using PreferencesStorage::read_yes_no;
using PreferencesStorage::write_yes_no;
using RoridUrov::NSUserDefaults::get;
using RoridUrov::NSUserDefaults::set;

namespace {
constexpr const char* kMediaFolder = "media_access_folder";
constexpr double kUpdateCheckInterval = 86400;  // one day
}  // namespace

// ---- Media folder ------------------------------------------------------------------------------

std::optional<pf::Url> Preferences::media_access_folder() {
  // The setting holds bookmark data rather than a path, so an absent key or a stored value of
  // another type reads as no folder chosen.
  const pf::Value stored = get(pf::Value(kMediaFolder));
  if (!stored.is_data()) return std::nullopt;
  const BookmarkResolution resolved = FileSystem::resolve_security_bookmark(stored.as_data());
  // A stale bookmark can still resolve. The URL it gave is then used to make the replacement, so
  // the refresh needs a successful resolution first.
  if (resolved.url && resolved.is_stale) {
    // Only a fresh bookmark replaces the stored one: losing the only record of the folder
    // because it could not be refreshed now would make the user choose it again.
    if (auto fresh = FileSystem::create_security_bookmark(Categories::Location(*resolved.url)))
      set(pf::Value(kMediaFolder), pf::Value(std::move(*fresh)));
  }
  // The resolved URL is returned even if the refresh failed. If the bookmark did not resolve, the
  // result is empty and the stored data stays as it was, so a later call tries it again.
  return resolved.url;
}

// Passing no folder clears the setting, and so does a folder for which no bookmark could be
// created: in both cases the optional stays empty and an empty value replaces the earlier
// bookmark.
void Preferences::set_media_access_folder(const std::optional<Categories::Location>& folder) {
  std::optional<pf::Data> bookmark;
  if (folder) bookmark = FileSystem::create_security_bookmark(*folder);
  set(pf::Value(kMediaFolder), bookmark ? pf::Value(std::move(*bookmark)) : pf::Value());
}

// ---- Debug switches ----------------------------------------------------------------------------

bool Preferences::set_debug(const Value& value) {
  return write_yes_no("debug", value);
}

// AppKit itself reads this key, as it does the constraints key below. The value is stored as the
// text "YES" or "NO", and it is judged by truthiness, not by the coercion that set_debug uses.
void Preferences::set_debug_views(const Value& value) {
  set(pf::Value("NSShowAllViews"), pf::Value(value.truthy() ? "YES" : "NO"));
}

void Preferences::set_debug_constraints(const Value& value) {
  set(pf::Value("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints"),
      pf::Value(value.truthy() ? "YES" : "NO"));
}

// ---- Update checker ----------------------------------------------------------------------------

bool Preferences::is_automatic_updates() {
  // The updater keeps this switch, so no preference key is read or written for it here.
  return pf::SoftwareUpdater::shared().automatically_checks_for_updates();
}

void Preferences::set_automatic_updates(const Value& value) {
  auto& updater = pf::SoftwareUpdater::shared();
  updater.set_automatically_checks_for_updates(value.truthy());
  // The interval, in seconds, is set only when checks are switched on; switching them off leaves
  // the updater's interval untouched.
  if (value.truthy()) updater.set_update_check_interval(kUpdateCheckInterval);
}

// ---- Privacy -----------------------------------------------------------------------------------

bool Preferences::is_anonymous_system_profile() {
  return read_yes_no("anonymous_system_profile");
}
bool Preferences::set_anonymous_system_profile(const Value& value) {
  return write_yes_no("anonymous_system_profile", value);
}
bool Preferences::is_privacy_asked() {
  return read_yes_no("privacy_asked");
}
bool Preferences::set_privacy_asked(const Value& value) {
  return write_yes_no("privacy_asked", value);
}

// ---- Print and PDF settings --------------------------------------------------------------------

std::shared_ptr<pf::PrintInfo> Preferences::print_settings() {
  // Stored archives are outside data: anything but a print information reads as none stored.
  if (auto info =
          RoridUrov::NSCoder::unarchive_object<pf::PrintInfo>(get(pf::Value("print_settings"))))
    return info;
  // This fallback is not written to the store, so the key stays unset until set_print_settings is
  // called.
  return pf::PrintInfo::shared();
}

void Preferences::set_print_settings(const std::shared_ptr<pf::PrintInfo>& info) {
  // Null drops the stored archive, after which print_settings answers the shared print information
  // again.
  if (!info) {
    set(pf::Value("print_settings"), pf::Value());
    return;
  }
  set(pf::Value("print_settings"), pf::Value(RoridUrov::NSCoder::archive(pf::Value(info))));
}

std::optional<pf::Size> Preferences::export_pdf_papersize() {
  const pf::Value width = get(pf::Value("export_pdf_papersize_width"));
  const pf::Value height = get(pf::Value("export_pdf_papersize_height"));
  // The size is stored as two separate keys and counts only when both hold numbers: a width of 595
  // with no height reads as no size, not as 595 by 0.
  if (!width.is_number() || !height.is_number()) return std::nullopt;
  return pf::Size{width.as_number(), height.as_number()};
}

void Preferences::set_export_pdf_papersize(const std::optional<pf::Size>& size) {
  if (!size) {
    set(pf::Value("export_pdf_papersize_height"), pf::Value());
    set(pf::Value("export_pdf_papersize_width"), pf::Value());
    return;
  }
  set(pf::Value("export_pdf_papersize_width"), pf::Value(size->width));
  set(pf::Value("export_pdf_papersize_height"), pf::Value(size->height));
}

// An orientation of 0 is a stored choice, distinct from an empty result. A value of another type,
// such as the text "1", is not converted and reads as none.
std::optional<int64_t> Preferences::export_pdf_orientation() {
  const pf::Value stored = get(pf::Value("export_pdf_orientation"));
  if (!stored.is_integer()) return std::nullopt;
  return stored.as_integer();
}

void Preferences::set_export_pdf_orientation(const std::optional<int64_t>& orientation) {
  set(pf::Value("export_pdf_orientation"), orientation ? pf::Value(*orientation) : pf::Value());
}
