// libFuzzer target: what a client receives on the transfer line. The input is one byte of read
// size (1..256 bytes a read), one byte of request (bit 0: the all-merchants code), then the
// bytes of the line, split into lines and read as frames, status lines and request lines as the
// client and the server read them; the request is merchant "A001" for January 2024. A crash, a
// hang or a sanitizer report is a fault, and so is a record taken from a frame that the writer
// cannot send again or that does not read back the same, and a splitter that holds more than a
// frame's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/frame_layout.h"
#include "transfer/frame_reader.h"
#include "transfer/frame_writer.h"
#include "transfer/line_splitter.h"
#include "transfer/request_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t readSize = static_cast<size_t>(data[0]) + 1;
  transfer::RequestScope scope{"A001", (data[1] & 1) != 0, xbase::julianFromYmd(2024, 1, 1),
                               xbase::julianFromYmd(2024, 1, 31)};
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t longest = static_cast<size_t>(transfer::longestFrame());
  transfer::LineSplitter splitter(longest, "\r\n");
  for (size_t at = 0; at < input.size(); at += readSize) {
    splitter.push(std::string_view(input).substr(at, readSize));
    if (splitter.pending() > longest + 2) std::abort();
    while (std::optional<transfer::ReceivedText> line = splitter.next()) {
      const transfer::RequestReading request = transfer::readRequest(line->text);
      if (request.ok()) {
        const transfer::RequestReading again = transfer::readRequest(
            transfer::requestLine(request.request.code, request.request.first, request.request.last, request.request.password));
        if (!again.ok() || again.request.code != request.request.code || again.request.first != request.request.first ||
            again.request.last != request.request.last)
          std::abort();
      }
      const transfer::ReceivedFrame frame = transfer::readReceived(line->text, line->overlong, scope);
      if (frame.kind != transfer::ReceivedFrame::Kind::Record) continue;
      const transfer::WrittenFrame written = transfer::writeFrame(frame.record);
      if (!written.ok()) std::abort();
      const transfer::ReceivedFrame back = transfer::readReceived(written.line, false, scope);
      if (back.kind != transfer::ReceivedFrame::Kind::Record || !(back.record == frame.record)) std::abort();
    }
  }
  return 0;
}
