/*
 * Turns an item into a child view on screen. Showing goes from show_item through show, which finds
 * or makes the child, updates the toolbar and hands over to transition_to. The parent's child list
 * holds the kept children, current_ the one on screen, and shown_order_ the order of showing that
 * decides which child goes when there are too many. Notifications refresh only the current child,
 * and the toolbar's questions are answered from it as well.
 */
#include "macos/app/controllers/PreviewController.h"

#include <algorithm>

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/EmptyContentController.h"
#include "macos/app/controllers/NoteCollectionController.h"
#include "macos/app/controllers/NoteController.h"
#include "macos/app/helpers/ViewControllerHelper.h"
#include "macos/app/views/layouts/PreviewLayout.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using Concerns::NodePtr;

PreviewController::PreviewController() = default;

PreviewController::~PreviewController() {
  // The tokens are set in view_did_load, so they are still empty if the view never loaded.
  for (const auto& token : {theme_observer_, refresh_observer_, refresh_current_observer_})
    if (token) App::notification_center().unobserve(token);
}

void PreviewController::load_view() {
  layout_ = std::make_shared<PreviewLayout>();
  auto view = layout_->view().object_as<ak::View>();
  set_view(view);
  // With no second view in the constraint, the constant alone counts: the pane stays at least 250
  // points wide.
  view->add_constraint(ak::LayoutConstraint::make(view, ak::LayoutAttribute::Width,
                                                  ak::LayoutRelation::GreaterThanOrEqual, nullptr,
                                                  ak::LayoutAttribute::NotAnAttribute, 0, 250));
}

void PreviewController::view_did_load() {
  // shared_from_this needs an owning shared_ptr, which does not exist yet in the constructor, so
  // observing starts here. The handlers capture a weak pointer so that a registration does not
  // keep the pane alive.
  std::weak_ptr<const void> owner = shared_from_this();
  std::weak_ptr<PreviewController> weak =
      std::static_pointer_cast<PreviewController>(shared_from_this());
  auto& center = App::notification_center();
  theme_observer_ = center.observe("PrefHTMLThemeChanged", {}, owner, [weak](const auto&) {
    if (auto c = weak.lock()) c->refresh_current();
  });
  refresh_observer_ = center.observe("RefreshHtmlViews", {}, owner, [weak](const auto&) {
    if (auto c = weak.lock()) c->refresh_current();
  });
  refresh_current_observer_ =
      center.observe("RefreshCurrentHTMLViewBustCache", {}, owner, [weak](const auto&) {
        auto c = weak.lock();
        if (!c || !c->current_) return;
        // The rendered page is deleted before the refresh, which could otherwise find the old one.
        // The blank view has no item and is just refreshed.
        if (const auto& item = c->current_->item()) item->delete_rendered_cache_contents();
        c->current_->refresh();
      });
}

// Children that are not on screen are left alone here; they refresh themselves when they are about
// to appear.
void PreviewController::refresh_current() {
  if (current_) current_->refresh();
}

// ---- Showing ------------------------------------------------------------------------------------

void PreviewController::show_item(const NodePtr& item, const RefreshOptions& options) {
  if (!item) {
    show_empty_content(options);
  } else if (auto folder = std::dynamic_pointer_cast<NoteCollection>(item)) {
    show_collection(folder, options);
  } else {
    show_note(std::dynamic_pointer_cast<Note>(item), options);
  }
}

void PreviewController::show_empty_content(const RefreshOptions& options) {
  show(nullptr, options, pf::Value(""), "disable", pf::Value());
}

void PreviewController::show_note(const std::shared_ptr<Note>& note,
                                  const RefreshOptions& options) {
  show(note, options, pf::Value(note), "show_document", pf::Value(note));
}

void PreviewController::show_collection(const std::shared_ptr<NoteCollection>& folder,
                                        const RefreshOptions& options) {
  show(folder, options, pf::Value(folder), "disable", pf::Value());
}

// The wait flag must be set before transition_to, because the child reads it when its view
// appears. Without an application delegate the toolbar is skipped and the child is still shown.
// Sharing is enabled for every item and disabled for the blank view.
void PreviewController::show(const NodePtr& item, const RefreshOptions& options,
                             const pf::Value& title, const std::string& edit_state,
                             const pf::Value& note) {
  auto child = get_item_view_controller(item);
  child->set_refresh_wait(options.wants_wait());
  if (auto* delegate = App::delegate()) {
    delegate->update_toolbar_title(title);
    delegate->update_toolbar_edit_btn(edit_state, note);
    delegate->update_toolbar_share_btn(item != nullptr);
  }
  transition_to(child);
}

std::shared_ptr<PreviewChild> PreviewController::get_item_view_controller(const NodePtr& item) {
  for (const auto& c : child_view_controllers()) {
    auto child = std::dynamic_pointer_cast<PreviewChild>(c);
    // Items are compared by pointer, so a different node object gets a child of its own. A null
    // item matches the blank view already kept, which is therefore reused.
    if (child && child->item() == item) return child;
  }
  std::shared_ptr<PreviewChild> child;
  if (!item)
    child = std::make_shared<EmptyContentController>();
  else if (std::dynamic_pointer_cast<Note>(item))
    child = std::make_shared<NoteController>();
  else
    child = std::make_shared<NoteCollectionController>();
  // The item has to be in place before view() is called below, as that call loads the view.
  child->set_item(item);
  add_child_view_controller(child);
  child->view()->set_frame(view()->bounds());
  // Runs after the new child was added: with 20 kept, the next one makes 21 and one is dropped.
  drop_least_recent_child();
  return child;
}

void PreviewController::drop_least_recent_child() {
  if (child_view_controllers().size() <= kMaxChildren) return;
  std::erase_if(shown_order_, [](const auto& w) { return w.expired(); });
  const auto& children = child_view_controllers();
  auto droppable = [&](const std::shared_ptr<PreviewChild>& child) {
    return child && child != current_ && child->item() &&
           std::find(children.begin(), children.end(), child) != children.end();
  };
  std::shared_ptr<PreviewChild> victim;
  // Shown longest ago first; a child never shown (made and then not shown) before any shown one.
  for (const auto& c : children) {
    auto child = std::dynamic_pointer_cast<PreviewChild>(c);
    const bool shown = std::any_of(shown_order_.begin(), shown_order_.end(),
                                   [&](const auto& w) { return w.lock() == child; });
    // The last child is the one get_item_view_controller has just added. It has not been shown
    // yet, so without this test it could be dropped before it reaches the screen.
    if (!shown && droppable(child) && child != children.back()) {
      victim = child;
      break;
    }
  }
  if (!victim) {
    // The front of the list was shown longest ago. With A, B, C shown in that order and C current,
    // A goes; if A is the blank view, B goes instead.
    for (const auto& w : shown_order_) {
      if (auto child = w.lock(); droppable(child)) {
        victim = child;
        break;
      }
    }
  }
  if (!victim) return;
  victim->clean_up();
  victim->remove_from_parent_view_controller();
  std::erase_if(shown_order_, [&](const auto& w) { return w.lock() == victim; });
}

// current_ must still name the outgoing child during the transition; it is null the first time.
// Afterwards the child moves to the end of the order and appears there once: showing A again turns
// A, B, C into B, C, A.
void PreviewController::transition_to(const std::shared_ptr<PreviewChild>& child) {
  const std::string effect = transition_effect(*child);
  ViewControllerHelper::transition_to_controller(*this, current_.get(), *child, effect);
  current_ = child;
  std::erase_if(shown_order_, [&](const auto& w) { return w.expired() || w.lock() == child; });
  shown_order_.push_back(child);
}

std::string PreviewController::transition_effect(const PreviewChild&) const {
  return "none";
}

// ---- Removing -------------------------------------------------------------------------------------

void PreviewController::remove_item(const NodePtr& node) {
  if (!node) return;
  // A copy, because removing a child changes the parent's list while the loop runs.
  const auto snapshot = child_view_controllers();
  for (const auto& c : snapshot) {
    auto child = std::dynamic_pointer_cast<PreviewChild>(c);
    if (!child || !child->item()) continue;
    const NodePtr& item = child->item();
    bool chosen = item->is_contained_within(*node);
    // An alias can lie outside the removed node while its target lies inside, so the target is
    // tested too, provided there is one and is_exist() holds for it.
    if (!chosen && item->is_alias()) {
      if (auto note = std::dynamic_pointer_cast<Note>(item)) {
        auto target = note->alias_of();
        chosen = target && target->is_exist() && target->is_contained_within(*node);
      }
    }
    if (!chosen) continue;
    // current_ is not reset here: if the removed child is the shown one, it stays alive and serves
    // as the outgoing side of the next transition.
    child->clean_up();
    child->remove_from_parent_view_controller();
    std::erase_if(shown_order_, [&](const auto& w) { return w.lock() == child; });
  }
}

// ---- What the shown child offers ------------------------------------------------------------------

bool PreviewController::is_currently_viewing_note() const {
  return std::dynamic_pointer_cast<NoteController>(current_) != nullptr;
}

pf::Array PreviewController::headers() {
  if (!is_currently_viewing_note()) return {};
  auto note_child = std::static_pointer_cast<NoteController>(current_);
  pf::Array list = note_child->headers();
  if (list.empty()) return {};
  const auto& item = note_child->item();
  assign_levels(list, item && item->is_spark_file());
  return list;
}

namespace {

// Reads the single character after the first, so "H3" gives 3. A record that is no dictionary, or
// whose tag is missing, too short or without a digit there, counts as 1.
int64_t tag_digit(const pf::Value& record) {
  const pf::Value& tag = record.is_dictionary() ? record.as_dictionary().get("tag") : pf::Value();
  if (!tag.is_string() || tag.as_string().size() < 2) return 1;
  const char digit = tag.as_string()[1];
  return (digit >= '0' && digit <= '9') ? digit - '0' : 1;
}

std::string tag_text(const pf::Value& record) {
  const pf::Value& tag = record.is_dictionary() ? record.as_dictionary().get("tag") : pf::Value();
  return tag.is_string() ? tag.as_string() : std::string();
}

}  // namespace

// Levels are relative to the smallest tag, so a page starting at H2 is not indented: H2, H3, H2
// become 0, 1, 0. In a spark file H6 is the top level and the others move down one: H6, H2, H3
// become 0, 1, 2.
void PreviewController::assign_levels(pf::Array& headers, bool spark_file) {
  if (headers.empty()) return;
  const auto smallest = std::min_element(headers.begin(), headers.end(), [](const auto& a,
                                                                             const auto& b) {
    // Comparing text is enough for tags of one letter and one digit. A record without a tag gives
    // empty text, sorts first and makes the base 1.
    return tag_text(a) < tag_text(b);
  });
  const int64_t base = tag_digit(*smallest);
  for (auto& record : headers) {
    // Such a record stays in the list without a "level".
    if (!record.is_dictionary()) continue;
    pf::Dictionary d = record.as_dictionary();
    int64_t level = tag_digit(record) - base;
    if (spark_file) level = tag_text(record) == "H6" ? 0 : level + 1;
    d.set("level", pf::Value(level));
    record = pf::Value(std::move(d));
  }
}

// Does nothing while a folder, the blank view or no child is shown.
void PreviewController::scroll_view_to_anchor(const std::string& anchor) {
  if (auto note_child = std::dynamic_pointer_cast<NoteController>(current_))
    note_child->scroll_to_anchor(anchor);
}

std::optional<pf::Url> PreviewController::content_to_share() {
  return current_ ? current_->content_to_share() : std::nullopt;
}
