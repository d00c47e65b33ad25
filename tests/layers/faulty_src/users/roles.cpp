// A core that reaches across into one it does not link.
#include "storage/table_access.h"
#include "users/roles.h"
#include "weighing/family.h"
