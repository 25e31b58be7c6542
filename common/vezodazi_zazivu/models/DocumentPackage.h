#pragma once
// The library package: the single object the application delegate owns for the library. This
// holds only its rendered-page cache folder so far; opening the index, the start-up data and
// closing are added with the package itself.

#include <mutex>
#include <optional>
#include <string>

class DocumentPackage {
 public:
  DocumentPackage() = default;
  virtual ~DocumentPackage() = default;
  DocumentPackage(const DocumentPackage&) = delete;
  DocumentPackage& operator=(const DocumentPackage&) = delete;

  // "<caches>/<bundle identifier>/renderedCache", made with the folders above it on first use and
  // then remembered; nothing when it cannot be made. Page building asks from its own queue.
  std::optional<std::string> cache_folder();
  // Removes the cache folder with everything in it and forgets it, so that no rendered page
  // outlives the run that wrote it.
  void clear_cache();

  // The package the application delegate holds, or null (before launch, after quit, in tests
  // without one).
  static DocumentPackage* current();

 private:
  std::mutex mutex_;
  std::optional<std::string> cache_folder_;
};
