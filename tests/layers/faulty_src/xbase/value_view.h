// An engine header that reaches up into the GUI kit.
#include "platform/clock.h"
#include "ui/dialog.h"
