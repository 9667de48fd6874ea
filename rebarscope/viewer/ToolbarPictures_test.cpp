// The window's button pictures: one for every index the window's buttons use, each its own.
#include "rebarscope/viewer/ToolbarPictures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vcl/ImgList.h"

namespace rebarscope {
namespace {

TEST(ToolbarPictures, EveryUsedIndexHasAPictureOfItsOwnAndTheRestAreBlank) {
    const auto blank = [](const std::vector<uint32_t>& p) {
        return std::all_of(p.begin(), p.end(), [](uint32_t c) { return (c >> 24) == 0; });
    };
    std::vector<std::vector<uint32_t>> drawn;
    for (int32_t i = -1; i <= ToolbarPictureCount; ++i) {
        const std::vector<uint32_t> p = ToolbarPicture(i);
        ASSERT_EQ(p.size(), static_cast<size_t>(ToolbarPictureSize * ToolbarPictureSize)) << i;
        const bool used = (i >= 0 && i <= 9) || (i >= 15 && i < ToolbarPictureCount);
        EXPECT_EQ(blank(p), !used) << i;
        if (!used) continue;
        // Enough ink to be told apart at a glance, and never the same as another button's.
        const auto ink = std::count_if(p.begin(), p.end(), [](uint32_t c) { return (c >> 24) != 0; });
        EXPECT_GT(ink, 12) << i;
        for (const auto& other : drawn)
            EXPECT_NE(p, other) << i;
        drawn.push_back(p);
    }
    vcl::TImageList list(nullptr);
    list.SetSize(ToolbarPictureSize, ToolbarPictureSize);
    AddToolbarPictures(&list);
    EXPECT_EQ(list.Count(), ToolbarPictureCount);
}

} // namespace
} // namespace rebarscope
