// The save of a money or stock document (kinds 7..9) from the screen variables (CTICKET,
// CCOMPANY, CPRODUCT, CREMARK1, CREMARK2, CDATE, CTIME, CAMOUNT) into the work area "WDATA",
// with its booking. What the fields check while typing is checked again here, since a value can
// reach the save without its field having been left.
#pragma once

#include <cstdint>

#include "weighing/ticket_save.h"

namespace weighing {

// A new document (append) takes its number now — no number, no save — and is written whole and
// booked under its append's lock; an edited one (at `record`) is re-read under its lock, refused
// when marked meanwhile or dated before the lock date, taken out as stored, written and booked.
SaveResult saveDocument(SaveContext& c, int kind, bool append, uint32_t record = 0);

// Whether text is a real time of day "HH:MM".
bool realTime(const std::string& text);

// Whether an edited document number may be stored: six digits, and no other record of WDATA (than
// `record`) carries it. Tells the operator why not.
bool numberAvailable(xbase::Runtime& rt, common::OperatorInterface& ui, const std::string& number, uint32_t record);

}  // namespace weighing
