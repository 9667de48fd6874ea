// The animation export: the options dialog driven as the user would, the GIF read back by giflib, the AVI
// parsed chunk by chunk with its motion-JPEG frames decoded, and the failures that must write nothing.
#include "fieldscope/view/ExportAnimation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fieldscope/render/RendBuf3DDevice.h"
#include "fieldscope/view/testing/ViewHost.h"
#include "platform/avifile/testing/RiffReader.h"
#include "platform/avifile/testing/ScratchFolder.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/testing/PictureDecoders.h"
#include "platform/win32/Input.h"

using ::testing::HasSubstr;
using namespace testing_view;

namespace {

// The colour of frame k.
const float kFrameColours[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}};
// The components are 0 or 1, so scaling by 255 gives exact channel values: frame 3 is 255, 255, 0.
uint32_t FrameRgb(int k) {
    return Rgb(int(kFrameColours[k][0] * 255), int(kFrameColours[k][1] * 255),
               int(kFrameColours[k][2] * 255));
}

class ExportAnimationTest : public ViewTest {
protected:
    // The view is 48 by 32, the size the GIF test expects back and the AVI test uses to decode raw
    // frames. Pixel (24, 16) used there is its centre.
    void SetUp() override {
        ViewTest::SetUp();
        host = std::make_unique<ViewHost>(RUNTIME_CLASS(CFieldscope), 48, 32);
        ASSERT_NE(host->view, nullptr);
    }
    void TearDown() override {
        // The host goes before the base class tears down, the reverse of the order in SetUp.
        host.reset();
        ViewTest::TearDown();
    }

    // Writes `frames` frames, frame k cleared to colour k; the frames drawn are noted.
    bool Write(const AString& file, const AnimationExportOptions& options, double rate, int frames = 5) {
        CRendBuf3DDevice device(host->view);
        // Cleared for each call, so drawn describes the latest Write alone, and stays empty when
        // the export is refused before drawing.
        drawn.clear();
        return WriteAnimationFile(
            device, file, options, rate, [&] { return frames; },
            [&](int k) {
                drawn.push_back(k);
                // The modulo lets an animation be longer than the colour table: frame 5 would be
                // red again.
                const float rgba[4] = {kFrameColours[k % 5][0], kFrameColours[k % 5][1],
                                       kFrameColours[k % 5][2], 1};
                device.GetDrawFun()->Background(rgba);
                device.GetDrawFun()->Clear();
            });
    }

    std::unique_ptr<ViewHost> host;
    std::vector<int> drawn;
    avifile::testing::ScratchFolder scratch{"animation"};
};

// Runs the dialog with the script acting on it, then presses OK with the mouse.
INT_PTR RunDialog(CExportAnimation& dialog, std::function<void(HWND)> act) {
    win32::GetResponder().DriveModal(
        [&] {
            HWND hwnd = dialog.m_hWnd;
            act(hwnd);
            HWND ok = GetDlgItem(hwnd, IDOK);
            RECT r;
            GetClientRect(ok, &r);
            // Half the client width and height put the click in the middle of the button.
            win32::Click(ok, win32::MouseButton::Left, r.right / 2, r.bottom / 2);
        },
        "Animation Options");
    return dialog.DoModal();
}

} // namespace

TEST_F(ExportAnimationTest, TheDialogPreselectsVideo1AndEnablesTheFieldsOfItsKind) {
    for (bool gif : {true, false}) {
        CExportAnimation dialog(gif);
        bool factorOn = false, typeOn = false, loopsOn = false;
        std::string selected;
        ASSERT_EQ(RunDialog(dialog,
                            [&](HWND hwnd) {
                                // The states are read inside the script because the controls no
                                // longer exist once DoModal has returned.
                                factorOn =
                                    IsWindowEnabled(GetDlgItem(hwnd, IDC_ANIMATION_COMPRESSION_FACTOR));
                                typeOn = IsWindowEnabled(GetDlgItem(hwnd, IDC_ANIMATION_COMPRESSION_TYPE));
                                loopsOn = IsWindowEnabled(GetDlgItem(hwnd, IDC_ANIMATION_NUM_LOOPS));
                                selected =
                                    win32::GetWindowText(GetDlgItem(hwnd, IDC_ANIMATION_COMPRESSION_TYPE));
                            }),
                  IDOK);
        EXPECT_EQ(factorOn, !gif);
        EXPECT_EQ(typeOn, !gif);
        EXPECT_EQ(loopsOn, gif);
        EXPECT_EQ(selected, "Microsoft Video 1");
        // Nothing was changed in the dialog, so these are the defaults after a round trip through
        // the controls.
        EXPECT_EQ(dialog.m_compressionType, kCompressionVideo1);
        EXPECT_EQ(dialog.GetQuality(), kDefaultQuality);
        EXPECT_EQ(dialog.m_compressionFactor, "85");
    }
}

TEST_F(ExportAnimationTest, OKTakesTheTypeByTheChosenNameAndTheTypedFields) {
    // Listed in the row order of the combo box, so types[row] is what OnOK must make of that row's
    // name.
    const int types[] = {kCompressionIndeo, kCompressionCinepak, kCompressionVideo1, kCompressionNone};
    for (int row = 0; row < 4; ++row) {
        CExportAnimation dialog(false);
        ASSERT_EQ(RunDialog(dialog,
                            [&](HWND hwnd) {
                                // Setting the row by message sends the dialog no selection notice;
                                // the type still comes out right because OnOK reads the text
                                // shown.
                                SendDlgItemMessage(hwnd, IDC_ANIMATION_COMPRESSION_TYPE, CB_SETCURSEL, row,
                                                   0);
                                SetFocus(GetDlgItem(hwnd, IDC_ANIMATION_COMPRESSION_FACTOR));
                                // Selects the whole text, so that typing 60 replaces the preset 85
                                // instead of adding to it.
                                SendDlgItemMessage(hwnd, IDC_ANIMATION_COMPRESSION_FACTOR, EM_SETSEL, 0, -1);
                                win32::TypeText("60");
                                win32::Click(GetDlgItem(hwnd, IDC_ANIMATION_GRAYSCALE),
                                             win32::MouseButton::Left, 4, 4);
                            }),
                  IDOK);
        EXPECT_EQ(dialog.m_compressionType, types[row]) << row;
        const AnimationExportOptions options = AnimationExportOptions::From(dialog);
        EXPECT_EQ(options.quality, 60);
        EXPECT_EQ(options.grayscale, 1);
        EXPECT_FALSE(options.gif);
    }
}

TEST_F(ExportAnimationTest, TheQualityIs85ForNoNumberOrZeroAndHeldWithinAJpegsRange) {
    // The last two cases fix how text is parsed: blanks around a number are accepted, while an
    // exponent makes it no number and gives the default.
    const std::pair<const char*, int> cases[] = {{"", 85},     {"abc", 85}, {"0", 85},  {"50", 50},
                                                 {"150", 100}, {"-5", 1},   {" 7 ", 7}, {"1e3", 85}};
    for (const auto& [text, quality] : cases) {
        CExportAnimation dialog(false);
        // The member is set directly and the dialog is not shown, since GetQuality reads nothing
        // but this text.
        dialog.m_compressionFactor = text;
        EXPECT_EQ(dialog.GetQuality(), quality) << text;
    }
}

TEST_F(ExportAnimationTest, TheGifHoldsEveryFrameInItsColourWithTheRatesDelayAndTheLoops) {
    struct Case {
        int loops;
        double rate;
        // GIF delays count hundredths of a second: 100/4 is 25, 100/3 comes to 33 and 100/100 is
        // 1.
        int delay;
    } cases[] = {{0, 4, 25}, {3, 3, 33}, {70000, 100, 1}};
    for (const Case& c : cases) {
        // The accented letter checks that the UTF-8 path survives the writer and the check that
        // the file exists.
        const std::string path = scratch.Path("animación-" + std::to_string(c.loops) + ".gif");
        AnimationExportOptions options;
        options.numLoops = c.loops;
        ASSERT_TRUE(Write(AString(path), options, c.rate));
        const vki_testing::GifContent gif = vki_testing::DecodeGif(path);
        ASSERT_TRUE(gif.ok);
        ASSERT_EQ(gif.frames.size(), 5u);
        EXPECT_EQ(gif.width, 48);
        EXPECT_EQ(gif.height, 32);
        EXPECT_EQ(gif.loops, c.loops > 65535 ? 65535 : c.loops);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(gif.controls[size_t(k)].DelayTime, c.delay) << k;
            // The mask drops the top byte, leaving the colour. The tolerance of 8 allows for small
            // colour shifts in the GIF's palette.
            EXPECT_TRUE(Near(gif.frames[size_t(k)].Pixel(24, 16) & 0xFFFFFF, FrameRgb(k), 8)) << k;
        }
    }
    // This looks at the last case alone, and shows that each frame was drawn once and in order.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ExportAnimationTest, GreyFramesOfAGif) {
    const std::string path = scratch.Path("grey.gif");
    AnimationExportOptions options;
    options.grayscale = 1;
    ASSERT_TRUE(Write(AString(path), options, 10, 2));
    const vki_testing::GifContent gif = vki_testing::DecodeGif(path);
    ASSERT_EQ(gif.frames.size(), 2u);
    // Frame 1 is pure green, so its three channels can be equal only if the frame was turned grey.
    const uint32_t green = gif.frames[1].Pixel(3, 3);
    EXPECT_EQ(PixelRed(green), PixelGreen(green));
    EXPECT_EQ(PixelGreen(green), PixelBlue(green));
}

TEST_F(ExportAnimationTest, TheAviHasTheRateTheFramesAndTheirColours) {
    struct Case {
        int compression;
        const char* handler;
        // In an AVI the chunk suffix tells the kind of data: dc for compressed frames, db for
        // uncompressed bitmaps.
        const char* chunk;
    } cases[] = {{kCompressionVideo1, "MJPG", "00dc"}, {kCompressionNone, "DIB ", "00db"}};
    for (const Case& c : cases) {
        const std::string path = scratch.Path("video-" + std::to_string(c.compression) + ".avi");
        AnimationExportOptions options;
        options.gif = false;
        options.compressionType = c.compression;
        ASSERT_TRUE(Write(AString(path), options, 8));
        avifile::testing::RiffReader avi(path);
        EXPECT_EQ(avi.Form, "AVI ");
        const size_t avih = avifile::testing::RiffReader::Data(avi.Find("avih"));
        // 1000000 microseconds divided by 8 frames per second is 125000.
        EXPECT_EQ(avi.U32(avih), 125000u); // microseconds per frame
        EXPECT_EQ(avi.U32(avih + 16), 5u); // total frames
        const size_t strh = avifile::testing::RiffReader::Data(avi.Find("strh"));
        EXPECT_EQ(avi.Tag(strh), "vids");
        // The stream header starts with the four-byte stream type, and the handler's code follows
        // it.
        EXPECT_EQ(avi.Tag(strh + 4), c.handler);
        const auto index = avi.Index();
        ASSERT_EQ(index.size(), 5u);
        // Index offsets count from the movi tag, which follows the 8 bytes of list id and size.
        // Each frame's data in turn starts 8 bytes into its chunk, after the id and size there.
        const size_t movi = avi.Find("movi").offset + 8;
        for (int k = 0; k < 5; ++k) {
            const auto& entry = index[size_t(k)];
            EXPECT_EQ(entry.id, c.chunk);
            const auto* start = avi.Bytes.data() + movi + entry.offset + 8;
            const std::vector<uint8_t> bytes(start, start + entry.size);
            uint32_t centre = 0;
            // Uncompressed frames are raw bitmap rows without a size, so the 48 by 32 must be
            // given; JPEG data carries its own.
            if (c.compression == kCompressionNone) {
                centre = vki_testing::FromDib(bytes.data(), 48, 32).Pixel(24, 16) & 0xFFFFFF;
            } else {
                centre = vki_testing::DecodeJpeg(bytes).Pixel(24, 16) & 0xFFFFFF;
            }
            // Somewhat wider than for the GIF, since JPEG coding is lossy.
            EXPECT_TRUE(Near(centre, FrameRgb(k), 10)) << c.handler << " frame " << k;
        }
    }
}

TEST_F(ExportAnimationTest, NoRateAboveZeroRefusesTheExportWithABoxAndWritesNothing) {
    for (bool gif : {true, false})
        for (double rate : {0.0, -2.0}) {
            const std::string path = scratch.Path(gif ? "a.gif" : "a.avi");
            AnimationExportOptions options;
            options.gif = gif;
            // The answer has to be waiting before Write, because the error box opens inside that
            // call.
            win32::GetResponder().AnswerMessageBox(IDOK, "must be above 0");
            EXPECT_FALSE(Write(AString(path), options, rate));
            EXPECT_FALSE(std::filesystem::exists(path));
            // No frame was even drawn, so the rate is tested before the loop.
            EXPECT_TRUE(drawn.empty());
            EXPECT_THAT(win32::GetResponder().Log().back().Request.Text, HasSubstr(path));
        }
}

TEST_F(ExportAnimationTest, AFileThatCannotBeWrittenGivesABoxNamingItAndNoFile) {
    for (bool gif : {true, false}) {
        // The folder "missing" is not created, so the GIF fails at its first write and the AVI
        // already at opening, which covers both error paths.
        const std::string path = scratch.Path("missing/folder.") + (gif ? "gif" : "avi");
        AnimationExportOptions options;
        options.gif = gif;
        win32::GetResponder().AnswerMessageBox(IDOK, path);
        EXPECT_FALSE(Write(AString(path), options, 5));
        EXPECT_EQ(scratch.Count(), 0u);
        // The mask picks the icon bits out of the message box flags; 0x10 is the error icon.
        EXPECT_EQ(win32::GetResponder().Log().back().Request.Flags & 0xF0u, 0x10u);
    }
}

TEST_F(ExportAnimationTest,
       AFailureAfterTheFirstFrameTakesThePartFileAwayButAFailedFirstWriteKeepsAnOldFile) {
    // A GIF frame of another size than the file's is refused by the writer.
    const std::string path = scratch.Path("part.gif");
    {
        CRendBuf3DDevice small(host->view);
        AnimationExportOptions options;
        int calls = 0;
        win32::GetResponder().AnswerMessageBox(IDOK, "could not be written");
        EXPECT_FALSE(WriteAnimationFile(
            small, AString(path), options, 5, [] { return 3; },
            [&](int) {
                // Frame 0 is written at full size, then the window shrinks during the second draw
                // and the append fails. The file was begun by this export, so it must be gone; the
                // third frame is not reached.
                if (++calls == 2) small.GetDrawFun()->PositionWindow(0, 0, 20, 20);
            }));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // export starts.
    std::ofstream(path) << "kept";
    win32::GetResponder().AnswerMessageBox(IDOK, "no frames");
    // The default options choose GIF, which touches the file first when frame 0 is written. With 0
    // frames that does not happen, so the old text stays; an AVI export would already have emptied
    // it on opening.
    EXPECT_FALSE(Write(AString(path), AnimationExportOptions(), 5, 0));
    std::ifstream in(path);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");
}
