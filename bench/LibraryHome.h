// A temporary home for benchmarks of the note library: HOME and the XDG folders point into a
// fresh temporary folder, and the application's delegate answers a document package without a
// store made there.
#pragma once

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "platform/foundation/Application.h"

class LibraryHome : public platform::foundation::ApplicationDelegate {
 public:
  LibraryHome() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    path_ = dir_.path().toStdString();
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    package_ = std::make_unique<DocumentPackage>(DocumentPackage::WithoutStore{});
    platform::foundation::Application::shared()->set_delegate(this);
  }
  LibraryHome(const LibraryHome&) = delete;
  LibraryHome& operator=(const LibraryHome&) = delete;

  DocumentPackage* document_package() const override { return package_.get(); }
  const std::string& path() const { return path_; }

 private:
  QTemporaryDir dir_;
  std::string path_;
  std::unique_ptr<DocumentPackage> package_;
};
