// Placeholder until the calendar arithmetic and locale text land.
#include "platform/ole/DateTime.h"
