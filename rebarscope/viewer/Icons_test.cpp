// The icon form's lists: their sizes, one distinct picture per entity type the host builds, and the form
// variable that lives as long as the form.
#include "rebarscope/viewer/Icons.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/win32/Picture.h"
#include "platform/win32/testing/HeadlessTest.h"
#include "rebarscope/model/PropCodes.h"

namespace rebarscope {
namespace {

class IconsTest : public win32::testing::HeadlessTest {};

// Opaque pixels of a picture.
size_t Inked(const std::vector<uint32_t>& Pixels) {
    return static_cast<size_t>(
        std::count_if(Pixels.begin(), Pixels.end(), [](uint32_t p) { return p >> 24; }));
}

TEST_F(IconsTest, ElementTypesHaveOnePictureEachAtTheirNumber) {
    {
        auto form = vcl::CreateOwned<TIconsForm>(nullptr);
        EXPECT_EQ(IconsForm, form.get());
        EXPECT_EQ(form->Caption(), "Icons");
        for (vcl::TImageList* list : {form->ilStandard, form->ilEntType, form->ilMain}) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->Owner(), form.get());
            EXPECT_EQ(list->Width(), 16);
            EXPECT_EQ(list->Height(), 16);
            EXPECT_GT(list->Count(), 0);
            for (int32_t i = 0; i < list->Count(); ++i)
                EXPECT_GT(Inked(list->Pixels(i)), 20u) << i;
        }
        ASSERT_EQ(form->ilEntType->Count(), 256);
        EXPECT_EQ(form->ilStandard->Count(), 4);
        EXPECT_EQ(form->ilMain->Count(), 4);

        // Every type the host builds has a picture of its own; the rest share the plain block's shape.
        const uint8_t built[] = {EntType::Door,         EntType::Window,
                                 EntType::WallHole,     EntType::LinkBeam,
                                 EntType::Column,       EntType::Beam,
                                 EntType::Slab,         EntType::SlabHole,
                                 EntType::StripFooting, EntType::IsolatedFooting,
                                 EntType::Raft,         EntType::Pile,
                                 EntType::PileCap,      EntType::Axis,
                                 EntType::Sump,         EntType::Wall,
                                 EntType::EmbeddedBeam, EntType::RingBeam};
        std::set<std::vector<uint32_t>> seen;
        for (uint8_t t : built) {
            EXPECT_EQ(form->ilEntType->Pixels(t), EntTypePicture(t)) << int(t);
            EXPECT_TRUE(seen.insert(EntTypePicture(t)).second) << "type " << int(t) << " repeats a picture";
        }
        EXPECT_FALSE(seen.count(EntTypePicture(1)));
        EXPECT_EQ(Inked(EntTypePicture(1)), Inked(EntTypePicture(200)));

        // A strip of the built types' pictures, eight times enlarged, to look at.
        const int32_t scale = 8, n = static_cast<int32_t>(std::size(built));
        Picture strip(n * 16 * scale, 16 * scale, PixelRGB(255, 255, 255));
        for (int32_t i = 0; i < n; ++i) {
            const std::vector<uint32_t>& px = form->ilEntType->Pixels(built[i]);
            for (int32_t y = 0; y < 16 * scale; ++y)
                for (int32_t x = 0; x < 16 * scale; ++x) {
                    const uint32_t p = px[static_cast<size_t>(y / scale * 16 + x / scale)];
                    if (p >> 24) strip.SetPixel(i * 16 * scale + x, y, p & 0xFFFFFF);
                }
        }
        WritePng("icons-element-types.png", strip);
    }
    EXPECT_EQ(IconsForm, nullptr) << "the form variable outlived its form";
}

} // namespace
} // namespace rebarscope
