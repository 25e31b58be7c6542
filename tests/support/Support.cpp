#include "tests/support/Support.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>

#include <cstdlib>
#include <fstream>

namespace radodora::testing {

bool run_until(const std::function<bool()>& predicate, double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeout_seconds));
  for (;;) {
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return predicate();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    QThread::msleep(1);
  }
}

void run_for(double seconds) {
  run_until([] { return false; }, seconds);
}

std::string fixture_home() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

std::string source_dir() {
  return RADODORA_SOURCE_DIR;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

unsigned long inode_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned long>(st.st_ino) : 0;
}

std::string fixture_folder(const std::string& name) {
  std::string f = fixture_home() + "/" + name;
  QDir().mkpath(QString::fromStdString(f));
  return f;
}

LogCapture::LogCapture() {
  handle_ =
      platform::foundation::Log::add_observer([this](const platform::foundation::LogRecord& r) {
        std::lock_guard lock(mutex_);
        records_.push_back(r);
      });
}

LogCapture::~LogCapture() {
  platform::foundation::Log::remove_observer(handle_);
}

std::vector<platform::foundation::LogRecord> LogCapture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  for (const auto& r : records())
    out.push_back(r.message);
  return out;
}

bool LogCapture::contains(const std::string& fragment) const {
  return count(fragment) > 0;
}

size_t LogCapture::count(const std::string& fragment) const {
  size_t n = 0;
  for (const auto& r : records())
    if (r.message.find(fragment) != std::string::npos ||
        r.private_part.find(fragment) != std::string::npos)
      ++n;
  return n;
}

}  // namespace radodora::testing
