#pragma once
// A pop-up button: a button that opens its menu (see Menu.h) when clicked and sends the chosen
// item's action. Its face shows the selected item, or, when it does not take its face from the
// menu, a fixed face item of its own (an image, and a title when it has one) whatever is chosen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/View.h"

class QToolButton;

namespace platform::appkit {

// Bezel styles and edges, by the platform's codes.
enum class BezelStyle : int { Rounded = 1, ShadowlessSquare = 6, Recessed = 13, Inline = 15 };
enum class RectEdge : int { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };
enum class PopUpArrowPosition : int { NoArrow = 0, ArrowAtCenter = 1, ArrowAtBottom = 2 };

class PopUpButton : public View {
 public:
  PopUpButton();
  ~PopUpButton() override;
  static std::shared_ptr<PopUpButton> make(const Rect& frame = {}, bool pulls_down = false);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::shared_ptr<Menu>& menu() const { return menu_; }
  void set_menu(std::shared_ptr<Menu> menu);
  bool pulls_down() const { return pulls_down_; }
  void set_pulls_down(bool pulls_down);
  BezelStyle bezel_style() const { return bezel_; }
  void set_bezel_style(BezelStyle style);
  bool is_bordered() const { return bordered_; }
  void set_bordered(bool bordered);
  RectEdge preferred_edge() const { return edge_; }
  void set_preferred_edge(RectEdge edge) { edge_ = edge; }
  PopUpArrowPosition arrow_position() const { return arrow_; }
  void set_arrow_position(PopUpArrowPosition position);
  // Whether the face shows the selected item (true) or the fixed face item.
  bool uses_item_from_menu() const { return uses_item_from_menu_; }
  void set_uses_item_from_menu(bool uses);
  const std::shared_ptr<MenuItem>& face_item() const { return face_; }
  void set_face_item(std::shared_ptr<MenuItem> item);
  bool is_enabled() const;
  void set_enabled(bool enabled);
  // Set by the cell that holds the button: on a selected row its template images turn light.
  BackgroundStyle background_style() const { return background_style_; }
  void set_background_style(BackgroundStyle style);

  std::shared_ptr<MenuItem> selected_item() const;
  int64_t index_of_selected_item() const { return selected_; }
  void select_item_at_index(int64_t index);

  // Opens the menu as a click does (see Menu::pop_up); answers the chosen item.
  std::shared_ptr<MenuItem> perform_click();
  // The image and title the face shows now.
  std::shared_ptr<Image> face_image() const;
  std::string face_title() const;

  Size intrinsic_content_size() const override;
  QToolButton* tool_button() const { return button_; }

  // ---- Items by title, and the button's own action ----
  // Appends an item with the title (none yet: a menu is made; its items are enabled whatever
  // their actions, the button's own action standing for them); the first item of a pop-up
  // (not pull-down) button is selected.
  std::shared_ptr<MenuItem> add_item_with_title(const std::string& title);
  void add_separator();
  void remove_all_items();
  std::shared_ptr<MenuItem> item_at_index(int64_t index) const;
  int64_t number_of_items() const;
  // Selects the first item with the title; a title that matches nothing selects nothing.
  void select_item_with_title(const std::string& title);
  // The selected item's title, nothing when no item is selected.
  std::optional<std::string> title_of_selected_item() const;
  // Called after every pick in the menu (the item already selected included), after the item's
  // own action.
  void set_action(std::function<void()> action) { action_ = std::move(action); }

 private:
  std::shared_ptr<Menu> own_menu();
  std::function<void()> action_;

 private:
  void refresh_face();

  QToolButton* button_;
  std::shared_ptr<Menu> menu_;
  std::shared_ptr<MenuItem> face_;
  bool pulls_down_ = false;
  bool bordered_ = true;
  bool uses_item_from_menu_ = true;
  BezelStyle bezel_ = BezelStyle::Rounded;
  RectEdge edge_ = RectEdge::MaxY;
  PopUpArrowPosition arrow_ = PopUpArrowPosition::ArrowAtCenter;
  int64_t selected_ = -1;
  BackgroundStyle background_style_ = BackgroundStyle::Normal;
};

}  // namespace platform::appkit
