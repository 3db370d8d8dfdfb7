// A platform header that brings in the platform's Windows 3.1 names.
#pragma once
#include "platform/win31.h"
