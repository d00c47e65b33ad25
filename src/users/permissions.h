// The permission string: one digit 0-6 per section of the program. A digit counts as its value
// (a stored 7, 8 or 9 too: such a digit can only come from outside the permission editor); any
// other character, or a position past the end of the string, is level 0.
#pragma once

#include <string>

#include "common/operator_interface.h"
#include "storage/table_access.h"

namespace users {

constexpr int kPermissionPositions = 30;

int permissionLevel(const std::string& trustee, int position);

// What a level allows on a screen of records, as the legend reads: printing from 2, adding
// (saving a new record) from 3, editing from 4, marking for deletion from 5. Viewing and searching
// need no right of their own.
struct RecordRights {
  bool print = false;
  bool add = false;
  bool edit = false;
  bool remove = false;
};
RecordRights recordRights(int level);

// True when the logged-in employee (CTRUSTEE) has at least level at position; otherwise tells
// the operator "คุณไม่มีอำนาจที่จะใช้คำสั่งนี้".
bool AUTHCHK(xbase::Runtime& rt, common::OperatorInterface& ui, int position, int level);

// True for one of "0123456"; otherwise shows the legend of the levels and returns false.
bool TRUSCHK(common::OperatorInterface& ui, const std::string& digit);
// The seven legend lines (code page 874), each padded to 36 characters.
std::string permissionLegend();
// The label of a permission position 1..26 in the editor (code page 874); "" for others.
std::string permissionSectionName(int position);

// The 30 positions of a stored string as the permission editor shows them: anything but 0-6
// becomes 0.
std::string editablePermissions(const std::string& stored);

// Stores a permission string on the current employee record under a record lock; when the
// employee is the logged-in one, CTRUSTEE changes at once.
void storePermissions(xbase::Runtime& rt, storage::TableAccess& access, const std::string& permissions);

}  // namespace users

namespace users {

// Whether recorded weights may be edited: the first four characters of "Misc"/"Track"
// (CWEDIT) equal the weight-edit code "Misc"/"TrackCode" (CTRACKCODE, 8429 unless set), and the
// logged-in employee's level at the weighing section is above 5.
bool weightEditAllowed(xbase::Runtime& rt, int section);

}  // namespace users
