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
  void set_title(const std::string& title);
  // The file the window stands for (empty: none).
  void set_represented_filename(const std::string& path);
  bool is_visible() const;
  QMainWindow* widget() const { return window_.get(); }

 private:
  std::unique_ptr<QMainWindow> window_;
};
