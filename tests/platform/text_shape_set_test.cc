// The shape set never turns away a text it was given, at any length (long
// ones included) and whatever its last byte, and turns away texts whose
// length and last byte no added text has.
#include "platform/text_shape_set.h"

#include <gtest/gtest.h>

#include <string>

namespace halvern {
namespace {

TEST(TextShapeSet, HoldsEveryTextAdded) {
  TextShapeSet set;
  for (std::size_t length = 0; length <= 300; length += 7) {
    for (const char last : {'a', 'z', '\0', '\xff'}) {
      std::string text(length, 'x');
      if (length > 0) text.back() = last;
      set.add(text);
      EXPECT_TRUE(set.may_hold(text)) << length << " " << static_cast<int>(last);
    }
  }
}

TEST(TextShapeSet, TurnsAwayOtherShapes) {
  TextShapeSet set;
  set.add("tenant_id");
  set.add("risk_score");
  EXPECT_TRUE(set.may_hold("tenant_id"));
  EXPECT_TRUE(set.may_hold("risk_score"));
  EXPECT_FALSE(set.may_hold("tool_name"));   // the length of tenant_id, another last byte
  EXPECT_FALSE(set.may_hold("risk_level"));  // the length of risk_score, another last byte
  EXPECT_FALSE(set.may_hold(""));
  EXPECT_FALSE(TextShapeSet().may_hold("a"));
}

}  // namespace
}  // namespace halvern
