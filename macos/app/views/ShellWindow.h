#pragma once
// The main window's frame: a titled, resizable window that quits the application when closed.

#include <memory>
#include <string>

class QMainWindow;

class ShellWindow {
 public:
  explicit ShellWindow(const std::string& title);
  ~ShellWindow();
  void show_window();
  std::string title() const;
  bool is_visible() const;
  QMainWindow* widget() const { return window_.get(); }

 private:
  std::unique_ptr<QMainWindow> window_;
};
