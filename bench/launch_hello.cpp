// Qt's own hello window, the floor of the launch benchmark: a Widgets application that shows one
// window with a label and reports its first display the way the application does
// ("launch-probe: window" when the window is about to paint), then quits.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      std::fprintf(stdout, "launch-probe: window\n");
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    return false;
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
  window.resize(1000, 600);
  FirstPaint first_paint(&window);
  window.installEventFilter(&first_paint);
  window.show();
  return app.exec();
}
