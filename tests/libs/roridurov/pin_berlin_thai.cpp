// The date tests of this executable run in Berlin's zone and a Thai locale, whose calendar counts
// Buddhist years (2555 for 2012), pinned before any other initialiser of the executable runs.
#include "tests/libs/roridurov/PinnedEnvironment.h"

__attribute__((constructor(101))) static void pin_berlin_thai() {
  radodora::testing::pin_zone_and_language("Europe/Berlin", "th_TH.UTF-8");
}
