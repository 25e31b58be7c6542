#pragma once
// The Foundation conveniences and colour conversions in one include.

#include "libs/roridurov/all/RoridUrov.h"
#include "libs/roridurov/cocoa/DateParser.h"
#include "libs/roridurov/cocoa/Foundation.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "libs/roridurov/cocoa/NSCoder.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "libs/roridurov/osx/Color.h"
#include "libs/roridurov/osx/Constants.h"
#include "libs/roridurov/osx/Symbol.h"
