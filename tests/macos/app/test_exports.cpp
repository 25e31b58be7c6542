// The exports and printing on a real web engine, their panels answered by the harness: what each
// export writes and that it opens again elsewhere, folders, files that must never leave through
// an export, Cancel, the modal state, failures (nothing written, nothing left behind, an alert),
// the PDF's paper and margins read back from the file, printing into a PDF file, and the order in
// which the user meets panels, the busy pointer and alerts.
#include <sys/stat.h>

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/services/ExportHtmlService.h"
#include "macos/app/services/ExportMarkdownService.h"
#include "macos/app/services/ExportPDFService.h"
#include "macos/app/services/ExportWebarchiveService.h"
#include "macos/app/services/PrintDocumentService.h"
#include "platform/appkit/BusyCursor.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/macos/app/PreviewTest.h"
#include "tests/support/KeptCharacters.h"

namespace {

using namespace preview_test;
namespace fs = std::filesystem;
namespace t = radodora::testing;
using Concerns::NodePtr;
using t::PanelAnswer;
using t::PanelRecorder;

// ---- Opening an export elsewhere ---------------------------------------------------------------

// Nothing leaves the machine: every request of the web or another host is refused.
class NoNetwork : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String("file") && scheme != QLatin1String("data") &&
        scheme != QLatin1String("cid"))
      info.block(true);
  }
};

// A file opened in a web engine page of its own: a profile of its own, no network, no access to
// other files; shown in a view at a window's width where the layout matters.
class OwnPage {
 public:
  explicit OwnPage(bool shown) : page_(&profile_) {
    profile_.setUrlRequestInterceptor(&no_network_);
    profile_.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    if (!shown) return;
    // Laid out at a window's width, as a reader would see it.
    view_.setPage(&page_);
    view_.resize(1000, 800);
    view_.show();
  }
  ~OwnPage() { view_.setPage(nullptr); }

  // Whether the file loaded within the page limit.
  bool load(const std::string& path) {
    bool loaded = false, ok = false;
    QObject::connect(&page_, &QWebEnginePage::loadFinished, [&](bool success) {
      loaded = true;
      ok = success;
    });
    page_.load(QUrl::fromLocalFile(QString::fromStdString(path)));
    const bool finished = t::run_until([&] { return loaded; }, kPageLimit);
    QObject::disconnect(&page_, &QWebEnginePage::loadFinished, nullptr, nullptr);
    return finished && ok;
  }

  // The script's answer, run in a world of its own (an archive's page runs none of its scripts:
  // it is sandboxed); nothing when it does not answer in time.
  std::optional<QVariant> run(const QString& script) {
    std::optional<QVariant> answer;
    page_.runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [&](const QVariant& v) { answer = v; });
    if (!t::run_until([&] { return answer.has_value(); }, 20)) return std::nullopt;
    return answer;
  }

 private:
  QWebEngineProfile profile_;
  NoNetwork no_network_;
  QWebEnginePage page_;
  QWebEngineView view_;
};

// The natural width of every image of the file, in document order; nothing when it did not load.
std::optional<std::vector<int>> image_widths(const std::string& path) {
  OwnPage page(false);
  if (!page.load(path)) return std::nullopt;
  // Images decode after the load; wait until each is complete.
  std::optional<QVariant> answer;
  for (int attempt = 0; attempt < 100; ++attempt) {
    answer = page.run(
        "Array.prototype.every.call(document.images, function(i){ return i.complete; }) ? "
        "Array.prototype.map.call(document.images, function(i){ return i.naturalWidth; })"
        ".join(',') : null");
    if (!answer) return std::nullopt;
    if (!answer->isNull()) break;
    t::run_for(0.1);
  }
  if (!answer || answer->isNull()) return std::nullopt;
  std::vector<int> widths;
  for (const QString& part : answer->toString().split(',', Qt::SkipEmptyParts))
    widths.push_back(part.toInt());
  return widths;
}

// The answer of a script run on the file laid out at a window's width; nothing when it did not
// load or answer.
std::optional<std::string> evaluate_in_file(const std::string& path, const QString& script) {
  OwnPage page(true);
  if (!page.load(path)) return std::nullopt;
  const auto answer = page.run(script);
  if (!answer) return std::nullopt;
  return answer->toString().toStdString();
}

// ---- Reading a PDF back ------------------------------------------------------------------------

struct PdfWord {
  double x_min, y_min, x_max, y_max;
  std::string text;
};
struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};

// The pages of the PDF with their words and boxes, by poppler's pdftotext
// (scripts/install-deps.sh).
std::vector<PdfPage> read_pdf(const std::string& path) {
  QProcess process;
  process.start("pdftotext", {"-bbox", QString::fromStdString(path), "-"});
  EXPECT_TRUE(process.waitForFinished(60000)) << "pdftotext is needed (scripts/install-deps.sh)";
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QString out = QString::fromUtf8(process.readAllStandardOutput());
  std::vector<PdfPage> pages;
  static const QRegularExpression page_re(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression word_re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (const QString& line : out.split('\n')) {
    if (auto m = page_re.match(line); m.hasMatch()) {
      pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
    } else if (auto w = word_re.match(line); w.hasMatch() && !pages.empty()) {
      pages.back().words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(),
                                    w.captured(3).toDouble(), w.captured(4).toDouble(),
                                    w.captured(5).toStdString()});
    }
  }
  return pages;
}

std::string pdf_text(const std::vector<PdfPage>& pages) {
  std::string text;
  for (const auto& page : pages)
    for (const auto& word : page.words)
      text += word.text + " ";
  return text;
}

// ---- The fixture -------------------------------------------------------------------------------

// Bytes as they would stand in an export: raw, and with the line breaks of base64 and
// quoted-printable bodies (and their soft breaks) taken out.
std::string unwrapped(std::string bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '=' && i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
      i += 2;
    } else if (bytes[i] == '=' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      i += 1;
    } else if (bytes[i] != '\r' && bytes[i] != '\n') {
      out += bytes[i];
    }
  }
  return out;
}

// The names of the folder's entries.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kPlanText =
    "# Plan\r\n\r\nFirst step of the plan.\r\n\r\n![picture](pic.png)\r\n\r\nLast words.\r\n";

class ExportTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    pf::PrintInfo::set_shared(nullptr);
    PanelRecorder::clear();
    t::AlertRecorder::clear();
    write_image(dir + "/pic.png", 40, 30);
    plan = note(root, "Plan", kPlanText);
    out = t::fixture_folder(std::string("out-") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    ak::BusyCursor::set_observer_for_testing(nullptr);
    t::AlertRecorder::install();
    PanelRecorder::install();
    PanelRecorder::clear();
    PreviewTest::TearDown();
  }

  static bool pointer_is_busy() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
  }

  // From now on what the user meets is written to `seen`, in order: "panel" or "print dialog" as
  // one comes up, "busy" and "idle" as the pointer becomes busy and is given back, "alert" (each
  // panel and alert marked " while busy" if the pointer was busy then). Panels are answered with
  // `panel_answer`, or held in `held` while `hold` is set; alerts are kept in `watched_alerts` and
  // answered with their first button. `pointer_seen_busy` tells whether the application's pointer
  // was the wait pointer at any time the event loop ran.
  void watch() {
    auto mark = [] { return pointer_is_busy() ? std::string(" while busy") : std::string(); };
    ak::BusyCursor::set_observer_for_testing(
        [this](bool busy) { seen.push_back(busy ? "busy" : "idle"); });
    pf::Alerts::set_interceptor([this, mark](const pf::AlertRequest& alert) {
      seen.push_back("alert" + mark());
      watched_alerts.push_back(alert);
      return 0;
    });
    pf::Panels::set_interceptor([this, mark](const pf::PanelRequest& request) {
      seen.push_back((request.kind == pf::PanelKind::Print ? "print dialog" : "panel") + mark());
      if (hold) {
        held = request;
        return;
      }
      request.completion(PanelRecorder::response_for(request, panel_answer));
    });
    QObject::connect(&sampler, &QTimer::timeout, [this] {
      if (pointer_is_busy()) pointer_seen_busy = true;
    });
    sampler.start(10);
  }
  // Answers the held panel.
  void answer_held(const PanelAnswer& with) {
    ASSERT_TRUE(held);
    const auto request = *std::exchange(held, std::nullopt);
    request.completion(PanelRecorder::response_for(request, with));
  }

  static void write_image(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  }

  // The export command of that kind ("html", "plain", "md", "mhtml" or "pdf") for the item.
  static void start_export(const std::string& kind, const NodePtr& item) {
    if (kind == "html")
      std::make_shared<ExportHtmlService>(item, nullptr)->execute();
    else if (kind == "plain")
      std::make_shared<ExportHtmlService>(item, nullptr, RenderFormat::NoStyle)->execute();
    else if (kind == "md")
      std::make_shared<ExportMarkdownService>(item, nullptr)->execute();
    else if (kind == "mhtml")
      std::make_shared<ExportWebarchiveService>(item, nullptr)->execute();
    else if (kind == "pdf")
      std::make_shared<ExportPDFService>(item, nullptr)->execute();
  }
  // Runs the export of the item with the panel answered by choosing the file; answers the panel
  // it showed.
  pf::PanelRequest export_with(const std::string& kind, const NodePtr& item,
                               const PanelAnswer& answer) {
    PanelRecorder::set_answer(answer);
    const size_t before = PanelRecorder::panels().size();
    start_export(kind, item);
    PanelRecorder::set_answer(PanelAnswer::cancel());
    const auto panels = PanelRecorder::panels();
    EXPECT_EQ(panels.size(), before + 1) << kind;
    return panels.size() > before ? panels.back() : pf::PanelRequest{};
  }
  // Prints the item with the print dialog answered so.
  static void print_with(const NodePtr& item, const PanelAnswer& answer) {
    PanelRecorder::set_answer(answer);
    PrintDocumentService(item).execute();
    PanelRecorder::set_answer(PanelAnswer::cancel());
  }
  std::string export_to(const std::string& kind, const NodePtr& item, const std::string& path) {
    export_with(kind, item, PanelAnswer::choose(path));
    return t::read_file(path);
  }

  std::vector<std::string> alert_messages() const {
    std::vector<std::string> messages;
    for (const auto& a : t::AlertRecorder::alerts())
      messages.push_back(a.message);
    return messages;
  }

  std::shared_ptr<Note> plan;
  std::string out;

  // What `watch` records and how it answers.
  std::vector<std::string> seen;
  std::vector<pf::AlertRequest> watched_alerts;
  PanelAnswer panel_answer;
  bool hold = false;
  std::optional<pf::PanelRequest> held;
  QTimer sampler;
  bool pointer_seen_busy = false;
};

// ---- What each export writes -------------------------------------------------------------------

TEST_F(ExportTest, EachExportWritesAFileThatOpensAgainWithoutTheNotesFolder) {
  const std::string bare = t::fixture_folder("Elsewhere-" + out.substr(out.rfind('/') + 1));
  struct Case {
    const char* kind;
    const char* type;
    pf::PanelKind panel;
  };
  const Case cases[] = {{"html", "html", pf::PanelKind::Save},
                        {"plain", "html", pf::PanelKind::Save},
                        {"md", "md", pf::PanelKind::Save},
                        {"mhtml", "mhtml", pf::PanelKind::Save},
                        {"pdf", "pdf", pf::PanelKind::PDF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string folder = out + "/" + c.kind;
    fs::create_directories(folder);
    const std::string path = folder + "/Plan." + c.type;
    const auto panel = export_with(c.kind, plan, PanelAnswer::choose(path));
    EXPECT_EQ(panel.kind, c.panel);
    EXPECT_EQ(panel.name_field, "Plan");
    EXPECT_EQ(panel.allowed_file_types, std::vector<std::string>{c.type});
    EXPECT_TRUE(fs::is_regular_file(path));
    // Nothing else was left beside it.
    EXPECT_EQ(entries(folder), std::vector<std::string>{std::string("Plan.") + c.type});
  }
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();

  // The Markdown file is the note's file, byte for byte (its CRLF line ends too).
  EXPECT_EQ(t::read_file(out + "/md/Plan.md"), kPlanText);

  // The bare page has no stylesheet or script, but the image is inside it.
  const std::string plain = t::read_file(out + "/plain/Plan.html");
  EXPECT_EQ(plain.find("<link"), std::string::npos);
  EXPECT_EQ(plain.find("<script"), std::string::npos);
  EXPECT_EQ(plain.find("<style"), std::string::npos);
  EXPECT_NE(plain.find("src=\"data:image/png;base64,"), std::string::npos);
  EXPECT_NE(plain.find("First step of the plan."), std::string::npos);

  // The styled page and the archive, moved away from the picture, still show it.
  for (const std::string name : {"html/Plan.html", "mhtml/Plan.mhtml"}) {
    SCOPED_TRACE(name);
    const std::string moved = bare + "/" + fs::path(name).filename().string();
    fs::rename(out + "/" + name, moved);
    const auto widths = image_widths(moved);
    ASSERT_TRUE(widths.has_value()) << "the export did not open";
    ASSERT_FALSE(widths->empty());
    EXPECT_EQ(widths->front(), 40);
  }
  // The archive is MHTML holding the page.
  const std::string archive = t::read_file(bare + "/Plan.mhtml");
  EXPECT_NE(archive.find("multipart/related"), std::string::npos);
  EXPECT_NE(unwrapped(archive).find("First step of the plan."), std::string::npos);

  // The PDF holds the note's text.
  const std::string text = pdf_text(read_pdf(out + "/pdf/Plan.pdf"));
  EXPECT_NE(text.find("First step of the plan."), std::string::npos) << text;
  EXPECT_NE(text.find("Last words."), std::string::npos) << text;
}

TEST_F(ExportTest, AFolderExportsThePageOfItsChildrenInOrder) {
  auto pair = collection(root, "Pair");
  note(pair, "Alpha", "alpha body text\n");
  note(pair, "Beta", "beta body text\n");
  ASSERT_EQ(names(pair->children()), (std::vector<std::string>{"Alpha.md", "Beta.md"}));
  const std::string html = export_to("html", pair, out + "/Pair.html");
  const auto alpha = html.find("alpha body text"), beta = html.find("beta body text");
  ASSERT_NE(alpha, std::string::npos);
  ASSERT_NE(beta, std::string::npos);
  EXPECT_LT(alpha, beta);

  const auto panel = export_with("pdf", pair, PanelAnswer::choose(out + "/Pair.pdf"));
  EXPECT_EQ(panel.name_field, "Pair");
  const std::string text = pdf_text(read_pdf(out + "/Pair.pdf"));
  const auto a = text.find("alpha"), b = text.find("beta");
  ASSERT_NE(a, std::string::npos) << text;
  ASSERT_NE(b, std::string::npos) << text;
  EXPECT_LT(a, b);

  const std::string archive = unwrapped(export_to("mhtml", pair, out + "/Pair.mhtml"));
  EXPECT_LT(archive.find("alpha body text"), archive.find("beta body text"));
  EXPECT_NE(archive.find("beta body text"), std::string::npos);
  // A folder has no Markdown file: the command is refused (the menu never offers it).
  PanelRecorder::set_answer(PanelAnswer::choose(out + "/Pair.md"));
  const size_t panels = PanelRecorder::panels().size();
  std::make_shared<ExportMarkdownService>(pair, nullptr)->execute();
  EXPECT_EQ(PanelRecorder::panels().size(), panels);
  EXPECT_EQ(t::AlertRecorder::alerts().size(), 1u);
  EXPECT_FALSE(fs::exists(out + "/Pair.md"));
}

TEST_F(ExportTest, MarkdownOfAnAliasIsItsOriginalsFile) {
  auto alias = plan->create_alias(root);
  ASSERT_TRUE(alias && alias->is_alias() && alias->alias_of() == plan);
  EXPECT_EQ(export_to("md", alias, out + "/Copy.md"), kPlanText);
}

// ---- Files that never leave through an export --------------------------------------------------

TEST_F(ExportTest, NoExportHoldsAFileThatIsNoImage) {
  // A private key beside the note, reached by a relative path, a "file:" address and a link named
  // like a picture; a real picture and a missing one beside them.
  const std::string key_body =
      "-----BEGIN OPENSSH PRIVATE KEY-----\n"
      "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
      "SECRETKEYMATERIALxyzzy0123456789secretkeymaterial\n"
      "-----END OPENSSH PRIVATE KEY-----\n";
  t::write_file(dir + "/id_key", key_body);
  fs::create_symlink(dir + "/id_key", dir + "/key.png");
  write_image(dir + "/real.png", 24, 12);
  auto keys = note(root, "Keys",
                   "Key notes.\n\n![one](id_key)\n\n![two](file://" + dir +
                       "/id_key)\n\n![three](key.png)\n\n![real](real.png)\n\n"
                       "![gone](missing.png)\n");

  const std::string secret = "SECRETKEYMATERIALxyzzy";
  const std::string key_base64 = pf::Data(key_body.substr(0, 48)).base64();
  for (const std::string kind : {"html", "plain", "mhtml", "pdf"}) {
    SCOPED_TRACE(kind);
    const std::string path = out + "/Keys." + (kind == "plain" ? "plain.html" : kind);
    const std::string bytes = export_to(kind, keys, path);
    ASSERT_FALSE(bytes.empty());
    for (const std::string& form : {bytes, unwrapped(bytes)}) {
      EXPECT_EQ(form.find(secret), std::string::npos);
      EXPECT_EQ(form.find("BEGIN OPENSSH"), std::string::npos);
      EXPECT_EQ(form.find(key_base64), std::string::npos);
    }
  }
  // A missing picture is no failure.
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
  // The real picture still shows, from the page and from the archive.
  for (const std::string name : {"Keys.html", "Keys.mhtml"}) {
    SCOPED_TRACE(name);
    const auto widths = image_widths(out + "/" + name);
    ASSERT_TRUE(widths.has_value());
    EXPECT_NE(std::find(widths->begin(), widths->end(), 24), widths->end());
  }
}

// ---- Cancel and the modal state ----------------------------------------------------------------

TEST_F(ExportTest, CancelWritesNothingAndTheModalStateFollowsThePanel) {
  Preferences::set_export_pdf_papersize(pf::Size{612, 792});
  Preferences::set_export_pdf_orientation(0);
  PanelRecorder::hold_panels(true);
  for (const std::string kind : {"html", "plain", "md", "mhtml", "pdf"}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(delegate_.operate_modally());
    export_with(kind, plan, PanelAnswer::choose(out + "/never"));
    ASSERT_EQ(PanelRecorder::pending_panels(), 1u);
    EXPECT_TRUE(delegate_.operate_modally()) << "while the panel is up";
    ASSERT_TRUE(PanelRecorder::answer_panel(PanelAnswer::cancel()));
    EXPECT_FALSE(delegate_.operate_modally());
  }
  EXPECT_TRUE(entries(out).empty());
  EXPECT_TRUE(t::AlertRecorder::alerts().empty());
  // A cancelled PDF panel remembers nothing.
  EXPECT_EQ(Preferences::export_pdf_papersize(), (pf::Size{612, 792}));
  EXPECT_EQ(Preferences::export_pdf_orientation(), 0);
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(ExportTest, AFolderThatCannotBeWrittenGetsAnAlertAndNothingIsLeft) {
  // Below a regular file nothing can be made, whoever runs this.
  t::write_file(out + "/regular", "a file\n");
  for (const std::string kind : {"html", "plain", "md", "mhtml", "pdf"}) {
    SCOPED_TRACE(kind);
    t::AlertRecorder::clear();
    const std::string path = out + "/regular/Plan." + kind;
    export_with(kind, plan, PanelAnswer::choose(path));
    const auto alerts = t::AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("Plan." + kind), std::string::npos) << alerts[0].message;
    EXPECT_NE(alerts[0].informative.find("Not a directory"), std::string::npos)
        << alerts[0].informative;
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(entries(out), std::vector<std::string>{"regular"});
  EXPECT_EQ(t::read_file(out + "/regular"), "a file\n");
}

TEST_F(ExportTest, APageThatNeverLoadsKeepsTheFileThatWasThere) {
  auto stuck = note(root, "Stuck", "stuck text\n\n![never](never.png)\n");
  pw::PageServer::shared().hold_requests_for_testing("/never.png");
  pw::WebView::set_load_wait_limit_for_testing(1.5);
  for (const std::string kind : {"mhtml", "pdf"}) {
    SCOPED_TRACE(kind);
    t::AlertRecorder::clear();
    const std::string path = out + "/Stuck." + kind;
    t::write_file(path, "the old bytes\n");
    const auto inode = t::inode_of(path);
    export_with(kind, stuck, PanelAnswer::choose(path));
    const auto alerts = t::AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("Stuck." + kind), std::string::npos) << alerts[0].message;
    EXPECT_NE(alerts[0].informative.find("did not finish loading"), std::string::npos)
        << alerts[0].informative;
    EXPECT_EQ(t::read_file(path), "the old bytes\n");
    EXPECT_EQ(t::inode_of(path), inode);
  }
  EXPECT_EQ(entries(out), (std::vector<std::string>{"Stuck.mhtml", "Stuck.pdf"}));

  // Printing it ends in the alert, once the pointer is given back, and no print dialog comes up:
  // there is no page to print.
  watch();
  panel_answer = PanelAnswer::choose(out + "/Stuck.pdf");
  PrintDocumentService(stuck).execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"busy", "idle", "alert"}));
  ASSERT_EQ(watched_alerts.size(), 1u);
  EXPECT_NE(watched_alerts[0].message.find("Stuck"), std::string::npos);
  EXPECT_NE(watched_alerts[0].informative.find("did not finish loading"), std::string::npos);
  EXPECT_EQ(t::read_file(out + "/Stuck.pdf"), "the old bytes\n");
}

TEST_F(ExportTest, AnAliasWithoutItsOriginalIsRefused) {
  const std::string outside = t::fixture_folder("Outside") + "/far.md";
  t::write_file(outside, "far away\n");
  fs::create_symlink(outside, dir + "/Stray.md");
  root->refresh(std::nullopt);
  std::shared_ptr<Note> stray;
  for (const auto& c : root->children())
    if (c->name() == "Stray") stray = std::dynamic_pointer_cast<Note>(c);
  ASSERT_TRUE(stray && stray->is_alias());
  ASSERT_FALSE(stray->alias_of());

  PanelRecorder::set_answer(PanelAnswer::choose(out + "/Stray.md"));
  std::make_shared<ExportMarkdownService>(stray, nullptr)->execute();
  EXPECT_TRUE(PanelRecorder::panels().empty()) << "refused before any panel";
  const auto alerts = t::AlertRecorder::alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].message.find("Stray"), std::string::npos);
  EXPECT_NE(alerts[0].informative.find("Stray.md"), std::string::npos);
  EXPECT_TRUE(entries(out).empty());
  EXPECT_FALSE(delegate_.operate_modally());
}

// ---- The pointer while a page is made ----------------------------------------------------------

// Each export's panel comes up with the ordinary pointer; once a file is chosen the pointer is
// busy while the page and its file are made (the Markdown copy makes no page), and it is given
// back before anything else is told, also when the file cannot be written. Cancel makes nothing.
TEST_F(ExportTest, ThePointerIsBusyWhileAnExportMakesItsPageAndNeverOverAPanelOrAnAlert) {
  t::write_file(out + "/regular", "a file\n");
  struct Case {
    const char* kind;
    bool makes_page;
    bool waits_for_the_engine;  // the event loop runs meanwhile
  };
  const Case cases[] = {{"html", true, false},
                        {"plain", true, false},
                        {"md", false, false},
                        {"mhtml", true, true},
                        {"pdf", true, true}};
  enum class Road { Written, Unwritable, Cancelled };
  watch();
  for (const auto& c : cases)
    for (const Road road : {Road::Written, Road::Unwritable, Road::Cancelled}) {
      const std::string name = std::string(c.kind) + (road == Road::Written      ? "-written"
                                                      : road == Road::Unwritable ? "-unwritable"
                                                                                 : "-cancelled");
      SCOPED_TRACE(name);
      seen.clear();
      pointer_seen_busy = false;
      const std::string path = out + (road == Road::Unwritable ? "/regular/" : "/") + name;
      panel_answer = road == Road::Cancelled ? PanelAnswer::cancel() : PanelAnswer::choose(path);
      start_export(c.kind, plan);
      std::vector<std::string> expected{"panel"};
      if (c.makes_page && road != Road::Cancelled) expected.insert(expected.end(), {"busy", "idle"});
      if (road == Road::Unwritable) expected.push_back("alert");
      EXPECT_EQ(seen, expected);
      EXPECT_FALSE(pointer_is_busy());
      if (c.waits_for_the_engine && road != Road::Cancelled) {
        EXPECT_TRUE(pointer_seen_busy) << "the application's own pointer";
      }
      EXPECT_EQ(fs::exists(path), road == Road::Written);
    }
}

// ---- PDF paper and margins ---------------------------------------------------------------------

TEST_F(ExportTest, APdfOnA4LandscapeHasItsPagesAndMarginsAndIsRememberedAcrossLaunches) {
  // Long enough for several pages.
  std::string text = "# Landscape\n\n";
  for (int i = 1; i <= 80; ++i)
    text += "Paragraph " + std::to_string(i) +
            " of the landscape note, with enough words to "
            "fill a good part of a line on the page.\n\n";
  auto wide = note(root, "Wide", text);
  auto shared = pf::PrintInfo::shared();
  shared->settings().left_margin = 5;
  const pf::PrintInfo::Settings before = shared->settings();

  export_with("pdf", wide,
              PanelAnswer::choose(out + "/Wide.pdf")
                  .with_paper(std::nullopt, {595, 842})
                  .with_orientation(1));
  const auto pages = read_pdf(out + "/Wide.pdf");
  ASSERT_GE(pages.size(), 2u);
  size_t words = 0;
  for (const auto& page : pages) {
    EXPECT_NEAR(page.width, 841.89, 0.5);
    EXPECT_NEAR(page.height, 595.28, 0.5);
    for (const auto& w : page.words) {
      ++words;
      EXPECT_GE(w.y_min, 25 - 0.5) << w.text;
      EXPECT_LE(w.y_max, page.height - 25 + 0.5) << w.text;
      EXPECT_GE(w.x_min, 20 - 0.5) << w.text;
      EXPECT_LE(w.x_max, page.width - 20 + 0.5) << w.text;
    }
  }
  EXPECT_GT(words, 500u);
  EXPECT_NE(pdf_text(pages).find("Paragraph 80"), std::string::npos);

  EXPECT_EQ(pf::PrintInfo::shared(), shared);
  EXPECT_EQ(shared->settings(), before) << "the shared print information is left alone";
  EXPECT_EQ(Preferences::export_pdf_orientation(), 1);
  EXPECT_EQ(Preferences::export_pdf_papersize(), (pf::Size{595, 842}));

  // A relaunch in the same folders opens the next PDF panel on A4 landscape.
  pf::UserDefaults::reset_standard();
  PanelRecorder::hold_panels(true);
  export_with("pdf", wide, PanelAnswer::cancel());
  const auto panel = PanelRecorder::panels().back();
  ASSERT_TRUE(panel.paper_size && panel.orientation);
  EXPECT_EQ(*panel.paper_size, (pf::Size{595, 842}));
  EXPECT_EQ(*panel.orientation, 1);
  PanelRecorder::answer_panel(PanelAnswer::cancel());
}

// ---- Printing ----------------------------------------------------------------------------------

TEST_F(ExportTest, PrintingIntoAPdfFileAndThePaperChosenStaysAcrossLaunches) {
  auto shared = pf::PrintInfo::shared();
  shared->settings().paper_name = "iso-a4";
  shared->settings().paper_size = {595, 842};
  shared->settings().top_margin = 3;

  // Cancel: nothing printed, the settings stored all the same, with the print's margins.
  print_with(plan, PanelAnswer::cancel());
  auto panels = PanelRecorder::panels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].kind, pf::PanelKind::Print);
  EXPECT_EQ(panels[0].name_field, "Plan") << "the job's name";
  ASSERT_TRUE(panels[0].print_info);
  EXPECT_EQ(panels[0].print_info->settings().top_margin, 25);
  auto stored = Preferences::print_settings();
  ASSERT_NE(stored, shared) << "read from the settings";
  EXPECT_EQ(stored->settings().top_margin, 25);

  // A PDF-file printer on US Letter.
  const std::string path = out + "/Printed.pdf";
  PanelRecorder::set_answer(PanelAnswer::choose(path).with_paper("na-letter", {612, 792}));
  EXPECT_EQ(PrintDocumentService(plan).execute(), shared);
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
  const auto pages = read_pdf(path);
  ASSERT_FALSE(pages.empty());
  EXPECT_NEAR(pages[0].width, 612, 0.5);
  EXPECT_NE(pdf_text(pages).find("First step of the plan."), std::string::npos);
  const auto& s = shared->settings();
  EXPECT_EQ(std::vector<double>({s.top_margin, s.bottom_margin, s.left_margin, s.right_margin}),
            std::vector<double>({25, 25, 20, 20}));
  // The file was this job's only: the next print goes to a printer again, and remembers the
  // file for the folder of the next print into a file.
  EXPECT_EQ(s.job_disposition, pf::PrintInfo::kSpoolJob);
  EXPECT_EQ(s.job_settings.get(pf::PrintInfo::kSavePath), pf::Value(path));
  EXPECT_EQ(s.paper_name, "na-letter");

  // A relaunch makes the stored print information the shared one: the paper chosen before.
  pf::UserDefaults::reset_standard();
  pf::PrintInfo::set_shared(Preferences::print_settings());
  EXPECT_NE(pf::PrintInfo::shared(), shared);
  EXPECT_EQ(pf::PrintInfo::shared()->settings().paper_name, "na-letter");
  EXPECT_EQ(pf::PrintInfo::shared()->settings().paper_size, (pf::Size{612, 792}));
}

// The page is made first, on the main thread, with the pointer busy, and only then the print
// dialog comes up (a picture the page waits for is held back meanwhile); the job runs when the
// dialog is confirmed, the pointer busy again while the PDF is made.
TEST_F(ExportTest, ThePrintDialogComesUpOnceThePageIsReadyThePointerBusyUntilThen) {
  write_image(dir + "/late.png", 20, 20);
  auto slow = note(root, "Slow", "slow text\n\n![late](late.png)\n");
  pw::PageServer::shared().hold_requests_for_testing("/late.png");
  watch();
  hold = true;
  QTimer::singleShot(300, [this] {
    seen.push_back("picture sent");
    pw::PageServer::shared().release_held_requests_for_testing();
  });
  PrintDocumentService(slow).execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"busy", "picture sent", "idle", "print dialog"}));
  EXPECT_TRUE(pointer_seen_busy) << "the application's own pointer";
  ASSERT_TRUE(held);
  EXPECT_EQ(held->name_field, "Slow");
  EXPECT_FALSE(pointer_is_busy()) << "the dialog is answered with the ordinary pointer";

  const std::string path = out + "/Slow.pdf";
  answer_held(PanelAnswer::choose(path));
  EXPECT_EQ(seen, (std::vector<std::string>{"busy", "picture sent", "idle", "print dialog", "busy",
                                            "idle"}));
  EXPECT_FALSE(pointer_is_busy());
  EXPECT_NE(pdf_text(read_pdf(path)).find("slow text"), std::string::npos);
  EXPECT_TRUE(watched_alerts.empty()) << watched_alerts.front().message;
}

// Cancel in the print dialog prints nothing, tells nothing and leaves the pointer as it was; the
// print information is stored all the same.
TEST_F(ExportTest, CancellingThePrintDialogPrintsNothing) {
  watch();
  panel_answer = PanelAnswer::cancel();
  Preferences::set_print_settings(nullptr);
  PrintDocumentService(plan).execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"busy", "idle", "print dialog"}));
  EXPECT_FALSE(pointer_is_busy());
  EXPECT_TRUE(entries(out).empty());
  EXPECT_TRUE(watched_alerts.empty());
  EXPECT_TRUE(Preferences::print_settings());
}

// A print into a file starts the next one in the folder of that file, also after a relaunch; the
// job still goes to a printer unless a file is chosen again.
TEST_F(ExportTest, TheNextPrintIntoAFileProposesTheFolderOfTheLastOne) {
  const std::string folder = t::fixture_folder("Printouts");
  print_with(plan, PanelAnswer::cancel());
  EXPECT_FALSE(PanelRecorder::panels().back().directory) << "no file printed into yet";
  print_with(plan, PanelAnswer::choose(folder + "/First.pdf"));
  ASSERT_TRUE(fs::exists(folder + "/First.pdf"));
  print_with(plan, PanelAnswer::cancel());
  const auto second = PanelRecorder::panels().back();
  EXPECT_EQ(second.directory, std::optional<std::string>(folder));
  ASSERT_TRUE(second.print_info);
  EXPECT_EQ(second.print_info->settings().job_disposition, pf::PrintInfo::kSpoolJob);

  pf::UserDefaults::reset_standard();
  pf::PrintInfo::set_shared(Preferences::print_settings());
  print_with(plan, PanelAnswer::cancel());
  EXPECT_EQ(PanelRecorder::panels().back().directory, std::optional<std::string>(folder));
}

// ---- Folder pages on paper and in files --------------------------------------------------------

// A folder's page exported as HTML or as a web archive is the page as the page builder makes it,
// the tiles' "Edit" and the links that show items included; on paper (the PDF, a print) each
// note is whole (no tile that clips its content) and the application's own commands ("Edit",
// titles and folder tiles that show items) are left out, their words kept.
TEST_F(ExportTest, AFolderPageIsExportedAsBuiltAndPutOnPaperWithEachNoteWhole) {
  auto shelf = collection(root, "Shelf");
  std::string long_text = "# Long\n\n";
  for (int i = 1; i <= 60; ++i)
    long_text += "Paragraph " + std::to_string(i) + " of the long note.\n\n";
  long_text += "Closing words of the long note.\n";
  note(shelf, "Long", long_text);
  note(shelf, "Short", "A short note.\n");
  collection(shelf, "Inner");

  // Each tile (and the body, which carries the tiles' class too): how many clip or scroll their
  // content, and how many links lead to the application's commands.
  const QString probe = QStringLiteral(
      "(function () {"
      "  var clipped = 0, tiles = document.querySelectorAll('.multi_note');"
      "  Array.prototype.forEach.call(tiles, function (e) {"
      "    var s = getComputedStyle(e);"
      "    if (e.scrollHeight > e.clientHeight + 1 || s.overflowY === 'auto' ||"
      "        s.overflowY === 'scroll' || s.maxHeight !== 'none') clipped++; });"
      "  var links = Array.prototype.filter.call(document.querySelectorAll('a[href]'),"
      "    function (a) { var h = a.getAttribute('href');"
      "      return h.indexOf('?cmd=') >= 0 || /^x-coredata:/i.test(h); }).length;"
      "  var text = document.body.innerText;"
      "  return tiles.length + ' tiles, ' + clipped + ' clipped, ' + links + ' links, ' +"
      "    (/\\bEdit\\b/.test(text) ? 'edit' : 'no edit');"
      "})()");

  for (const auto& [kind, format] : {std::pair{"html", RenderFormat::Embedded},
                                     std::pair{"plain", RenderFormat::NoStyle}}) {
    SCOPED_TRACE(kind);
    const std::string path = out + "/Shelf-" + kind + ".html";
    const std::string html = export_to(kind, shelf, path);
    RenderOptions options{format, true, {}};
    EXPECT_TRUE(html == NodePages::build_folder_page(shelf, options)) << "the page as built";
    EXPECT_NE(html.find("?cmd=edit\">Edit</a>"), std::string::npos);
    EXPECT_NE(html.find("?cmd=show\">Long</a>"), std::string::npos);
    EXPECT_NE(html.find("Closing words of the long note."), std::string::npos);
  }
  // The styled page in a browser: its tiles as the preview shows them, with their commands.
  EXPECT_EQ(evaluate_in_file(out + "/Shelf-html.html", probe),
            "5 tiles, 5 clipped, 9 links, edit");

  const std::string archive_path = out + "/Shelf.mhtml";
  const std::string archive = unwrapped(export_to("mhtml", shelf, archive_path));
  EXPECT_NE(archive.find("Closing words of the long note."), std::string::npos);
  EXPECT_EQ(evaluate_in_file(archive_path, probe), "5 tiles, 5 clipped, 9 links, edit");

  export_with("pdf", shelf, PanelAnswer::choose(out + "/Shelf.pdf"));
  print_with(shelf, PanelAnswer::choose(out + "/Printed.pdf"));
  for (const std::string name : {"Shelf.pdf", "Printed.pdf"}) {
    SCOPED_TRACE(name);
    const std::string text = pdf_text(read_pdf(out + "/" + name));
    EXPECT_NE(text.find("Closing words of the long note."), std::string::npos) << text;
    EXPECT_NE(text.find("Paragraph 60 "), std::string::npos) << text;
    EXPECT_EQ(text.find("Edit"), std::string::npos) << text;
    EXPECT_NE(text.find("Short"), std::string::npos) << text;
    EXPECT_NE(text.find("Inner"), std::string::npos) << "the folder's tile keeps its name";
  }
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
}

// ---- Characters the standard keeps -------------------------------------------------------------

// Controls and noncharacters are parse errors the HTML standard keeps: the exported page holds
// each as the renderer wrote it, and the page opened again, alone or from its archive, shows them
// (NUL as U+FFFD, as the renderer makes it).
TEST_F(ExportTest, AnExportKeepsControlsAndNoncharacters) {
  std::string all, points;
  for (const uint32_t cp : t::kept_code_points()) {
    if (cp == 0x85) continue;  // markdown-it reads it as a line end
    all += t::utf8_of(cp);
    char hex[12];
    std::snprintf(hex, sizeof hex, " %x", cp);
    points += hex;
  }
  auto kept = note(root, "Kept", "a" + all + std::string(1, '\0') + "b\n\n| h |\n|---|\n| c" + all +
                                     "d |\n");
  const QString probe = QStringLiteral(
      "(function () { function points(s) { return Array.from(s).map(function (c) {"
      "  return c.codePointAt(0).toString(16); }).join(' '); }"
      "  return points(document.querySelector('p').textContent) + ' | ' +"
      "    points(document.querySelector('td').textContent); })()");
  const std::string expected = "61" + points + " fffd 62 | 63" + points + " 64";
  for (const std::string kind : {"html", "plain"}) {
    SCOPED_TRACE(kind);
    const std::string path = out + "/Kept-" + kind + ".html";
    const std::string html = export_to(kind, kept, path);
    EXPECT_NE(html.find("a" + all + "\xEF\xBF\xBD" + "b"), std::string::npos);
    EXPECT_NE(html.find("c" + all + "d"), std::string::npos);
    EXPECT_EQ(evaluate_in_file(path, probe), expected);
  }
  const std::string archive_path = out + "/Kept.mhtml";
  export_to("mhtml", kept, archive_path);
  EXPECT_EQ(evaluate_in_file(archive_path, probe), expected);
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
}

// ---- Mathematics -------------------------------------------------------------------------------

constexpr const char* kFormulasText =
    "Inline $x^2+1$ here.\n\n$$\\frac{a}{b}$$\n\nAfter the formulas.\n";

// With math switched on, the PDF, the web archive and a print into a file hold the typeset
// formulas (in the typesetter's markup), never their TeX source.
TEST_F(ExportTest, MathIsTypesetInThePdfTheArchiveAndAPrintIntoAFile) {
  pf::UserDefaults::standard()->set_object(pf::Value(true), "mathjax");
  auto formulas = note(root, "Formulas", kFormulasText);
  export_with("pdf", formulas, PanelAnswer::choose(out + "/Formulas.pdf"));
  const std::string pdf = pdf_text(read_pdf(out + "/Formulas.pdf"));
  EXPECT_NE(pdf.find("After the formulas."), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("\\("), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("\\frac"), std::string::npos) << pdf;
  // Typeset, the formulas keep their letters and lose their markup (the typesetter's own fonts
  // or, when those come too late, the system's).
  EXPECT_EQ(pdf.find_first_of("\\^$"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("Inline x"), std::string::npos) << pdf;

  const std::string archive = unwrapped(export_to("mhtml", formulas, out + "/Formulas.mhtml"));
  EXPECT_NE(archive.find("After the formulas."), std::string::npos);
  EXPECT_NE(archive.find("MathJax_CHTML"), std::string::npos) << "typeset markup";
  EXPECT_EQ(archive.find("\\(x^2+1\\)"), std::string::npos) << "no TeX source shown";

  print_with(formulas, PanelAnswer::choose(out + "/Printed.pdf"));
  const std::string printed = pdf_text(read_pdf(out + "/Printed.pdf"));
  EXPECT_NE(printed.find("After the formulas."), std::string::npos) << printed;
  EXPECT_EQ(printed.find_first_of("\\^$"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Inline x"), std::string::npos) << printed;
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
}

// The off-screen page is never on screen, but its typesetter runs at its pace: the engine wakes a
// hidden page once a second, and the typesetter yields between formulas, so a note of many
// formulas took a second each and never came out within the limit.
TEST_F(ExportTest, ANoteOfManyFormulasIsTypesetWithinTheLimit) {
  pf::UserDefaults::standard()->set_object(pf::Value(true), "mathjax");
  std::string text;
  for (int i = 1; i <= 80; ++i)
    text += "Formula " + std::to_string(i) + ": $x_{" + std::to_string(i) + "} + y^2$.\n\n";
  auto formulas = note(root, "Many", text);
  pw::WebView::set_load_wait_limit_for_testing(20);
  export_with("pdf", formulas, PanelAnswer::choose(out + "/Many.pdf"));
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
  const std::string pdf = pdf_text(read_pdf(out + "/Many.pdf"));
  EXPECT_NE(pdf.find("Formula 80"), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find_first_of("\\^$"), std::string::npos) << pdf;
}

// Math that is never typeset ends the wait at its limit with an alert; the file that was there
// stays as it was, also when it was to be printed into.
TEST_F(ExportTest, MathThatIsNeverTypesetIsReportedAndNothingIsWritten) {
  pf::UserDefaults::standard()->set_object(pf::Value(true), "mathjax");
  auto formulas = note(root, "Formulas", kFormulasText);
  // The typesetter's output stage never arrives.
  pw::PageServer::shared().hold_requests_for_testing("/jax/output/CommonHTML/jax.js");
  pw::WebView::set_load_wait_limit_for_testing(2);
  for (const std::string kind : {"mhtml", "pdf"}) {
    SCOPED_TRACE(kind);
    t::AlertRecorder::clear();
    const std::string path = out + "/Formulas." + kind;
    t::write_file(path, "the old bytes\n");
    export_with(kind, formulas, PanelAnswer::choose(path));
    const auto alerts = t::AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("Formulas." + kind), std::string::npos) << alerts[0].message;
    EXPECT_NE(alerts[0].informative.find("mathematics"), std::string::npos)
        << alerts[0].informative;
    EXPECT_EQ(t::read_file(path), "the old bytes\n");
  }
  t::AlertRecorder::clear();
  print_with(formulas, PanelAnswer::choose(out + "/Formulas.pdf"));
  ASSERT_EQ(t::AlertRecorder::alerts().size(), 1u);
  EXPECT_NE(t::AlertRecorder::alerts()[0].informative.find("mathematics"), std::string::npos);
  EXPECT_EQ(t::read_file(out + "/Formulas.pdf"), "the old bytes\n");
}

// ---- Sheets of a dark theme, and where pages break ---------------------------------------------

// The pages of the PDF as pictures, `dpi` pixels to the inch (poppler's pdftoppm,
// scripts/install-deps.sh).
std::vector<QImage> render_pdf(const std::string& path, int dpi) {
  const std::string prefix = path + "-page";
  QProcess process;
  process.start("pdftoppm", {"-r", QString::number(dpi), "-png", QString::fromStdString(path),
                             QString::fromStdString(prefix)});
  EXPECT_TRUE(process.waitForFinished(60000)) << "pdftoppm is needed (scripts/install-deps.sh)";
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  std::vector<QImage> pages;
  for (int n = 1;; ++n) {
    // pdftoppm numbers its files with as many digits as the last page number has.
    QImage page;
    for (const QString& number :
         {QString::number(n), QStringLiteral("%1").arg(n, 2, 10, QChar('0'))})
      if (page.load(QString::fromStdString(prefix) + "-" + number + ".png")) break;
    if (page.isNull()) break;
    pages.push_back(page);
  }
  return pages;
}

// The colour at a point of the page given in PDF points from its top left corner.
QColor pixel_at(const QImage& page, const PdfPage& size, double x, double y) {
  return page.pixelColor(static_cast<int>(x / size.width * page.width()),
                         static_cast<int>(y / size.height * page.height()));
}

bool is_dark(const QColor& c) {
  return c.red() < 80 && c.green() < 80 && c.blue() < 80;
}

// A note of the Dark theme two pages long, exported as PDF and printed into a file: its sheets
// are dark to their edges (the margins, and the last page below its text too), while the text
// keeps its margins.
TEST_F(ExportTest, APageOfTheDarkThemeIsDarkToTheSheetsEdges) {
  ASSERT_TRUE(Preferences::set_html_theme(std::string("Dark")));
  std::string text = "# Dark\n\n";
  for (int i = 1; i <= 45; ++i)
    text += "Paragraph " + std::to_string(i) +
            " of the dark note, with enough words to fill a line.\n\n";
  auto dark = note(root, "Dark", text);
  const std::string exported = out + "/Dark.pdf", printed = out + "/Printed.pdf";
  export_with("pdf", dark, PanelAnswer::choose(exported).with_paper(std::nullopt, {595, 842}));
  print_with(dark, PanelAnswer::choose(printed).with_paper("iso-a4", {595, 842}));
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();

  for (const std::string& path : {exported, printed}) {
    SCOPED_TRACE(path);
    const auto pages = read_pdf(path);
    const auto pictures = render_pdf(path, 36);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pictures.size(), 2u);
    for (const auto& page : pages)
      for (const auto& w : page.words) {
        EXPECT_GE(w.y_min, 25 - 0.5) << w.text;
        EXPECT_LE(w.y_max, page.height - 25 + 0.5) << w.text;
        EXPECT_GE(w.x_min, 20 - 0.5) << w.text;
      }
    // In the margins of the first page, at a corner and beside the text.
    for (const auto& [x, y] : {std::pair{4.0, 4.0}, std::pair{10.0, pages[0].height / 2},
                               std::pair{pages[0].width / 2, pages[0].height - 8}})
      EXPECT_TRUE(is_dark(pixel_at(pictures[0], pages[0], x, y)))
          << x << ", " << y << ": " << pixel_at(pictures[0], pages[0], x, y).name().toStdString();
    // Below the last words of the last page.
    const auto& last = pages[1];
    ASSERT_FALSE(last.words.empty());
    double bottom = 0;
    for (const auto& w : last.words)
      bottom = std::max(bottom, w.y_max);
    ASSERT_LT(bottom, last.height / 2) << "the last page is half empty";
    for (const double y : {(bottom + last.height) / 2, last.height - 4})
      EXPECT_TRUE(is_dark(pixel_at(pictures[1], last, last.width / 2, y)))
          << y << ": " << pixel_at(pictures[1], last, last.width / 2, y).name().toStdString();
    EXPECT_NE(pdf_text(pages).find("Paragraph 45 "), std::string::npos);
  }
}

// A heading near the foot of a page goes to the next page with the paragraph after it, in a theme
// of the user's own that has no print rules: the page style keeps it there.
TEST_F(ExportTest, AHeadingIsNeverLeftAloneAtTheFootOfAPage) {
  const std::string theme = Preferences::html_themes_path() + "/Plain.css";
  fs::create_directories(Preferences::html_themes_path());
  t::write_file(theme, "body { font-size: 15px; line-height: 1.6; color: #222; }\n");
  ASSERT_TRUE(Preferences::set_html_theme(std::string("Plain")));
  auto text_with_heading_after = [](int paragraphs) {
    std::string text;
    for (int i = 1; i <= paragraphs; ++i)
      text += "Filler " + std::to_string(i) + " of the note, a line of words on the page.\n\n";
    return text + "## Section heading\n\nSectionbody starts here and goes on.\n\n" +
           "More words after the heading.\n";
  };
  // Where the first page ends: its last filler.
  export_with("pdf", note(root, "Measure", text_with_heading_after(80)),
              PanelAnswer::choose(out + "/Measure.pdf"));
  const auto measure = read_pdf(out + "/Measure.pdf");
  ASSERT_GE(measure.size(), 2u);
  int last_on_first = 0;
  for (size_t i = 0; i + 1 < measure[0].words.size(); ++i)
    if (measure[0].words[i].text == "Filler")
      last_on_first = std::stoi(measure[0].words[i + 1].text);
  ASSERT_GT(last_on_first, 5);

  // The heading after each of the last fillers of the first page: wherever it lands, the
  // paragraph after it is on the same page; at least once it had to go to the second page.
  int moved = 0;
  for (int n = last_on_first - 4; n <= last_on_first; ++n) {
    SCOPED_TRACE(n);
    const std::string path = out + "/Heading-" + std::to_string(n) + ".pdf";
    export_with("pdf", note(root, "Heading " + std::to_string(n), text_with_heading_after(n)),
                PanelAnswer::choose(path));
    const auto pages = read_pdf(path);
    auto page_of = [&](const std::string& word) {
      for (size_t p = 0; p < pages.size(); ++p)
        for (const auto& w : pages[p].words)
          if (w.text == word) return static_cast<int>(p);
      return -1;
    };
    const int heading = page_of("Section"), body = page_of("Sectionbody");
    ASSERT_GE(heading, 0);
    EXPECT_EQ(heading, body) << "the heading is on page " << heading + 1 << ", its paragraph on "
                             << body + 1;
    if (heading == 1 && page_of("Filler") == 0) {
      // Moved: the filler before it stays on the first page.
      for (const auto& w : pages[0].words)
        EXPECT_NE(w.text, "Section");
      ++moved;
    }
  }
  EXPECT_GT(moved, 0) << "no heading fell at the foot of the first page";
  EXPECT_TRUE(t::AlertRecorder::alerts().empty()) << alert_messages().front();
}

}  // namespace
