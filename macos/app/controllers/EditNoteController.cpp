#include "macos/app/controllers/EditNoteController.h"

#include <set>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/helpers/MarkdownHighlighter.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using ak::TextRange;

namespace {

MarkdownHighlighter::Environment& highlighter_environment() {
  static MarkdownHighlighter::Environment environment;
  return environment;
}

// Runs a notification's or an alert's reaction: nothing it throws may reach the event loop.
template <class F>
void guarded(const char* what, F&& reaction) {
  try {
    reaction();
  } catch (const std::exception& e) {
    pf::Log::nslog(std::string("EditNoteController: ") + what + " failed: " + e.what());
  } catch (...) {
    pf::Log::nslog(std::string("EditNoteController: ") + what + " failed");
  }
}

pf::Value node_value(const std::shared_ptr<Note>& note) {
  return note ? pf::Value(std::static_pointer_cast<pf::Object>(note)) : pf::Value();
}

std::string display_name(const std::shared_ptr<Note>& note) {
  if (!note) return "The note";
  return "“" + note->filename() + "”";
}

std::string current_theme_name() {
  return Preferences::editor_theme().value_or("Normal");
}

// Why a note's file was not written, as far as the file system tells.
std::string why_not_written(const std::shared_ptr<Note>& note) {
  const auto path = note->real_path();
  if (!path) return "The note has no file.";
  if (note->content_state() == Note::ContentState::NotText)
    return "The file holds text that is not UTF-8, and is never written over.";
  if (pf::FileOperations::is_folder(*path)) return "A folder is in the file's place.";
  if (!pf::FileOperations::is_folder(Categories::parent_path(*path)))
    return "The file's folder is missing.";
  return "The file could not be written.";
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

EditNoteController::EditNoteController() = default;

EditNoteController::~EditNoteController() {
  stop_observing();
}

std::shared_ptr<EditNoteController> EditNoteController::make() {
  return std::make_shared<EditNoteController>();
}

pf::ClassInfo& EditNoteController::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("EditNoteController", &ak::ViewController::klass());
  return c;
}

void EditNoteController::set_highlighter_environment(MarkdownHighlighter::Environment environment) {
  highlighter_environment() = std::move(environment);
}

const std::shared_ptr<MarkdownHighlighter>& EditNoteController::mdhighlighter() {
  view();
  return mdhighlighter_;
}

const std::shared_ptr<MarkdownEditorTextView>& EditNoteController::edit_field() {
  view();
  return edit_field_;
}

void EditNoteController::load_view() {
  needs_redraw_ = true;
  layout_ = std::make_shared<EditNoteLayout>();
  auto root = layout_->view().object_as<ak::View>();
  set_view(root);
  edit_field_ = layout_->note_edit_field();
  mdhighlighter_ = MarkdownHighlighter::create(highlighter_environment());
  mdhighlighter_->init_with_text_view(edit_field_, 0.05);
  root->add_constraint(ak::LayoutConstraint::make(root, ak::LayoutAttribute::Width,
                                                  ak::LayoutRelation::GreaterThanOrEqual, nullptr,
                                                  ak::LayoutAttribute::NotAnAttribute, 1, 250));
}

// ---- Appearance --------------------------------------------------------------------------------

void EditNoteController::view_will_appear() {
  edit_field_->set_font(Preferences::editor_font());
  edit_field_->set_uses_find_bar(true);
  ak::TextView::CheckingSwitches switches;
  switches.smart_insert_delete = Preferences::is_smart_insert_delete();
  switches.quote_substitution = Preferences::is_quote_substitution();
  switches.dash_substitution = Preferences::is_dash_substitution();
  switches.data_detection = Preferences::is_data_detection();
  switches.text_replacement = Preferences::is_text_replacement();
  switches.continuous_spell_checking = Preferences::is_continuous_spell_checking();
  switches.grammar_checking = Preferences::is_grammar_checking();
  switches.spelling_correction = Preferences::is_spelling_correction();
  edit_field_->set_checking_switches(switches);
  // Every opening of the pane starts with an empty undo history.
  edit_field_->undo_manager()->remove_all_actions();
  saved_prev_ = false;
  if (auto* delegate = App::delegate()) {
    if (item_) delegate->update_toolbar_title(node_value(item_));
    delegate->update_toolbar_edit_btn("start_editing", node_value(item_));
  }
  observe_while_shown();
}

void EditNoteController::view_did_appear() {
  if (auto* w = window()) w->make_first_responder(edit_field_.get());
  restore_cursor();
  if (Preferences::is_editor_syntax_highlighting()) mdhighlighter_->request_parsing(false);
}

void EditNoteController::view_will_disappear() {
  stop_observing();
  edit_field_->undo_manager()->remove_all_actions();
  if (auto* delegate = App::delegate())
    delegate->update_toolbar_edit_btn("stop_editing", node_value(item_));
  save_editor_width();
}

void EditNoteController::observe_while_shown() {
  auto& center = App::notification_center();
  std::weak_ptr<EditNoteController> weak =
      std::static_pointer_cast<EditNoteController>(shared_from_this());
  auto on = [weak](const char* what, void (*reaction)(EditNoteController&)) {
    return [weak, what, reaction](const pf::Notification&) {
      if (auto self = weak.lock()) guarded(what, [&] { reaction(*self); });
    };
  };
  auto retheme = [](EditNoteController& c) {
    c.set_editor_theme(current_theme_name());
    if (Preferences::is_editor_syntax_highlighting()) c.mdhighlighter_->request_parsing(false);
  };
  font_observer_ = center.observe("PrefEditorFontChanged", {}, weak, on("the font change", retheme));
  theme_observer_ =
      center.observe("PrefEditorThemeChanged", {}, weak, on("the theme change", retheme));
  highlighting_observer_ = center.observe(
      "PrefSyntaxHighlightingChanged", {}, weak,
      on("the highlighting switch", [](EditNoteController& c) {
        c.set_editor_theme(current_theme_name());
        if (Preferences::is_editor_syntax_highlighting())
          c.mdhighlighter_->activate(false);
        else
          c.mdhighlighter_->deactivate();
      }));
  editor_observer_ = center.observe("PrefEditorUpdate", {}, weak,
                                    on("the editor update", [](EditNoteController& c) {
                                      c.edit_field_->display();
                                    }));
  undo_observer_ = center.observe(
      ak::UndoManager::kDidUndoChangeNotification,
      pf::Value(std::static_pointer_cast<pf::Object>(edit_field_->undo_manager())), weak,
      on("the undo", [](EditNoteController& c) {
        if (!c.edit_field_->undo_manager()->can_undo() && !c.saved_prev_) c.document_edited(false);
      }));
  change_observer_ = center.observe(
      ak::TextView::kDidChangeNotification,
      pf::Value(std::static_pointer_cast<pf::Object>(edit_field_)), weak,
      on("the text change", [](EditNoteController& c) { c.document_edited(true); }));
  if (item_) {
    content_on_disk_observer_ =
        center.observe("ContentChangedOnDisk", node_value(item_), weak,
                       on("the change on disk", [](EditNoteController& c) {
                         c.file_changed_while_editing();
                       }));
  }
}

void EditNoteController::stop_observing() {
  auto& center = App::notification_center();
  for (auto* token : {&font_observer_, &theme_observer_, &highlighting_observer_,
                      &editor_observer_, &undo_observer_, &change_observer_,
                      &content_on_disk_observer_})
    if (*token) center.unobserve(*token);
}

// ---- Loading -----------------------------------------------------------------------------------

void EditNoteController::prepare_view(const std::shared_ptr<Note>& note) {
  view();
  item_ = note;
  const bool highlighting = Preferences::is_editor_syntax_highlighting();
  if (highlighting) mdhighlighter_->deactivate();
  set_editor_theme(current_theme_name());
  line_ends_ = LineEnds(note ? note->content(true) : std::string());
  read_only_reason_.reset();
  if (note && !note->is_content_editable()) {
    read_only_reason_ =
        note->content_state() == Note::ContentState::NotText
            ? display_name(note) + " is not UTF-8 text: it is shown read-only and never saved."
            : display_name(note) + " could not be read: it is shown read-only and never saved.";
  }
  set_content(line_ends_.editor_text());
  edit_field_->set_editable(!read_only_reason_);
  layout_->show_notice(read_only_reason_);
  if (highlighting) mdhighlighter_->activate();
}

void EditNoteController::set_content(const std::optional<std::string>& text) {
  edit_field()->set_string(text.value_or(""));
}

std::string EditNoteController::content() const {
  return edit_field_ ? edit_field_->string() : std::string();
}

void EditNoteController::restore_cursor() {
  if (!item_) return;
  view();
  const std::u16string_view text = edit_field_->string16();
  int64_t position;
  if (auto line = item_->cursor_line_number()) {
    position = Categories::position_from_line_number(text, *line);
    item_->set_cursor_line_number(std::nullopt);
  } else {
    position = item_->last_cursor_location();
  }
  // The file may have been shortened by another program since the position was stored.
  position = Categories::make_safe_range(text, position, 0).location;
  edit_field_->set_selected_range(TextRange{position, 0});
  edit_field_->scroll_cursor_to_top(TextRange{position, 0});
  if (auto* w = window()) w->make_first_responder(edit_field_.get());
}

// ---- Dirty state and saving --------------------------------------------------------------------

void EditNoteController::document_edited(bool edited) {
  document_edited_ = edited;
  if (auto* w = window()) w->set_document_edited(edited);
  if (auto* delegate = App::delegate())
    delegate->update_toolbar_edit_btn(edited ? "document_dirty" : "document_clean",
                                      node_value(item_));
  if (edited && Preferences::is_feature_live_preview())
    App::notification_center().post("RefreshLivePreview", node_value(item_),
                                     pf::Value(shared_from_this()));
}

bool EditNoteController::save_content() {
  if (!item_) return true;
  view();
  const std::u16string_view text = edit_field_->string16();
  const int64_t position = edit_field_->selected_range().location;
  // The index holds the caret; a failure there must not keep the text from its file.
  std::optional<std::string> index_error;
  try {
    item_->set_cursor_location(position);
  } catch (const std::exception& e) {
    index_error = e.what();
  }
  item_->set_cursor_line_number(Categories::line_number_from_position(text, position));

  bool saved = true;
  if (document_edited_) {
    const std::string file_text = line_ends_.file_text(edit_field_->string());
    if (item_->set_content(file_text)) {
      line_ends_ = LineEnds(file_text);
    } else {
      saved = false;
      report_save_failure(display_name(item_) + " could not be saved",
                          item_->real_path().value_or(item_->filename()) + ": " +
                              why_not_written(item_) +
                              " Your changes are still in the editor.");
    }
  } else {
    // Nothing to write: the file keeps its bytes and its time. The page is still rebuilt, at the
    // caret's line.
    item_->notify_self_and_aliases_of_changes("ContentChanged");
  }
  if (!index_error) {
    try {
      if (!Database::save_now()) index_error = "The index store did not save.";
    } catch (const std::exception& e) {
      index_error = e.what();
    }
  }
  if (index_error)
    report_save_failure("The library could not be saved",
                        *index_error + " The caret's place in the note is not kept.");
  if (saved) {
    saved_prev_ = true;
    document_edited(false);
  }
  return saved;
}

void EditNoteController::report_save_failure(const std::string& title, const std::string& reason) {
  pf::Log::nslog("EditNoteController: " + title + ": " + reason);
  pf::AlertRequest request;
  request.message = title;
  request.informative = reason;
  request.style = pf::AlertStyle::Warning;
  request.buttons = {"OK"};
  pf::Alerts::run(request);
}

void EditNoteController::add_spark_entry() {
  edit_field()->insert_spark_entry();
}

pf::AttributedString EditNoteController::content_to_share() {
  view();
  const TextRange range = edit_field_->is_anything_selected()
                              ? edit_field_->selected_range()
                              : TextRange{0, edit_field_->length()};
  pf::AttributedString shared(edit_field_->substring(range));
  for (const auto& run : edit_field_->text_storage().runs_in(range)) {
    const TextRange at{run.range.location - range.location, run.range.length};
    const ak::TextAttributes& a = *run.attributes;
    auto color = [](const pf::Color& c) {
      const auto rgba = c.rgba_for_drawing();
      return pf::color_value(rgba.red, rgba.green, rgba.blue, rgba.alpha);
    };
    const auto foreground = a.foreground ? a.foreground : edit_field_->text_color();
    if (foreground) shared.add_attribute(pf::kForegroundColorAttribute, color(*foreground), at);
    if (a.background) shared.add_attribute("background", color(*a.background), at);
    if (a.underline) shared.add_attribute(pf::kUnderlineStyleAttribute, pf::Value(*a.underline), at);
    if (a.link) shared.add_attribute(pf::kLinkAttribute, pf::Value(*a.link), at);
    const pf::Font& font = a.font ? *a.font : edit_field_->font();
    shared.add_attribute(
        "font",
        pf::Value(pf::Dictionary{{"name", pf::Value(font.font_name())},
                                 {"size", pf::Value(font.point_size())},
                                 {"bold", (a.font_traits & ak::kBoldFontMask) != 0},
                                 {"italic", (a.font_traits & ak::kItalicFontMask) != 0}}),
        at);
  }
  return shared;
}

// ---- Settings ----------------------------------------------------------------------------------

void EditNoteController::set_editor_theme(const std::string& /*name*/) {
  view();
  edit_field_->set_font(Preferences::editor_font());
  edit_field_->set_insertion_point_color(std::nullopt);
  mdhighlighter_->clear_highlighting();
  const std::string path = Preferences::editor_theme_current_path();
  // A theme that cannot be used is reported once; the editor keeps the look it has.
  static std::set<std::string> reported;
  try {
    mdhighlighter_->apply_styles_from_stylesheet(path);
  } catch (const std::exception& e) {
    const std::string report = path + "\n" + e.what();
    if (reported.insert(report).second) {
      pf::Log::nslog(std::string("EditNoteController: ") + e.what());
      pf::AlertRequest request;
      request.message = "The editor theme could not be loaded";
      request.informative = std::string(e.what()) + " The editor keeps its present look.";
      request.style = pf::AlertStyle::Warning;
      request.buttons = {"OK"};
      pf::Alerts::run(request);
    }
    return;
  }
  const auto& problems = mdhighlighter_->theme().problems();
  if (!problems.empty()) {
    std::string report = path + ": left out colours that name no colour:";
    for (const auto& p : problems)
      report += "\n  " + p;
    if (reported.insert(report).second) pf::Log::nslog("EditNoteController: " + report);
  }
}

void EditNoteController::save_editor_width() {
  if (!Preferences::is_live_preview()) return;
  if (auto root = view_if_loaded()) Preferences::set_editor_saved_width(pf::Value(root->frame().size.width));
}

void EditNoteController::refresh(const pf::Dictionary&) {
  needs_redraw_ = false;
}

void EditNoteController::refresh_if_needed(const pf::Dictionary& options) {
  if (refresh_needed()) refresh(options);
}

// ---- Changes on disk ---------------------------------------------------------------------------

void EditNoteController::file_changed_while_editing() {
  // One sheet at a time: a change while it is up is dropped.
  if (handling_content_on_disk_change_) return;
  handling_content_on_disk_change_ = true;
  pf::AlertRequest request;
  request.message = "The file was changed on disk";
  request.informative =
      "Would you like to reload the file from disk?  If you have any unsaved changes, they will "
      "be lost.";
  request.buttons = {"Don't Reload", "Reload"};
  request.window = window();
  std::weak_ptr<EditNoteController> weak =
      std::static_pointer_cast<EditNoteController>(shared_from_this());
  request.completion = [weak](int answer) {
    auto self = weak.lock();
    if (!self) return;
    if (answer == 1) guarded("the reload", [&] { self->reload_from_disk(); });
    self->handling_content_on_disk_change_ = false;
  };
  pf::Alerts::run(request);
}

void EditNoteController::reload_from_disk() {
  document_edited(false);
  prepare_view(item_);
  // What could be undone belongs to the text before the reload.
  edit_field_->undo_manager()->remove_all_actions();
}
