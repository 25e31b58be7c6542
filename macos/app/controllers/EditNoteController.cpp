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

// The state of the note's file as the text just read from it found it. The time is taken after
// the read: a change made after the read makes the file differ from this state, never agree.
pf::FileState state_of_read(const std::shared_ptr<Note>& note, std::string_view text) {
  const auto path = note ? note->real_path() : std::nullopt;
  if (!path) return {};
  if (note->content_state() != Note::ContentState::Text) return pf::FileState::of_file(*path);
  return pf::FileState::of_bytes(text, pf::FileOperations::modification_time_ns(*path).value_or(0));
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
  // Shown again with its window (closed while Preferences stayed open) and its text still not
  // saved: the toolbar's Save and the title's "Edited" say so again.
  if (document_edited_) document_edited(true);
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
  font_observer_ =
      center.observe("PrefEditorFontChanged", {}, weak, on("the font change", retheme));
  theme_observer_ =
      center.observe("PrefEditorThemeChanged", {}, weak, on("the theme change", retheme));
  highlighting_observer_ = center.observe("PrefSyntaxHighlightingChanged", {}, weak,
                                          on("the highlighting switch", [](EditNoteController& c) {
                                            c.set_editor_theme(current_theme_name());
                                            if (Preferences::is_editor_syntax_highlighting())
                                              c.mdhighlighter_->activate(false);
                                            else
                                              c.mdhighlighter_->deactivate();
                                          }));
  editor_observer_ = center.observe(
      "PrefEditorUpdate", {}, weak,
      on("the editor update", [](EditNoteController& c) { c.edit_field_->display(); }));
  // Undo and redo leave the pane clean exactly when they land on the text last saved.
  const pf::Value undo_manager(std::static_pointer_cast<pf::Object>(edit_field_->undo_manager()));
  auto follow_save_point = [](EditNoteController& c) {
    c.document_edited(!c.edit_field_->undo_manager()->is_at_save_point());
  };
  undo_observer_ = center.observe(ak::UndoManager::kDidUndoChangeNotification, undo_manager, weak,
                                  on("the undo", follow_save_point));
  redo_observer_ = center.observe(ak::UndoManager::kDidRedoChangeNotification, undo_manager, weak,
                                  on("the redo", follow_save_point));
  change_observer_ =
      center.observe(ak::TextView::kDidChangeNotification,
                     pf::Value(std::static_pointer_cast<pf::Object>(edit_field_)), weak,
                     on("the text change", [](EditNoteController& c) { c.document_edited(true); }));
  if (item_) {
    content_on_disk_observer_ = center.observe(
        "ContentChangedOnDisk", node_value(item_), weak,
        on("the change on disk", [](EditNoteController& c) { c.file_changed_while_editing(); }));
  }
}

void EditNoteController::stop_observing() {
  auto& center = App::notification_center();
  for (auto* token :
       {&font_observer_, &theme_observer_, &highlighting_observer_, &editor_observer_,
        &undo_observer_, &redo_observer_, &change_observer_, &content_on_disk_observer_})
    if (*token) center.unobserve(*token);
}

// ---- Loading -----------------------------------------------------------------------------------

void EditNoteController::prepare_view(const std::shared_ptr<Note>& note) {
  view();
  item_ = note;
  const bool highlighting = Preferences::is_editor_syntax_highlighting();
  if (highlighting) mdhighlighter_->deactivate();
  set_editor_theme(current_theme_name());
  const std::string text = note ? note->content(true) : std::string();
  line_ends_ = LineEnds(text);
  set_disk_state(state_of_read(note, text));
  read_only_reason_.reset();
  if (note && !note->is_content_editable()) {
    read_only_reason_ =
        note->content_state() == Note::ContentState::NotText
            ? display_name(note) +
                  " is not UTF-8 text: it is shown read-only, with \xEF\xBF\xBD where its bytes "
                  "are not UTF-8, and never saved."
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
  // Typing after a save is a step of its own.
  edit_field_->undo_manager()->end_typing();
  // Every save writes the file, an unchanged text too, through the same guard: a file another
  // program changed since it was loaded is asked about first. A note shown read-only (not UTF-8,
  // or unreadable) is never written.
  const bool writes = !read_only_reason_;
  if (writes && !may_write_over_disk()) return false;
  const std::u16string_view text = edit_field_->string16();
  const int64_t position = edit_field_->selected_range().location;
  // The index holds the caret; a failure there must not keep the text from its file.
  std::optional<std::string> index_error;
  try {
    item_->set_cursor_location(position);
    // Saved as changed, a caret where it was too: the note's `updated_at` is the time of its
    // last save.
    item_->touch();
  } catch (const std::exception& e) {
    index_error = e.what();
  }
  item_->set_cursor_line_number(Categories::line_number_from_position(text, position));

  bool saved = true;
  if (writes) {
    const std::string file_text = line_ends_.file_text(edit_field_->string());
    // The write is refused when the file changed after the look above; then the user is asked
    // again (a few times at most: a file that keeps changing is left alone).
    pf::WriteResult written;
    bool declined = false;
    for (int tries = 0; tries < 3; ++tries) {
      written = item_->set_content_if_unchanged(file_text, disk_state_);
      if (!written.changed) break;
      if (!may_write_over_disk()) {
        declined = true;
        break;
      }
    }
    if (written) {
      line_ends_ = LineEnds(file_text);
      if (written.state) set_disk_state(*written.state);
    } else if (declined) {
      // The user kept the file's version or cancelled: nothing was written.
      return false;
    } else if (written.changed) {
      saved = false;
      report_save_failure(display_name(item_) + " could not be saved",
                          item_->real_path().value_or(item_->filename()) +
                              ": Another program keeps changing the file. Your changes are "
                              "still in the editor.");
    } else {
      saved = false;
      report_save_failure(display_name(item_) + " could not be saved",
                          item_->real_path().value_or(item_->filename()) + ": " +
                              why_not_written(item_) + " Your changes are still in the editor.");
    }
  } else {
    // Nothing is written over a read-only note: the file keeps its bytes and its time. The page
    // is still rebuilt, at the caret's line.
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
    edit_field_->undo_manager()->mark_save_point();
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
  const TextRange range = edit_field_->is_anything_selected() ? edit_field_->selected_range()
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
    if (a.underline)
      shared.add_attribute(pf::kUnderlineStyleAttribute, pf::Value(*a.underline), at);
    if (a.link) shared.add_attribute(pf::kLinkAttribute, pf::Value(*a.link), at);
    const pf::Font& font = a.font ? *a.font : edit_field_->font();
    shared.add_attribute(
        "font",
        pf::Value(pf::Dictionary{
            {"name", pf::Value(font.family_name())},
            {"size", pf::Value(font.point_size())},
            {"bold", (a.font_traits & ak::kBoldFontMask) != 0 || font.is_bold()},
            {"italic", (a.font_traits & ak::kItalicFontMask) != 0 || font.is_italic()}}),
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
  if (auto root = view_if_loaded())
    Preferences::set_editor_saved_width(pf::Value(root->frame().size.width));
}

void EditNoteController::refresh(const pf::Dictionary&) {
  needs_redraw_ = false;
}

void EditNoteController::refresh_if_needed(const pf::Dictionary& options) {
  if (refresh_needed()) refresh(options);
}

// ---- Changes on disk ---------------------------------------------------------------------------

pf::FileState EditNoteController::current_disk_state() const {
  const auto path = item_ ? item_->real_path() : std::nullopt;
  return path ? pf::FileState::of_file(*path) : pf::FileState{};
}

void EditNoteController::set_disk_state(const pf::FileState& state) {
  disk_state_ = state;
  ++disk_state_serial_;
}

void EditNoteController::file_changed_while_editing() {
  ask_about_change_on_disk(false);
}

void EditNoteController::ask_about_change_on_disk(bool again) {
  // One question at a time: a change that comes while one is up is looked at once it is answered.
  if (handling_content_on_disk_change_ || asking_before_save_) return;
  const pf::FileState asked = current_disk_state();
  // Bytes the editor knows already (loaded, saved, or asked about before) need no question.
  if (asked == disk_state_) return;
  handling_content_on_disk_change_ = true;
  pf::AlertRequest request;
  // Asked right after an answer, the question must not look like the one just answered.
  request.message = again ? kChangedOnDiskAgainMessage : kChangedOnDiskMessage;
  request.informative = kChangedOnDiskInformative;
  request.buttons = {"Don't Reload", "Reload"};
  request.window = window();
  std::weak_ptr<EditNoteController> weak =
      std::static_pointer_cast<EditNoteController>(shared_from_this());
  request.completion = [weak, asked, serial = disk_state_serial_](int answer) {
    auto self = weak.lock();
    if (!self) return;
    self->handling_content_on_disk_change_ = false;
    guarded("the answer about a change on disk", [&] {
      if (answer == 1) {
        self->reload_from_disk();
      } else if (self->disk_state_serial_ == serial) {
        // The user has seen this version and keeps the editor's text: a save may now go over it
        // (unless a save or a reload while the sheet was up knows a later one).
        self->set_disk_state(asked);
      }
      if (self->is_appeared()) self->ask_about_change_on_disk(true);
    });
  };
  pf::Alerts::run(request);
}

bool EditNoteController::may_write_over_disk() {
  const pf::FileState now = current_disk_state();
  if (now == disk_state_) return true;
  // No bytes to lose: the file is gone (the save makes it anew), or what stands there is no file
  // that can be read (the save fails and says why).
  if (!now.exists || !now.readable) {
    set_disk_state(now);
    return true;
  }
  pf::AlertRequest request;
  request.message = kChangedOnDiskMessage;
  request.informative = kChangedOnDiskInformative;
  request.style = pf::AlertStyle::Warning;
  request.buttons = {"Save Anyway", "Reload", "Cancel"};
  asking_before_save_ = true;
  const int answer = pf::Alerts::run(request);
  asking_before_save_ = false;
  if (answer == 0) {
    set_disk_state(now);
    return true;
  }
  if (answer == 1) reload_from_disk();
  // The user stays in the editor: the keys go to the text again (Ctrl+Z takes a reload back).
  if (auto* w = window()) w->make_first_responder(edit_field_.get());
  return false;
}

void EditNoteController::reload_from_disk() {
  document_edited(false);
  const bool was_editable = !read_only_reason_;
  const std::string text = item_ ? item_->content(true) : std::string();
  if (!was_editable || !item_ || !item_->is_content_editable()) {
    // A note that could not be edited, or cannot be now, is loaded afresh.
    prepare_view(item_);
    edit_field_->undo_manager()->remove_all_actions();
    return;
  }
  line_ends_ = LineEnds(text);
  set_disk_state(state_of_read(item_, text));
  replace_text_as_saved(line_ends_.editor_text());
  document_edited(false);
  if (auto* w = window()) w->make_first_responder(edit_field_.get());
}

void EditNoteController::replace_text_as_saved(const std::string& utf8) {
  auto& field = *edit_field_;
  const std::u16string next = pf::text::utf16(utf8);
  const std::u16string_view now = field.string16();
  auto is_high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto is_low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  // Only what differs is replaced: the rest keeps its highlighting, and the caret its place.
  size_t head = 0;
  while (head < now.size() && head < next.size() && now[head] == next[head])
    ++head;
  if (head > 0 && is_high(now[head - 1])) --head;
  size_t tail = 0;
  while (tail < now.size() - head && tail < next.size() - head &&
         now[now.size() - 1 - tail] == next[next.size() - 1 - tail])
    ++tail;
  if (tail > 0 && is_low(now[now.size() - tail])) --tail;
  const TextRange selection = field.selected_range();
  auto& undo = *field.undo_manager();
  if (head + tail < now.size() || head + tail < next.size()) {
    field.break_undo_coalescing();
    field.insert_text(
        std::u16string_view(next).substr(head, next.size() - head - tail),
        TextRange{static_cast<int64_t>(head), static_cast<int64_t>(now.size() - head - tail)});
    field.set_selected_range(selection);
  }
  undo.mark_save_point();
}
