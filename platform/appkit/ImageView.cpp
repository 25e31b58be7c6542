/*
 * Draws one image in the middle of a widget. The setters store state and ask for a repaint;
 * `paintEvent` then reads that state through a back pointer to the view, which the view's
 * destructor clears.
 */
#include "platform/appkit/ImageView.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/appkit/Image.h"

namespace platform::appkit {

class ImageViewWidget : public QWidget {
 public:
  explicit ImageViewWidget(ImageView* owner) : owner_(owner) {}
  // Once cleared, `paintEvent` returns at its first test, so a paint that arrives after the view's
  // destructor ran does not touch the view.
  void forget_owner() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_ || !owner_->image_) return;
    const Image& image = *owner_->image_;
    const Size natural = image.size();
    if (natural.width <= 0 || natural.height <= 0 || width() <= 0 || height() <= 0) return;
    // Proportionally down: never larger than the image, never beyond the view.
    const double scale =
        std::min({1.0, width() / natural.width, height() / natural.height});
    // A 100x50 image in a 40x40 view has scale 0.4 and is drawn 40x20 at (0, 10). The floor of 1
    // keeps a 1000x1 image at scale 0.1 one unit high instead of zero.
    const QSize drawn(std::max(1, static_cast<int>(std::lround(natural.width * scale))),
                      std::max(1, static_cast<int>(std::lround(natural.height * scale))));
    // Matters only for a template image without a tint; `Image::pixmap` ignores it otherwise.
    const QColor colour = owner_->background_style_ == BackgroundStyle::Emphasized
                              ? palette().color(QPalette::HighlightedText)
                              : palette().color(QPalette::Text);
    QPainter p(this);
    p.drawPixmap((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                 image.pixmap(drawn, devicePixelRatioF(), colour));
  }

 private:
  ImageView* owner_;
};

ImageView::ImageView() : View(new ImageViewWidget(this)) {}

ImageView::~ImageView() {
  static_cast<ImageViewWidget*>(widget())->forget_owner();
}

std::shared_ptr<ImageView> ImageView::make(const Rect& frame) {
  auto v = std::make_shared<ImageView>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& ImageView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSImageView", &View::klass());
  return c;
}

void ImageView::set_image(std::shared_ptr<Image> image) {
  image_ = std::move(image);
  // The intrinsic size is the image's own, so a new image can change the layout as well as the
  // drawing.
  invalidate_intrinsic_content_size();
  widget()->update();
}

void ImageView::set_background_style(BackgroundStyle style) {
  if (background_style_ == style) return;
  background_style_ = style;
  widget()->update();
}

Size ImageView::intrinsic_content_size() const {
  if (!image_) return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
  return image_->size();
}

}  // namespace platform::appkit
