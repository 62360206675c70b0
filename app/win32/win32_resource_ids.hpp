// The resource ids for code that also includes <windows.h>. Its IDC_HELP (the help cursor, unused
// here) has the name of the properties dialog's Help button; the button's id wins.
#pragma once

#include <windows.h>

#undef IDC_HELP
#include "resource_ids.h"
