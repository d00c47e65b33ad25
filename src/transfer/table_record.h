// A frame's record and a table's record: the server takes the frame's fields from the current
// record of the kind's table; the client writes a received record's fields into one, and the
// fields no frame carries (a weighing's PRODUCT, a day record's M_TRN and P_TRN) keep what they
// hold.
#pragma once

#include "transfer/frame_record.h"
#include "xbase/work_area.h"

namespace transfer {

// The current record of an area that holds the table of the kind (1..10).
FrameRecord frameFromArea(int kind, const xbase::WorkArea& area);

// Writes every field of the record into the current record of the area (which the caller has
// locked); nothing else of it changes.
void putFrameFields(const FrameRecord& record, xbase::WorkArea& area);

}  // namespace transfer
