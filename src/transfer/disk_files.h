// The diskette of a transfer: the folder that stands for drive A and its ten tables, "Data1" ..
// "Data6" with the weighings of WDATA1 .. WDATA6, "Data7" .. "Data9" with the documents of
// MONEY1, MONEY2 and STOCK, "Data10" with the merchant's day records of STATUS.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/host_path.h"

namespace transfer {

// How a writing or reading of the diskette ended.
struct DiskRun {
  bool complete = false;
  std::string fault;    // what stopped it, naming the file (code page 874); empty when complete
  std::string message;  // the closing text for the operator
  int records = 0;      // records written to the diskette, or merged from it
};

// Told the progress text of each step ("สร้างข้อมูลระบบ 3").
using DiskProgress = std::function<void(const std::string&)>;

// Drive A's folder on this host: the folder the configuration's "Drives" maps "A" to. Nothing,
// with the reason (code page 874), when "A" is not mapped (a folder named "A:" is never taken
// for it) or its folder is missing.
std::optional<std::string> diskFolder(const platform::PathMap& drives, std::string& why);

// The file's name as the operator knows it: "A:\Data3".
std::string diskFileName(int kind);
// The file of the kind in the folder: the existing one whatever the case of its name, else the
// name a new one is made under.
std::string diskFilePath(const std::string& folder, int kind);

}  // namespace transfer
