/*
 * Serves published HTML pages and the files they refer to under a private URL scheme. publish
 * stores a page under a random token, which becomes the URL's host, while the URL's path is the
 * page's base folder on disk, so relative links resolve to real file paths. The scheme handler
 * looks up the token and answers with the page, a resource file or an image; the request filter
 * limits which addresses may load as frames. Both work on the state of the one shared server, and
 * withdraw ends a page's access by removing its token.
 */
#include "platform/web/PageServer.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <map>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/web/DrawingContext.h"
#include "platform/web/Schemes.h"

namespace pf = platform::foundation;

namespace platform::web {

namespace {

const pf::Logger& logger() {
  static const pf::Logger log("com.tolvenhart.radodora", "Web");
  return log;
}

// The raw bytes of a percent-encoded path ("/a%20b" is "/a b").
std::string decoded_path(const QUrl& url) {
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// A lone "/" is kept, so the root folder does not turn into an empty path.
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Whether `path` is `folder` or lies below it (compared by components).
bool is_inside(const std::string& path, const std::string& folder) {
  // canonical returns an empty string for a path that does not exist, so a missing folder contains
  // nothing.
  if (folder.empty()) return false;
  if (path == folder) return true;
  // The added slash stops "/a/bc" from counting as inside "/a/b".
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

// Expects a decoded path, so that "%2e%2e" is seen as "..". "/a/.." is split into "", "a" and
// "..", and the last one gives true; a name such as "..a" does not.
bool has_dot_segment(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resolves symbolic links and dot segments; empty when nothing exists at the path.
std::string canonical(const std::string& path) {
  const QString c = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).canonicalFilePath();
  return c.isEmpty() ? std::string() : QFile::encodeName(c).toStdString();
}

// 128 random bits as 32 hexadecimal digits. They are lower case because the token serves as a URL
// host, which QUrl turns to lower case before it is looked up.
QString random_token() {
  quint64 words[2];
  QRandomGenerator::system()->fillRange(words, 2);
  return QString::asprintf("%016llx%016llx", static_cast<unsigned long long>(words[0]),
                           static_cast<unsigned long long>(words[1]));
}

}  // namespace

struct PageServer::State {
  struct Page {
    QByteArray text;
    std::string path;  // the page's address path (decoded), ending in "/"
  };
  std::map<std::string, Page> pages;  // by token
  // Null until profile() is first called.
  QWebEngineProfile* profile = nullptr;
  // Empty means that no request is held.
  std::string held_suffix;
  // The engine may delete a job while it waits here; the QPointer then becomes null.
  std::vector<QPointer<QWebEngineUrlRequestJob>> held;
};

// Answers the page scheme's requests from the published pages, the resources folder and image
// files; refuses everything else.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  PageSchemeHandler(PageServer& server, QObject* owner)
      : QWebEngineUrlSchemeHandler(owner), server_(server) {}

  // Exceptions are stopped here so that none passes into Qt's calling code, and the job is failed
  // so that the request still gets an answer.
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    try {
      serve(job);
    } catch (const std::exception& e) {
      logger().error("The page server failed a request: ", e.what());
      job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
  }

 private:
  void serve(QWebEngineUrlRequestJob* job) {
    auto& state = *server_.state_;
    const QUrl url = job->requestUrl();
    // The token admits files as well as the page: once it is withdrawn, its images and resources
    // are no longer found either.
    const auto page = state.pages.find(url.host().toStdString());
    if (page == state.pages.end()) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    const std::string path = decoded_path(url);
    // Tested before the page's own address, so a test can hold the page itself as well as its
    // files.
    if (!state.held_suffix.empty() && path.size() >= state.held_suffix.size() &&
        path.compare(path.size() - state.held_suffix.size(), std::string::npos,
                     state.held_suffix) == 0) {
      state.held.emplace_back(job);
      return;
    }
    if (path == page->second.path) {
      // The buffer is a child of the job and goes with it. It shares the page's bytes by reference
      // count, so withdrawing the page during the reply does not pull them away.
      auto* buffer = new QBuffer(job);
      buffer->setData(page->second.text);
      buffer->open(QIODevice::ReadOnly);
      job->reply("text/html; charset=utf-8", buffer);
      return;
    }
    // Beyond the page itself, the URL's path is taken as an absolute path on disk, so dot segments
    // are refused before the file is looked at.
    if (path.empty() || path.front() != '/' || has_dot_segment(path) || !is_regular_file(path)) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    const QString file_name = QFile::decodeName(QByteArray::fromStdString(path));
    static QMimeDatabase mime_database;
    QMimeType type;
    const std::string resources = canonical(pf::Bundle::main().resource_path());
    // Both sides are canonical, so a symbolic link in the resources folder that leads out of it is
    // treated as an outside file.
    if (is_inside(canonical(path), resources)) {
      // The extension decides for the application's own files: by content a stylesheet or script
      // may look like plain text, and the engine needs the specific type.
      type = mime_database.mimeTypeForFile(file_name, QMimeDatabase::MatchExtension);
    } else {
      // By what the file holds, not its name: a file named like a picture is not one.
      type = mime_database.mimeTypeForFile(file_name, QMimeDatabase::MatchContent);
      if (!type.name().startsWith(QLatin1String("image/"))) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
      }
    }
    auto* file = new QFile(file_name, job);
    if (!file->open(QIODevice::ReadOnly)) {
      delete file;
      job->fail(QWebEngineUrlRequestJob::RequestFailed);
      return;
    }
    job->reply(type.name().toUtf8(), file);
  }

  PageServer& server_;
};

// Frames of the page scheme only for the published pages' own addresses.
class PageRequestFilter : public QWebEngineUrlRequestInterceptor {
 public:
  PageRequestFilter(PageServer& server, QObject* owner)
      : QWebEngineUrlRequestInterceptor(owner), server_(server) {}

  // Object links are blocked outright and other foreign schemes pass untouched. Within the page
  // scheme, images, styles and the like go on to the handler, while a frame must show a published
  // page, so a resource or image file cannot be opened as a document of its own.
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    if (url.scheme() == QLatin1String(kObjectLinkScheme)) {
      info.block(true);
      return;
    }
    if (url.scheme() != QLatin1String(kPageScheme)) return;
    const auto type = info.resourceType();
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
        type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
      return;
    if (!server_.is_page_url(url.toString(QUrl::FullyEncoded).toStdString())) info.block(true);
  }

 private:
  PageServer& server_;
};

// The server lives as long as the process: views and their pages may be released late.
PageServer& PageServer::shared() {
  static PageServer* server = new PageServer;
  return *server;
}

PageServer::PageServer() : state_(new State) {}

PageServer::~PageServer() {
  delete state_;
}

// Sets up the profile on the first call and returns the same one afterwards. It is the engine's
// default profile, so the handlers, the filter and the settings affect each page created on it.
QWebEngineProfile* PageServer::profile() {
  if (!state_->profile) {
    make_shared_drawing_context();  // the engine starts with its profile
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // The profile does not own what is installed on it: they go with it as its children.
    profile->installUrlSchemeHandler(kPageScheme, new PageSchemeHandler(*this, profile));
    // Object links are decided by the views' navigation policy; the handler only refuses.
    struct Refuser : QWebEngineUrlSchemeHandler {
      using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
      void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
      }
    };
    profile->installUrlSchemeHandler(kObjectLinkScheme, new Refuser(profile));
    profile->setUrlRequestInterceptor(new PageRequestFilter(*this, profile));
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    state_->profile = profile;
  }
  return state_->profile;
}

// For base folder "/srv/my notes" the page's path is "/srv/my notes/", so a link to "a.png" asks
// for "/srv/my notes/a.png". Without a base folder, links resolve in the bundle's resources. The
// page stays in memory until withdraw is called with the returned token.
PageAddress PageServer::publish(std::string page, const std::optional<std::string>& base_folder) {
  const std::string folder =
      without_trailing_slash(base_folder ? *base_folder : pf::Bundle::main().resource_path());
  // The closing slash matters: without it a browser would resolve relative links against the
  // parent folder.
  std::string path = folder == "/" ? folder : folder + "/";
  QString token = random_token();
  while (state_->pages.count(token.toStdString()))
    token = random_token();
  // Slashes stay as they are and other special bytes are encoded: "/my notes/" becomes
  // "/my%20notes/". The page keeps the decoded form, since requests are decoded before they are
  // compared.
  const QByteArray encoded_path = QUrl::toPercentEncoding(QByteArray::fromStdString(path), "/");
  const std::string url = std::string(kPageScheme) + "://" + token.toStdString() +
                          encoded_path.toStdString();
  state_->pages[token.toStdString()] =
      State::Page{QByteArray::fromStdString(page), std::move(path)};
  return PageAddress{token.toStdString(), url};
}

// An unknown token is ignored.
void PageServer::withdraw(const std::string& token) {
  state_->pages.erase(token);
}

bool PageServer::is_published(const std::string& token) const {
  return state_->pages.count(token) != 0;
}

size_t PageServer::published_count() const {
  return state_->pages.size();
}

// Query and fragment play no part, so a link to "#top" within a page still counts as that page's
// address. Another path under the same token does not.
bool PageServer::is_page_url(const std::string& text) const {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String(kPageScheme)) return false;
  const auto page = state_->pages.find(url.host().toStdString());
  return page != state_->pages.end() && decoded_path(url) == page->second.path;
}

std::optional<std::string> PageServer::file_url_for(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String(kPageScheme)) return std::nullopt;
  std::string out = "file://" + url.path(QUrl::FullyEncoded).toStdString();
  if (url.hasQuery()) out += "?" + url.query(QUrl::FullyEncoded).toStdString();
  if (url.hasFragment()) out += "#" + url.fragment(QUrl::FullyEncoded).toStdString();
  return out;
}

void PageServer::hold_requests_for_testing(std::string path_suffix) {
  state_->held_suffix = std::move(path_suffix);
}

void PageServer::release_held_requests_for_testing() {
  // The suffix is cleared and the list moved out before any job is failed, so a request that
  // arrives meanwhile is neither held again nor added to the list being walked.
  state_->held_suffix.clear();
  auto held = std::move(state_->held);
  state_->held.clear();
  for (auto& job : held)
    if (job) job->fail(QWebEngineUrlRequestJob::RequestFailed);
}

}  // namespace platform::web
