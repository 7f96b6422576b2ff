#include "device/shell/Edition.h"

// The one place that reads the build's edition.
bool IsFullEdition() {
#if defined(HERONWAY_EDITION_FULL)
    return true;
#else
    return false;
#endif
}
