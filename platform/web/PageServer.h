#pragma once
// The page server: the one place our web views get pages from. A view publishes the text of a
// page under a fresh token and loads the page's address, "radodora-page://<token><folder>/",
// where the folder is the page's base folder (relative references resolve inside it). Requests
// of the page scheme are answered only for tokens that are still published:
//
// - the page's own address: the page text, as published;
// - a path inside the application's resources folder: that file (style sheets, scripts, fonts);
// - any other path: the file, when it is a regular file whose content is an image's (by the
//   shared MIME database); anything else is refused.
//
// Frames (main or sub) of the page scheme are refused for every address but a published page's,
// so no file served here ever becomes a document of its own next to a page. Nothing is served
// for a withdrawn token: the view withdraws its previous page's token whenever it loads another.
//
// Everything here runs on the main thread. The profile that the views share is the engine's
// default one (off the record); the server installs its scheme handlers and request filter on it
// once.

#include <cstddef>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace platform::web {

struct PageAddress {
  std::string token;
  std::string url;  // the page's address (percent-encoded)
};

class PageServer {
 public:
  static PageServer& shared();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  // Publishes the page text under a new token. The base folder is an absolute path; nothing
  // gives the resources folder.
  PageAddress publish(std::string page, const std::optional<std::string>& base_folder);
  // Forgets the token's page; requests for it fail from now on. Unknown tokens are ignored.
  void withdraw(const std::string& token);
  bool is_published(const std::string& token) const;
  size_t published_count() const;

  // Whether the URL (text) is the address of a published page.
  bool is_page_url(const std::string& url) const;
  // The "file:" URL that a page-scheme URL other than a page stands for (same path, query and
  // fragment); nothing for any other URL.
  static std::optional<std::string> file_url_for(const std::string& url);

  // The profile of every view, with the server installed.
  QWebEngineProfile* profile();

  // Tests: requests whose path ends with the suffix get no answer until released (they then
  // fail), so that a load never ends.
  void hold_requests_for_testing(std::string path_suffix);
  void release_held_requests_for_testing();

 private:
  PageServer();
  ~PageServer();
  struct State;
  State* state_;
  friend class PageSchemeHandler;
  friend class PageRequestFilter;
};

}  // namespace platform::web
