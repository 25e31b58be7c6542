/*
 * Offers items to two services, e-mail and copy, and runs the chosen one. The picker shows the
 * services in a menu, matches the chosen entry to its service, gives that service a delegate and
 * calls perform_with_items, which consults the delegate and then starts the mail program or fills
 * the clipboard. Delegates are bare pointers and must outlive the share; for e-mail that lasts
 * until the watched program has ended. A mail failure can therefore be reported during the call or
 * after it has returned.
 */
#include "platform/appkit/SharingServicePicker.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/appkit/Menu.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Workspace.h"

namespace platform::appkit {

namespace {

pf::Logger& log() {
  static pf::Logger logger("appkit", "Sharing");
  return logger;
}

// One colour component of an attribute colour, 0 to 255.
int channel(double value) {
  // Clamped first, so 1.2 gives 255 and not 306; 0.5 gives 127.5, rounded to 128.
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}  // namespace

// ---- SharingItem
// ----------------------------------------------------------------------------------

std::string SharingItem::file_url() const {
  return kind == Kind::File ? pf::Url::file_url(path).absolute_string() : std::string();
}

// Run ranges are used as positions in the QString, so they count UTF-16 units, not the bytes of
// the std::string.
std::string SharingItem::html() const {
  const QString chars = QString::fromStdString(text.string());
  // The text is cut wherever an attribute begins or ends; each stretch takes the attributes there.
  std::set<int64_t> cuts{0, static_cast<int64_t>(chars.size())};
  // The set sorts the cuts and drops repeats: ten characters with runs 2 to 5 and 5 to 8 give 0,
  // 2, 5, 8, 10, hence four stretches. Clamping turns a run from 8 to 14 into 8 to 10.
  for (const auto& run : text.runs()) {
    cuts.insert(std::clamp<int64_t>(run.range.location, 0, chars.size()));
    cuts.insert(std::clamp<int64_t>(run.range.end(), 0, chars.size()));
  }
  // White space is kept as written; plain HTML would fold line breaks and repeated spaces into one
  // space.
  QString out = QStringLiteral("<meta charset=\"utf-8\"><div style=\"white-space: pre-wrap\">");
  // An empty text has the single cut 0, so the loop does not run and the result is an empty div.
  for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
    const int64_t from = *it;
    const int64_t to = *std::next(it);
    if (to <= from) continue;
    QString segment =
        chars.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(to - from)).toHtmlEscaped();
    // No run begins or ends inside a stretch, so the attributes at its first character hold for
    // all of it.
    const pf::Dictionary attributes = text.attributes_at(from);
    // The text is escaped before any tag is wrapped around it, or the tags would be escaped too.
    // It is also the last argument put in: placed earlier, a "%1" in the text would be taken for a
    // placeholder by the next arg().
    if (const auto c = pf::color_components(attributes.get(pf::kForegroundColorAttribute)))
      segment = QStringLiteral("<span style=\"color: rgb(%1, %2, %3)\">%4</span>")
                    .arg(channel(c->red))
                    .arg(channel(c->green))
                    .arg(channel(c->blue))
                    .arg(segment);
    // Both values go in with one arg() call, so a "%2" inside the link is left alone. The link
    // encloses the colour span.
    if (const auto link = attributes.get(pf::kLinkAttribute).text())
      segment = QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(QString::fromStdString(*link).toHtmlEscaped(), segment);
    out += segment;
  }
  out += QStringLiteral("</div>");
  return out.toStdString();
}

// ---- SharingService
// -------------------------------------------------------------------------------

std::string SharingService::title() const {
  return kind_ == Kind::Email ? "E-mail" : "Copy";
}

std::vector<std::shared_ptr<SharingService>> SharingService::sharing_services_for_items(
    const std::vector<SharingItem>& items) {
  if (items.empty()) return {};
  return {std::make_shared<SharingService>(Kind::Email),
          std::make_shared<SharingService>(Kind::Copy)};
}

std::string& SharingService::email_program() {
  // Handed out by reference: assigning to it changes the program for every later share in the
  // process.
  static std::string program = "xdg-email";
  return program;
}

// Files become attachments in order, and texts are joined into one body with a blank line between
// them. A file /tmp/a.pdf with the texts "Hi" and "Bye" gives --attach, /tmp/a.pdf, --body and one
// argument holding both texts.
std::vector<std::string> SharingService::email_arguments(const std::vector<SharingItem>& items) {
  std::vector<std::string> args;
  std::string body;
  for (const auto& item : items) {
    if (item.kind == SharingItem::Kind::File) {
      args.push_back("--attach");
      args.push_back(item.path);
    } else {
      if (!body.empty()) body += "\n\n";
      body += item.text.string();
    }
  }
  if (!body.empty()) {
    args.push_back("--body");
    args.push_back(body);
  }
  return args;
}

bool SharingService::perform_with_items(const std::vector<SharingItem>& items) {
  // The window is stored before the delegate is asked for permission, so source_window() already
  // answers during that call. The delegate hears of an empty list too, since emptiness is checked
  // after it.
  source_window_ = delegate_ ? delegate_->sharing_service_source_window(*this, items) : nullptr;
  if (delegate_ && !delegate_->sharing_service_will_share_items(*this, items)) return false;
  if (items.empty()) return false;
  if (kind_ == Kind::Email) return send_email(items);
  copy(items);
  return true;
}

namespace {

// What was to be sent, for a failure's reason: where the user finds it to send it by hand.
std::string what_was_to_be_sent(const std::vector<SharingItem>& items) {
  // Only the first file is named, even when several were to be sent.
  for (const auto& item : items)
    if (item.kind == SharingItem::Kind::File) return " The file to be sent is here:\n" + item.path;
  return " The text to be sent is still where it was (Copy puts it on the clipboard).";
}

}  // namespace

bool SharingService::send_email(const std::vector<SharingItem>& items) {
  const std::string program = email_program();
  const std::string what = what_was_to_be_sent(items);
  // Looked up beforehand so that a missing program is reported during the call and answered with
  // false; the callback below covers a program that ran and failed.
  if (QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty()) {
    const std::string reason =
        "The mail program (" + program + ") could not be started, so nothing was sent." + what;
    log().error(reason);
    if (delegate_) delegate_->sharing_service_did_fail(*this, reason);
    return false;
  }
  // An argument list, no shell: what the items hold is never read as a command. A program that
  // ends with a failure took nothing (xdg-email where no mail program is set up): the delegate is
  // told then, for the delegate outlives the share (the service may not).
  SharingServiceDelegate* delegate = delegate_;
  // Copied out so that the callback captures no `this`: the service may be gone by the time the
  // program ends.
  const Kind kind = kind_;
  pf::Workspace::start_watched(
      program, email_arguments(items), [delegate, kind, program, what](bool answered) {
        if (answered) return;
        const std::string reason = "No mail program took the message, so nothing was sent." + what;
        log().error(reason);
        if (!delegate) return;
        // The delegate expects a service, so it gets a temporary one of the same kind. It ends
        // with the callback, so the delegate must not keep its address.
        SharingService service(kind);
        service.set_delegate(delegate);
        delegate->sharing_service_did_fail(service, reason);
      });
  // True means that the program was found and its start requested, not that a message was sent.
  return true;
}

// Puts one object with up to three formats on the clipboard, and the receiving program picks the
// one it understands. Files give URLs and lines of plain text; texts give HTML and plain text.
void SharingService::copy(const std::vector<SharingItem>& items) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  QString plain;
  QString html;
  for (const auto& item : items) {
    if (item.kind == SharingItem::Kind::File) {
      urls << QUrl::fromLocalFile(QString::fromStdString(item.path));
      if (!plain.isEmpty()) plain += QLatin1Char('\n');
      plain += QString::fromStdString(item.file_url());
    } else {
      if (!plain.isEmpty()) plain += QLatin1Char('\n');
      plain += QString::fromStdString(item.text.string());
      html += QString::fromStdString(item.html());
    }
  }
  if (!urls.isEmpty()) data->setUrls(urls);
  // Left out when there are only files, so that a receiver preferring HTML does not find an empty
  // one.
  if (!html.isEmpty()) data->setHtml(html);
  data->setText(plain);
  // The clipboard takes ownership of the data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
}

// ---- SharingServicePicker
// -------------------------------------------------------------------------

const std::vector<std::shared_ptr<SharingService>>& SharingServicePicker::services() {
  // A flag of its own, because an empty list is a valid result and could not be told from one not
  // yet made. Later calls return the same service objects.
  if (!services_made_) {
    services_ = SharingService::sharing_services_for_items(items_);
    services_made_ = true;
  }
  return services_;
}

std::shared_ptr<SharingService> SharingServicePicker::show_relative_to_rect(const Rect& rect,
                                                                            View* view,
                                                                            RectEdge edge) {
  if (services().empty()) return nullptr;
  auto menu = Menu::make("Share");
  // The services act themselves: no action travels the responder chain.
  menu->set_autoenables_items(false);
  // Pairs each entry with its service, so the choice is matched by identity and not by title.
  std::vector<std::pair<std::shared_ptr<MenuItem>, std::shared_ptr<SharingService>>> offered;
  for (const auto& service : services()) {
    auto item = menu->add_item_with_title(service->title());
    offered.emplace_back(item, service);
  }
  // An empty rectangle is the view's widget as shown (a layout may place it without a frame).
  Rect r = rect;
  // Both sides must be empty for this: a rectangle 0 wide and 20 high is used as given.
  if (view && view->widget() && r.size.width <= 0 && r.size.height <= 0)
    r = Rect(0, 0, view->widget()->width(), view->widget()->height());
  // Under the rectangle by default (views are flipped: its lower edge is its largest y).
  Point at{r.origin.x, r.origin.y + r.size.height};
  // For a rectangle at (10, 20) of 100 x 30, the default is (10, 50), MaxY and MinX give (10, 20),
  // and MaxX gives (110, 20).
  if (edge == RectEdge::MaxY) at = Point{r.origin.x, r.origin.y};
  if (edge == RectEdge::MaxX) at = Point{r.origin.x + r.size.width, r.origin.y};
  if (edge == RectEdge::MinX) at = Point{r.origin.x, r.origin.y};
  // Without a view the menu opens at the pointer.
  if (!view) {
    // This position is in global screen coordinates, unlike the points above, which are in the
    // view's.
    const QPoint pointer = QCursor::pos();
    at = Point{static_cast<double>(pointer.x()), static_cast<double>(pointer.y())};
  }
  auto chosen = menu->pop_up(at, view);
  if (!chosen) return nullptr;
  for (const auto& [item, service] : offered) {
    if (item != chosen) continue;
    // The answer of choose is not passed on: the returned service says what was chosen, while a
    // mail failure reaches the delegate.
    choose(*service);
    return service;
  }
  return nullptr;
}

bool SharingServicePicker::choose(SharingService& service) {
  // Must come before the share, which consults the delegate at once. It replaces any delegate the
  // service had, with null when the picker has none.
  service.set_delegate(
      delegate_ ? delegate_->sharing_service_picker_delegate_for_service(*this, service) : nullptr);
  return service.perform_with_items(items_);
}

}  // namespace platform::appkit
