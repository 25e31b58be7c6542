#pragma once
// Another program owning the X clipboard of the test's display (tests/support/clipboard_owner),
// for tests of what the application asks of it: one that offers given targets, answers late or
// only when told, or never answers. It ends with the object.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "tests/support/Support.h"

namespace radodora::testing {

class ClipboardOwner {
 public:
  // `options` as the program takes them ("--offer", "UTF8_STRING", "text", "--deaf", "--hold").
  explicit ClipboardOwner(const QStringList& options) {
    process_.setProgram(QCoreApplication::applicationDirPath() + "/clipboard_owner");
    process_.setArguments(options);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
  }
  ~ClipboardOwner() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(2000)) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  // Waits until the program owns the clipboard.
  ::testing::AssertionResult owns() {
    if (run_until([&] { return has_line("owner") || process_.state() == QProcess::NotRunning; },
                  10) &&
        has_line("owner"))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the clipboard owner did not take the clipboard";
  }
  // A program started with --hold answers what it holds, and every later request at once.
  void answer() {
    process_.write("answer\n");
    process_.waitForBytesWritten(2000);
  }
  // What it said so far: "owner", "request <target> <property>", "answered <target>", ...
  const std::vector<std::string>& lines() {
    read();
    return lines_;
  }
  bool has_line(const std::string& line) {
    for (const std::string& l : lines())
      if (l == line) return true;
    return false;
  }
  // The properties the requests it received asked the answer to be put in: one per requestor's
  // way of asking (the toolkit's own questions, waited for on the main thread, name its property).
  std::vector<std::string> requested_properties() {
    std::vector<std::string> out;
    for (const std::string& l : lines())
      if (l.rfind("request ", 0) == 0) out.push_back(l.substr(l.rfind(' ') + 1));
    return out;
  }

 private:
  void read() {
    process_.waitForReadyRead(0);
    partial_ += process_.readAllStandardOutput().toStdString();
    for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
      lines_.push_back(partial_.substr(0, end));
  }

  QProcess process_;
  std::string partial_;
  std::vector<std::string> lines_;
};

}  // namespace radodora::testing
