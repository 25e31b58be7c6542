#pragma once
// A view that shows an image: at its own size, scaled down proportionally when it does not fit,
// centred. A template image is drawn in the text colour around it (light on a selected row).

#include <memory>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/View.h"

namespace platform::appkit {

class Image;

class ImageView : public View {
 public:
  ImageView();
  ~ImageView() override;
  static std::shared_ptr<ImageView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::shared_ptr<Image>& image() const { return image_; }
  void set_image(std::shared_ptr<Image> image);
  // Set by the cell that holds the view: the emphasized style while its row is selected.
  BackgroundStyle background_style() const { return background_style_; }
  void set_background_style(BackgroundStyle style);

  // The image's size.
  Size intrinsic_content_size() const override;

 private:
  friend class ImageViewWidget;
  std::shared_ptr<Image> image_;
  BackgroundStyle background_style_ = BackgroundStyle::Normal;
};

}  // namespace platform::appkit
