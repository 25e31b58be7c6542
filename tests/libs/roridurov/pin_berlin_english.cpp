// The date tests of this executable run in Berlin's zone (summer time from the last Sunday of
// March to the last Sunday of October) and an American English locale, pinned before any other
// initialiser of the executable runs.
#include "tests/libs/roridurov/PinnedEnvironment.h"

__attribute__((constructor(101))) static void pin_berlin_english() {
  radodora::testing::pin_zone_and_language("Europe/Berlin", "en_US.UTF-8");
}
