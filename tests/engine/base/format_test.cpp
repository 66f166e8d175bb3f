#include "engine/base/format.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/error.h"

namespace Engine {
namespace {

struct Case {
  const char* format;
  FormatArg arg;
  const char* expected;
};

// What a string table writes and what a player then reads.
TEST(Format, PrintsStringTableItemsAsThePlayerReadsThem) {
  const Case cases[] = {
      {"{0:N0} gold", 1234567, "1,234,567 gold"},
      {"{0:N0}", -1234567, "-1,234,567"},
      {"{0:F2}", 2.5, "2.50"},
      {"{0:F0}", 0.5, "1"},
      {"{0:0.00}", 3.14159, "3.14"},
      {"{{0}}", 7, "{0}"},
      {"{0}", true, "True"},
      {"{0}", false, "False"},
      {"{0}", 0.1f, "0.1"},
      {"{0}", 0.1, "0.1"},
      {"{0}", 1e15, "1E+15"},
      {"{0}", 1e-5, "1E-05"},
      {"{0}", 123456789012345.0, "123456789012345"},
      {"[{0,-4}]", "ab", "[ab  ]"},
      {"[{0,4}]", "ab", "[  ab]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.format, {c.arg}), c.expected) << c.format;
  }
}

// A price of 1.005 is written 1.005 in the data and must round up as written,
// not as the nearest double (1.00499999999999989...) would; a float rounds as
// its own shortest text.
TEST(Format, RoundsFixedPointAsTheDecimalTextReads) {
  EXPECT_EQ(Format("{0:F2}", {1.005}), "1.01");
  EXPECT_EQ(Format("{0:F2}", {1.005f}), "1.01");
  EXPECT_EQ(Format("{0:F1}", {-0.25}), "-0.3");
  EXPECT_EQ(Format("{0:F2}", {-0.001}), "0.00");
  EXPECT_EQ(Format("{0:F2} {1:N1}", {12, 1234.55}), "12.00 1,234.6");
}

TEST(Format, RejectsMalformedItemsAndMissingArguments) {
  EXPECT_THROW(Format("{0", {1}), FormatError);
  EXPECT_THROW(Format("0}", {1}), FormatError);
  EXPECT_THROW(Format("{x}", {1}), FormatError);
  EXPECT_THROW(Format("{1}", {1}), FormatError);
}

}  // namespace
}  // namespace Engine
