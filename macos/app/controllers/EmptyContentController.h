#pragma once
// The preview child shown when nothing is selected: a blank view; a refresh only clears its
// redraw flag.

#include <memory>

#include "macos/app/controllers/PreviewChild.h"

class EmptyContentLayout;

class EmptyContentController : public PreviewChild {
 public:
  void refresh(const RefreshOptions& = {}) override { needs_redraw_ = false; }
  bool is_refresh_needed() const override { return needs_redraw_; }

 protected:
  void load_view() override;
  void view_will_appear() override { refresh_if_needed(); }

 private:
  std::shared_ptr<EmptyContentLayout> layout_;
  bool needs_redraw_ = false;
};
