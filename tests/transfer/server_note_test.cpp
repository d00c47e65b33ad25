// The server window's note as calls on the serial line and over the network begin and end.
#include "transfer/server_note.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using transfer::CallEnd;
using transfer::CallTally;
using transfer::ServerNote;

// One step of a case: the line and the tally given to follow, and what the note must show after
// it.
struct Look {
  ServerNote::Line line;
  CallTally tally;
  const char* said;   // what the tables said before the look, or null
  const char* shown;  // the note after the look
};

// In these cases a result shows only in the look where its call ends. A tally whose first count
// has risen past the second, or a call on the other line, clears it. NoConnection and Completed
// show nothing of their own. A read error shows its reason, or a fixed line when it has none, and
// the standing text shows whenever nothing else does.
TEST(ServerNote, ShowsOnlyTheLastCallsOwnResult) {
  constexpr auto Serial = ServerNote::Line::Serial;
  constexpr auto Network = ServerNote::Line::Network;
  struct Case {
    const char* name;
    const char* standing;
    std::vector<Look> looks;
  } cases[] = {
      {"a refused password, then a call that completes",
       "",
       {{Serial, {1, 1, CallEnd::IncorrectPassword, ""}, nullptr, "<< INCORRECT PASSWORD >>"},
        {Serial, {2, 1, CallEnd::IncorrectPassword, ""}, nullptr, ""},
        {Serial, {2, 2, CallEnd::Completed, ""}, nullptr, ""}}},
      {"the same fault twice, a call between",
       "",
       {{Serial, {1, 1, CallEnd::ReadError, "SHORT"}, nullptr, "SHORT"},
        {Serial, {2, 2, CallEnd::NoConnection, ""}, nullptr, ""},
        {Serial, {3, 3, CallEnd::ReadError, "SHORT"}, nullptr, "SHORT"}}},
      {"a read error without a reason",
       "",
       {{Network, {1, 1, CallEnd::ReadError, ""}, nullptr, "<< READ ERROR >>"}}},
      {"a network call clears the serial line's result",
       "",
       {{Serial, {1, 1, CallEnd::IncorrectPassword, ""}, nullptr, "<< INCORRECT PASSWORD >>"},
        {Network, {1, 0, CallEnd::None, ""}, nullptr, ""},
        {Network, {1, 1, CallEnd::Completed, ""}, nullptr, ""}}},
      {"what the tables said during a call stays after its end",
       "",
       {{Serial, {1, 0, CallEnd::None, ""}, nullptr, ""},
        {Serial, {1, 1, CallEnd::NotAcknowledged, ""}, "TABLE", "TABLE"},
        {Serial, {2, 1, CallEnd::NotAcknowledged, ""}, nullptr, ""}}},
      {"a standing fault shows when no call has anything to say",
       "LISTEN",
       {{Serial, {}, nullptr, "LISTEN"},
        {Serial, {1, 1, CallEnd::IncorrectPassword, ""}, nullptr, "<< INCORRECT PASSWORD >>"},
        {Serial, {2, 2, CallEnd::Completed, ""}, nullptr, "LISTEN"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServerNote note;
    // An empty standing text leaves the note blank between results.
    note.setStanding(c.standing);
    for (size_t i = 0; i < c.looks.size(); ++i) {
      const Look& look = c.looks[i];
      // said comes before follow, so text from the tables during a call is held when its end is
      // taken in, and the next call's start clears it.
      if (look.said) note.said(look.said);
      note.follow(look.line, look.tally);
      EXPECT_EQ(note.text(), look.shown) << "look " << i;
    }
  }
}

}  // namespace
