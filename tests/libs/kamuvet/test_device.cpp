/*
 * Checks when a screen counts as retina, through both the Device and Kamuvet::Device names. Most
 * tests replace the list of screens inside this process, while the last one starts a separate
 * probe program under Qt's offscreen platform and compares the line it prints.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "libs/kamuvet/core/device/Device.h"
#include "platform/appkit/Screen.h"

namespace pa = platform::appkit;
namespace pf = platform::foundation;

namespace {
// Screens are laid side by side, each shifted 1440 to the right, so that two factors give two
// screens that do not overlap. The first in the list serves as the main screen.
void screens(std::vector<double> factors) {
  std::vector<pa::Screen::Description> list;
  double x = 0;
  for (double f : factors) {
    list.push_back({pa::Rect(x, 0, 1440, 900), f, std::nullopt, ""});
    x += 1440;
  }
  pa::Screen::set_screens_for_testing(list);
}
}  // namespace

TEST(Device, RetinaMeansAScaleFactorOfExactlyTwo) {
  struct Case {
    double factor;
    bool retina;
  } cases[] = {{1.0, false}, {1.5, false}, {2.0, true}, {3.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    screens({c.factor});
    EXPECT_EQ(Device::is_retina(), c.retina);
    EXPECT_EQ(Kamuvet::Device::Screen::is_retina(), c.retina);
    EXPECT_EQ(Kamuvet::Device::screen().is_retina(), Device::is_retina());
  }
}

// The main screen has factor 1 here and the second has 2, so an answer that ignored the argument
// would be false for both. An object that is no screen, or an empty reference, gives false instead
// of an error.
TEST(Device, AGivenScreenIsTestedWhateverTheMainOneIs) {
  screens({1.0, 2.0});
  auto all = pa::Screen::screens();
  EXPECT_FALSE(Device::is_retina());
  EXPECT_TRUE(Device::Screen::is_retina(all[1]));
  EXPECT_TRUE(Device::Screen::is_retina(pf::ObjectRef(all[1])));  // asked by name
  EXPECT_FALSE(Device::Screen::is_retina(pf::ObjectRef(std::make_shared<pf::Object>())));
  EXPECT_FALSE(Device::Screen::is_retina(pf::ObjectRef()));
}

TEST(Device, NoScreenIsNoRetina) {
  // An empty list means there are no screens at all; nullopt instead withdraws the test list.
  pa::Screen::set_screens_for_testing(std::vector<pa::Screen::Description>{});
  EXPECT_FALSE(Device::is_retina());
  pa::Screen::set_screens_for_testing(std::nullopt);
  EXPECT_FALSE(Device::is_retina());  // this test program has no graphical application
}

// The offscreen platform's one screen, scaled by QT_SCALE_FACTOR, in a program of its own.
TEST(Device, TheOffscreenScreenAtScaleFactorsOneTwoAndThree) {
  struct Case {
    const char* scale;
    const char* expected;
  } cases[] = {{"1", "retina 0 by name 0 factor 1"},
               {"2", "retina 1 by name 1 factor 2"},
               {"3", "retina 0 by name 0 factor 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // Qt reads these variables when an application starts, so each scale needs a new process;
    // changing them in this one would have no effect on it.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_SCALE_FACTOR", c.scale);
    probe.setProcessEnvironment(env);
    // The probe is looked up beside the test program, so both have to be built into the same
    // directory.
    probe.start(QCoreApplication::applicationDirPath() + "/kamuvet_probe", {"retina"});
    // The wait is in milliseconds and also ends with false if the program could not be started.
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.readAllStandardOutput().toStdString(), std::string(c.expected) + "\n");
  }
}
