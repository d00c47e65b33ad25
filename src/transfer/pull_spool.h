// Where a client keeps the frames of a pull until the merge takes them: a file, one checked
// frame a line, written as they arrive so that a pull of any size holds one frame in memory. Its
// first line names what was asked (merchant code, whether every merchant's, the dates); its last
// line is "<< COMPLETED >>" only when the server said so, written and synced last. A spool
// without it is incomplete, and nothing of it is to be merged: the same request again makes a
// whole one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "transfer/frame_reader.h"

namespace transfer {

class PullSpool {
 public:
  // Starts the spool anew at path, replacing an earlier one; false with the reason (code page 874).
  bool create(const std::string& path, const RequestScope& scope, std::string& why);
  // One checked frame (without CR LF). A frame equal to the one before it is the server's
  // sending again of a frame whose acknowledgement it missed, and is kept once.
  bool append(std::string_view frame, std::string& why);
  // Marks the spool complete and puts it on stable storage.
  bool complete(std::string& why);
  int frames() const { return frames_; }

 private:
  bool write(std::string_view text, std::string& why);

  platform::File file_;
  uint64_t size_ = 0;
  std::string last_;
  int frames_ = 0;
};

struct SpoolHeader {
  RequestScope scope;
  bool complete = false;
};

// What a spool holds: its request and whether it is complete; nothing when the file is missing
// or its first line is not a spool's.
std::optional<SpoolHeader> readSpoolHeader(const std::string& path);

}  // namespace transfer
