#include "screen/alloc_notify.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "screen/display.h"
#include "screen/text_screen.h"
#include "screen/video_state.h"

namespace quarvel {
namespace {

TEST(AllocNotifyTest, ABlockThatCannotBeHadThrowsInsteadOfReturningNull) {
#ifdef QUARVEL_SANITIZED
  GTEST_SKIP() << "AddressSanitizer ends the process on an impossible allocation instead of failing it";
#endif
  // More than any heap can give: the request fails without touching memory.
  constexpr std::size_t kHuge = static_cast<std::size_t>(1) << 62;
  EXPECT_THROW(AllocOrNotify(kHuge), std::bad_alloc);
  EXPECT_THROW(AllocZeroedOrNotify(kHuge, 4), std::bad_alloc);
  void* block = AllocZeroedOrNotify(0, 0);  // an empty request still gives a block
  ASSERT_NE(block, nullptr);
  std::free(block);
}

TEST(AllocNotifyTest, TheNoticeClearsTheScreenAndStandsTopLeft) {
  InitVideoWithSize(25, 80);
  StartDisplay(DisplayMode::kNone, false);
  PutText(10, 10, 0x1F, "old text");
  ShowOutOfMemoryNotice();
  const char* notice = "Out of memory..";
  for (int i = 0; notice[i] != 0; ++i) EXPECT_EQ(CellAt(0, i), 0x0700 | static_cast<std::uint8_t>(notice[i])) << i;
  EXPECT_EQ(CellAt(10, 10), 0x0720);
  EXPECT_EQ(videoState.cursorRow, 0);
  EXPECT_EQ(videoState.cursorColumn, 2);
}

}  // namespace
}  // namespace quarvel
