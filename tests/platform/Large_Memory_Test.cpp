#include "Large_Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

// The C library's settings the program starts again with: the huge-page
// setting added to those given, only where the system gives huge pages on
// request, and never twice.
TEST(Large_Memory, HugePageSettingsAreAddedOnlyWhereTheyHelp) {
  struct TCase {
    const char* settings;
    const char* mode;
    const char* wanted;
  };
  const TCase cases[] = {
      {"", "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "always [madvise] never\n", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=1", "always [madvise] never\n", ""},
      {"glibc.malloc.hugetlb=0", "always [madvise] never\n", ""},  // the user's own choice stays
      {"", "[always] madvise never\n", ""},
      {"", "always madvise [never]\n", ""},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " / " + c.mode);
    EXPECT_EQ(Large_Memory_Huge_Page_Settings(c.settings, c.mode), c.wanted);
  }
}

// In the program started again, the settings it was given are put back,
// so that what it starts does not inherit the added one; a program that was
// not started again keeps its environment as it is.
TEST(Large_Memory, TheGivenSettingsArePutBackAfterTheStart) {
  struct TCase {
    const char* carried;  // nullptr: not started again
    const char* now;
    bool restarted;
    const char* after;  // nullptr: unset
  };
  const TCase cases[] = {
      {"-", "glibc.malloc.hugetlb=1", true, nullptr},
      {"+glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", true,
       "glibc.malloc.arena_max=2"},
      {"+", "glibc.malloc.hugetlb=1", true, ""},
      {nullptr, "glibc.malloc.arena_max=4", false, "glibc.malloc.arena_max=4"},
      {nullptr, nullptr, false, nullptr},
  };
  const char* outer = std::getenv("GLIBC_TUNABLES");
  const std::string outer_value = outer ? outer : "";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.carried ? c.carried : "(not started again)");
    if (c.carried)
      ::setenv(Large_Memory_Given_Settings_Name, c.carried, 1);
    else
      ::unsetenv(Large_Memory_Given_Settings_Name);
    if (c.now)
      ::setenv("GLIBC_TUNABLES", c.now, 1);
    else
      ::unsetenv("GLIBC_TUNABLES");
    EXPECT_EQ(Large_Memory_Restore_Given_Settings(), c.restarted);
    const char* after = std::getenv("GLIBC_TUNABLES");
    if (c.after) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.after);
    } else {
      EXPECT_EQ(after, nullptr);
    }
    EXPECT_EQ(std::getenv(Large_Memory_Given_Settings_Name), nullptr);
  }
  if (outer)
    ::setenv("GLIBC_TUNABLES", outer_value.c_str(), 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
}

// Blocks made and let go one after the other while the heap keeps freed
// memory hold what is written into them, and the heap serves as before
// once that ends.
TEST(Large_Memory, BlocksMadeWhileTheHeapKeepsFreedMemoryHoldTheirData) {
  std::vector<std::uint8_t> kept;
  {
    TLarge_Memory_Reuse reuse;
    for (std::size_t round = 1; round <= 6; ++round) {
      std::vector<std::uint8_t> block(round << 20);
      std::iota(block.begin(), block.end(), std::uint8_t(round));
      ASSERT_EQ(block[12345], std::uint8_t(round + 12345));
      if (round == 3) kept = block;
    }
  }
  auto after = std::make_unique<std::uint32_t[]>(std::size_t(2) << 20);
  after[(std::size_t(2) << 20) - 1] = 7;
  EXPECT_EQ(after[(std::size_t(2) << 20) - 1], 7u);
  ASSERT_EQ(kept.size(), std::size_t(3) << 20);
  EXPECT_EQ(kept[12345], std::uint8_t(3 + 12345));
}
