// AUDITREP's pages: the audit entries of a range of days, from the first in index order, as a
// table with cell borders on a page surface. The first page begins with the centred title
// "รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ <from> ถึง <to>"; every page has the header
// "วันที่ <today> , <hh:mm>" at its top left, the column headings, and the footer "หน้า <n>" at
// its bottom left. Margins 0.2 inch left, right and top, 1 inch at the bottom. The title takes
// font 3, header and footer font 2, the table font 1, its borders pen 1 (print_fonts.h).
#pragma once

#include <string>

#include "common/page_surface.h"
#include "common/print_fonts.h"
#include "storage/audit_list.h"
#include "xbase/work_area.h"

namespace storage {

// audit: the audit table in its date and time order; its record is moved. printedAt: the hours
// and minutes of the header ("14:05"). Returns the number of entries printed; a range without
// entries prints the title, header and headings of one page.
int AUDITREP(xbase::WorkArea& audit, const AuditRange& range, const common::PrintFonts& fonts,
             xbase::JulianDay today, const std::string& printedAt, common::PageSurface& page);

}  // namespace storage
