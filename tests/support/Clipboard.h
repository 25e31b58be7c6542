#pragma once
// The clipboard in tests. A test that uses it runs offscreen (a GUI executable, or a WEB one made
// OFFSCREEN), where the clipboard is the process's own: on a display server the clipboard is one
// selection shared by every test process of the run, which another test may take at any moment
// (Qt then cannot even become its owner, and a paste inserts what the other test copied).

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace radodora::testing {

// Whether the clipboard is this process's own; says why not otherwise.
inline ::testing::AssertionResult clipboard_is_the_tests_own() {
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the clipboard of the \"" << QGuiApplication::platformName().toStdString()
         << "\" platform is shared with other tests: run this test offscreen";
}

// Puts the text on the clipboard and answers whether it is there now.
inline ::testing::AssertionResult set_clipboard_text(const QString& text) {
  if (auto own = clipboard_is_the_tests_own(); !own) return own;
  QGuiApplication::clipboard()->setText(text);
  if (QGuiApplication::clipboard()->text() != text)
    return ::testing::AssertionFailure()
           << "the clipboard did not take \"" << text.toStdString() << "\"";
  return ::testing::AssertionSuccess();
}

}  // namespace radodora::testing
