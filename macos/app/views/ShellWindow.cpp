/*
 * Wraps a QMainWindow behind std::string calls, converting to and from QString as UTF-8, so that
 * users of the header need no Qt includes.
 */
#include "macos/app/views/ShellWindow.h"

#include <QMainWindow>
#include <QWidget>

ShellWindow::ShellWindow(const std::string& title) : window_(std::make_unique<QMainWindow>()) {
  window_->setWindowTitle(QString::fromStdString(title));
  window_->setCentralWidget(new QWidget(window_.get()));
  window_->resize(1100, 720);
  window_->setMinimumSize(600, 400);
}

// Defined here because unique_ptr needs the complete QMainWindow type to delete it, and the header
// merely declares that class.
ShellWindow::~ShellWindow() = default;

void ShellWindow::show_window() {
  window_->show();
}
std::string ShellWindow::title() const {
  return window_->windowTitle().toStdString();
}
void ShellWindow::set_title(const std::string& title) {
  window_->setWindowTitle(QString::fromStdString(title));
}
void ShellWindow::set_represented_filename(const std::string& path) {
  window_->setWindowFilePath(QString::fromStdString(path));
}
bool ShellWindow::is_visible() const {
  return window_->isVisible();
}
