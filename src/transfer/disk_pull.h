// The client's reading of a diskette (DISKPULL). All ten files are checked before anything is
// merged: each must be there and open, carry every field of its frame with the frame's type, and
// each of its records of the merchant (the codes compared whole; others' records and those
// marked as deleted are passed over) must make a frame the frame reader takes. A fault names the
// file and what is wrong, and nothing is merged. The checked records then go into a complete
// spool and through the merge of a pull, so a diskette leaves a client as the line would: only
// the fields a frame carries are taken over, each record found by its key, and CLASTAC moved back
// to the earliest record read.
#pragma once

#include <string>

#include "accounts/status_booking.h"
#include "storage/run_record.h"
#include "transfer/disk_files.h"

namespace transfer {

// Reads drive A for the merchant code into the tables of the transaction folder CDRV2, whose host
// path is folder, through the spool at spoolPath; waitMerge is told while another merge runs.
DiskRun DISKPULL(accounts::BookingContext& c, const std::string& folder, const platform::PathMap& drives,
                 const std::string& code, const std::string& spoolPath, const storage::RunRecord::Wait& waitMerge = {},
                 const DiskProgress& progress = {});

}  // namespace transfer
