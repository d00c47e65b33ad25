#include "xbase/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, ThaiRoundTripsAndUnmappedBytesAreMarked) {
  const std::string cp874 = "\xca\xc1\xba\xd1\xb5\xd4 A1";  // "สมบัติ A1"
  const std::string utf8 = "\xe0\xb8\xaa\xe0\xb8\xa1\xe0\xb8\x9a\xe0\xb8\xb1\xe0\xb8\x95\xe0\xb8\xb4 A1";
  EXPECT_EQ(xbase::cp874ToUtf8(cp874), utf8);
  EXPECT_EQ(xbase::utf8ToCp874(utf8), cp874);
  EXPECT_EQ(xbase::cp874ToUtf8("\xdb"), "\xef\xbf\xbd");         // no character at 0xDB
  EXPECT_EQ(xbase::utf8ToCp874("\xe2\x82\xac\xc3\xa9"), "\x80?");  // euro sign, e acute
  EXPECT_EQ(xbase::utf8ToCp874("\xe0\xb8"), "?");                  // cut sequence
  // Baht sign and Thai digit zero, the two ends of the upper block.
  EXPECT_EQ(xbase::utf8ToCp874("\xe0\xb8\xbf\xe0\xb9\x90"), "\xdf\xf0");
}

}  // namespace
