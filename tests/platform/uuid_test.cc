/*
 * Checks that UUID text is read and written in the standard forms and that random version 4 values
 * do not repeat. The parse cases share one sample value, and an accepted spelling must give
 * exactly that value back. The drawing tests collect UUIDs from one thread, from four threads and
 * from a forked child, and compare them.
 */
#include "platform/uuid.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace halvern {
namespace {

// The arguments are the high and low 64 bits: the first 16 digits of kSampleText, hyphens left
// out, then the last 16.
constexpr Uuid kSample = Uuid::from_u128(0x67e5504410b1426fULL, 0x9247bb680e5fe0c8ULL);
constexpr const char* kSampleText = "67e55044-10b1-426f-9247-bb680e5fe0c8";

struct ParseCase {
  const char* name;
  std::string text;
  bool accepted;  // when accepted, the text names kSample
};

class UuidParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(UuidParseTest, AcceptsOnlyTheStandardForms) {
  const ParseCase& c = GetParam();
  const auto parsed = Uuid::parse(c.text);
  // Stops a failing case here, so an empty result is not dereferenced below.
  ASSERT_EQ(parsed.has_value(), c.accepted) << c.text;
  if (c.accepted) {
    EXPECT_EQ(*parsed, kSample);
  }
}

// Refused texts stay close to an accepted one: MisplacedHyphen still has 36 characters,
// HyphenInSimple still 32. Braces and the urn prefix go only with the hyphenated form, and upper
// case is accepted in the digits but not in the prefix.
INSTANTIATE_TEST_SUITE_P(
    Forms, UuidParseTest,
    testing::Values(ParseCase{"Hyphenated", kSampleText, true},
                    ParseCase{"UpperCase", "67E55044-10B1-426F-9247-BB680E5FE0C8", true},
                    ParseCase{"Simple", "67e5504410b1426f9247bb680e5fe0c8", true},
                    ParseCase{"Braced", "{67e55044-10b1-426f-9247-bb680e5fe0c8}", true},
                    ParseCase{"Urn", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", true},
                    ParseCase{"Empty", "", false},
                    ParseCase{"TooShort", "67e55044-10b1-426f-9247-bb680e5fe0c", false},
                    ParseCase{"TooLong", "67e55044-10b1-426f-9247-bb680e5fe0c80", false},
                    ParseCase{"MisplacedHyphen", "67e5504-410b1-426f-9247-bb680e5fe0c8", false},
                    ParseCase{"HyphenInSimple", "67e5504410b1426f9247bb680e5fe0c-", false},
                    ParseCase{"BadDigit", "67e55044-10b1-426f-9247-bb680e5fe0cg", false},
                    ParseCase{"Surrounded", " 67e55044-10b1-426f-9247-bb680e5fe0c8", false},
                    ParseCase{"BracedSimple", "{67e5504410b1426f9247bb680e5fe0c8}", false},
                    ParseCase{"UnclosedBrace", "{67e55044-10b1-426f-9247-bb680e5fe0c8", false},
                    ParseCase{"UrnSimple", "urn:uuid:67e5504410b1426f9247bb680e5fe0c8", false},
                    ParseCase{"UpperUrn", "URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Uuid, WritesLowerCaseHyphenated) {
  EXPECT_EQ(kSample.to_string(), kSampleText);
  EXPECT_EQ(Uuid::from_u128(0, 1).to_string(), "00000000-0000-0000-0000-000000000001");
  // Every digit, in the high and in the low place of a byte.
  EXPECT_EQ(Uuid::from_u128(0x0123456789abcdef, 0xfedcba9876543210).to_string("x"),
            "x01234567-89ab-cdef-fedc-ba9876543210");
  EXPECT_EQ(Uuid::from_u128(~0ULL, ~0ULL).to_string(), "ffffffff-ffff-ffff-ffff-ffffffffffff");
  EXPECT_EQ(kSample.to_string("exec_"), "exec_" + std::string(kSampleText));
  EXPECT_TRUE(Uuid{}.is_nil());
  EXPECT_FALSE(kSample.is_nil());
}

TEST(Uuid, NewV4CarriesVersionAndVariantAndDiffers) {
  std::set<Uuid> seen;
  for (int i = 0; i < 64; ++i) {
    const Uuid u = Uuid::new_v4();
    // The version is the high half of byte 6 and the variant the top two bits of byte 8. In
    // kSampleText those bytes read 42 and 92, giving 4 and binary 10, which is 2.
    EXPECT_EQ(u.bytes[6] >> 4, 4);
    EXPECT_EQ(u.bytes[8] >> 6, 2);
    EXPECT_EQ(Uuid::parse(u.to_string()), u);
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 64U);
}

// Each thread draws from its own block of randomness: no two threads repeat
// each other's UUIDs.
TEST(Uuid, NewV4DiffersAcrossThreads) {
  // Sized before any thread starts, so the captured references stay valid; each thread appends to
  // its own vector and needs no lock.
  std::vector<std::vector<Uuid>> drawn(4);
  std::vector<std::thread> threads;
  for (auto& uuids : drawn) {
    threads.emplace_back([&uuids] {
      for (int i = 0; i < 40; ++i) uuids.push_back(Uuid::new_v4());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<Uuid> seen;
  for (const auto& uuids : drawn) seen.insert(uuids.begin(), uuids.end());
  // 4 threads of 40 draws; the set merges equal values, so one repeat makes it smaller.
  EXPECT_EQ(seen.size(), 160U);
}

// Regression: a forked child would hand out the UUIDs its parent still held
// unused in the thread's block; a fork empties the child's block.
TEST(Uuid, ForkedChildDrawsOtherUuidsThanItsParent) {
  (void)Uuid::new_v4();  // the parent's block now holds unused bytes
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Uuid uuid = Uuid::new_v4();
    const bool written = write(pipe_ends[1], uuid.bytes.data(), uuid.bytes.size()) == 16;
    // _exit ends the child without returning into the test runner it copied from the parent.
    _exit(written ? 0 : 1);
  }
  // With the parent's write end closed, read reports end of file instead of blocking if the child
  // dies before writing.
  close(pipe_ends[1]);
  Uuid from_child;
  const bool read_all = read(pipe_ends[0], from_child.bytes.data(), from_child.bytes.size()) == 16;
  close(pipe_ends[0]);
  int status = 0;
  // The child is reaped before read_all is checked, so a failed read leaves no zombie.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(read_all);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(Uuid::new_v4(), from_child);
}

}  // namespace
}  // namespace halvern
