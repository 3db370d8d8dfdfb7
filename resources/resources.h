// The resources built into the program.
#pragma once

#include "platform/resources.h"

#include <span>

constexpr unsigned short RT_QUOTATIONS = 10875;
constexpr unsigned short RT_HEBREW_FONT = 17342;
