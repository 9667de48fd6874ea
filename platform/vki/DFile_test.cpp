// Display files read back line by line: what is drawn through the drawing function is listed in order with
// its numbers, queries answer as a device would, and misuse or an unwritable file is reported.
#include "platform/avifile/testing/ScratchFolder.h"
#include "platform/vki/DFile.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// Reads a whole file into a vector with one entry per line and the line ends removed. A file that
// can't be opened gives an empty vector rather than an error, so a missing file shows up as a
// failed comparison in the test.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test gets an empty scratch folder, a text display file named view.vdf in it, and a drawing
// function that draws into that file. The file is set up but not yet open, because opening is part
// of what the tests check.
class DFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Errors left by an earlier test would otherwise be seen by the checks on vut_ErrorLast.
        vut_ErrorClear();
        dfile = vgl_DFileBegin();
        df = vgl_DrawFunBegin();
        vgl_DFileSetFileType(dfile, VGL_DFILE_TEXT);
        vgl_DFileSetFileName(dfile, Path("view.vdf").c_str());
        vgl_DFileDrawFun(dfile, df);
    }
    void TearDown() override {
        // The drawing function goes first, since it was filled from the display file.
        vgl_DrawFunEnd(df);
        vgl_DFileEnd(dfile);
    }
    std::string Path(const char* name) const { return scratch.Path(name); }

    avifile::testing::ScratchFolder scratch{"dfile-test"};
    // A reference into scratch, so it has to be declared after it: members are initialised in the
    // order of declaration.
    const fs::path& dir = scratch.Dir;
    vgl_DFile* dfile = nullptr;
    vgl_DrawFun* df = nullptr;
};

TEST_F(DFileTest, ASmallDrawingIsListedInOrder) {
    ASSERT_EQ(vgl_DFileOpen(dfile), VUT_ENONE);
    df->PositionWindow(0, 0, 200, 100);
    df->SetMode(VGL_ZBUFFER, 0);
    df->Color(1, 0.5f, 0);
    const float square[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    df->Polygon(VGL_POLYGON, 4, square);
    const float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // With n = 3 only the first three corners of square are listed, followed by one normal for
    // each of them.
    df->Polygon(VGL_POLYGON, 3, square, normals);
    df->LineWidth(2);
    const float path[3][3] = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0.25f}};
    df->PolyLine(VGL_LINESTRIP, 3, path);
    df->PolyLine(VGL_LINESEGS, 2, path);
    // Starts at the second point of path, which is why 5 5 0 is expected.
    df->PolyPoint(1, path + 1);
    const float at[3] = {1, 2, 3}, offset[3] = {4, -5, 0};
    // Covers the escapes: quotes and backslashes get a backslash in front, and the two bytes
    // outside ASCII come out as \xB2 and \xE2, so the listing stays plain text.
    df->Text(at, "say \"hi\"\\ \xB2\xE2");
    df->TextDC(at, offset, "x");
    df->Clear();
    EXPECT_EQ(vgl_DrawFunError(df), 0);
    ASSERT_EQ(vgl_DFileClose(dfile), VUT_ENONE);

    const std::vector<std::string> expected = {
        "VKIDISPLAY 1",
        "window 0 0 200 100",
        "mode 1 0",
        "color 1 0.5 0",
        "polygon 0 4 0 0 0 10 0 0 10 10 0 0 10 0",
        "polygon 0 3 0 0 0 10 0 0 10 10 0 normals 0 0 1 0 0 1 0 0 1",
        "linewidth 2",
        "polyline 2 3 0 0 0 5 5 0 10 0 0.25",
        "polyline 3 2 0 0 0 5 5 0",
        "polypoint 1 5 5 0",
        "text 1 2 3 \"say \\\"hi\\\"\\\\ \\xB2\\xE2\"",
        "textdc 1 2 3 4 -5 0 \"x\"",
        "clear",
    };
    EXPECT_EQ(ReadLines(Path("view.vdf")), expected);
    EXPECT_EQ(scratch.Count(), 1u) << "no temporary file is left";
}

// Queries are answered but not listed. The seven lines at the end are the header, window,
// projfrustum, the push, load and pop of the transform, and color.
TEST_F(DFileTest, QueriesAnswerWhatWasSet) {
    int32_t size[2] = {}, viewport[4] = {};
    // Before the file is open and a window is placed, a default size of 640 by 480 is answered.
    df->GetInteger(VGL_WINDOWSIZE, size);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
    ASSERT_EQ(vgl_DFileOpen(dfile), VUT_ENONE);
    df->PositionWindow(10, 10, 110, 60);
    df->GetInteger(VGL_WINDOWSIZE, size);
    df->GetInteger(VGL_VIEWPORT, viewport);
    // The size comes from the window's edges: 110 - 10 = 100 wide and 60 - 10 = 50 high. The
    // viewport follows as x0, x1, y0, y1, starting from 0 rather than from the window's position.
    EXPECT_EQ(size[0], 100);
    EXPECT_EQ(size[1], 50);
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{0, 100, 0, 50}));
    df->ProjFrustum(-1, 1, -1, 1, 1, 10);
    int32_t type = -1;
    df->GetInteger(VGL_PROJTYPE, &type);
    EXPECT_EQ(type, VGL_PROJ_PERSPEC);
    // The translation 3, 4, 5 sits in elements 12 to 14, so m[12] tells the loaded matrix (3) from
    // the one restored by the pop (0).
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    df->XfmPush();
    df->XfmLoad(shift);
    float m[16];
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    EXPECT_EQ(m[12], 3);
    df->XfmPop();
    df->GetFloat(VGL_MODELVIEWMATRIX, m);
    EXPECT_EQ(m[12], 0);
    df->Color(0.25f, 0.5f, 0.75f);
    float colour[3];
    df->GetFloat(VGL_COLOR, colour);
    EXPECT_EQ(colour[2], 0.75f);
    EXPECT_EQ(df->GetMode(VGL_ZBUFFER), 1) << "a device's default";
    ASSERT_EQ(vgl_DFileClose(dfile), VUT_ENONE);
    const std::vector<std::string> lines = ReadLines(Path("view.vdf"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "projfrustum -1 1 -1 1 1 10");
    EXPECT_EQ(lines[4], "xfmload 1 0 0 0 0 1 0 0 0 0 1 0 3 4 5 1");
}

TEST_F(DFileTest, MisuseAndUnwritableFilesAreReported) {
    const float p[1][3] = {{0, 0, 0}};
    df->PolyPoint(1, p);
    EXPECT_EQ(vgl_DrawFunError(df), VUT_EOPERATION) << "drawing before the file is open";
    EXPECT_EQ(vgl_DFileClose(dfile), VUT_EOPERATION);

    // The refused type leaves the earlier text type in place, as the successful open further down
    // shows.
    vgl_DFileSetFileType(dfile, 3);
    EXPECT_EQ(vut_ErrorLast(), VUT_EBADENUM);
    // A second display file is given its settings one at a time, so each open fails for the next
    // reason: no type, no name, then a folder that does not exist.
    vgl_DFile* untyped = vgl_DFileBegin();
    EXPECT_EQ(vgl_DFileOpen(untyped), VUT_EOPERATION);
    vgl_DFileSetFileType(untyped, VGL_DFILE_TEXT);
    EXPECT_EQ(vgl_DFileOpen(untyped), VUT_EOPERATION) << "no name";
    vgl_DFileSetFileName(untyped, (dir / "missing" / "x.vdf").c_str());
    EXPECT_EQ(vgl_DFileOpen(untyped), VUT_EFILE);
    vgl_DFileEnd(untyped);
    EXPECT_EQ(vgl_DFileOpen(nullptr), VUT_ENULLOBJECT);

    ASSERT_EQ(vgl_DFileOpen(dfile), VUT_ENONE);
    EXPECT_EQ(vgl_DFileOpen(dfile), VUT_EOPERATION) << "open already";
    ASSERT_EQ(vgl_DFileClose(dfile), VUT_ENONE);
    EXPECT_EQ(ReadLines(Path("view.vdf")), std::vector<std::string>{"VKIDISPLAY 1"});
    // The failed open must not have created the folder either.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(DFileTest, AnOlderFileStaysUntilTheNewOneIsComplete) {
    // The temporary stream is destroyed at the end of this statement, so the older content is on
    // disk before the display file opens.
    std::ofstream(Path("view.vdf")) << "older\n";
    ASSERT_EQ(vgl_DFileOpen(dfile), VUT_ENONE);
    df->Clear();
    EXPECT_EQ(ReadLines(Path("view.vdf")), std::vector<std::string>{"older"});
    // Ending the display file closes it, which completes the file.
    vgl_DFileEnd(dfile);
    // TearDown ends whatever dfile points to, so it needs a live object again.
    dfile = vgl_DFileBegin();
    EXPECT_EQ(ReadLines(Path("view.vdf")), (std::vector<std::string>{"VKIDISPLAY 1", "clear"}));
}
} // namespace
