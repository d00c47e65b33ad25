// A core that includes one its library links: allowed.
#include "accounts/status_booking.h"
#include "xbase/value.h"
