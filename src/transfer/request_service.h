// How a server answers a request that read: the merchant of columns 1-10 must be in the merchant
// table and the password must be that merchant's transfer password (a merchant without one is
// served to nobody). An ordinary merchant is served its own records alone, whatever columns 11-20
// hold; the merchant whose code is the installation's all-merchants code ("Misc"/"User", the
// whole code, never a code that merely begins with it) is served every merchant's. A merchant
// table that cannot be opened is a read error. Passwords are never written anywhere.
#pragma once

#include "storage/table_access.h"
#include "transfer/server_poll.h"
#include "xbase/runtime.h"

namespace transfer {

class RequestService {
 public:
  RequestService(storage::TableAccess& access, xbase::Runtime& rt) : access_(access), rt_(rt) {}
  Service operator()(const Request& request);

 private:
  storage::TableAccess& access_;
  xbase::Runtime& rt_;
};

}  // namespace transfer
