// The document-based view's files and windows: export through the save dialog to every built-in picture
// type (each file decoded with the real decoder), host types and failures, import routing, the clipboard
// picture, restoring the displayed drawings from a window block, the fit-selection enable rules, and a
// split child frame with four live views of one document.
#include "fieldscope/view/BasicDocBased3DView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "fieldscope/view/ChildFrame3D.h"
#include "fieldscope/view/ViewDialogHolder.h"
#include "fieldscope/view/testing/DocFixtures.h"
#include "fieldscope/view/testing/FixtureColorKey.h"
#include "platform/avifile/testing/ScratchFolder.h"
#include "platform/vki/testing/PictureDecoders.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/CommDlg.h"
#include "platform/win32/Responder.h"
#include "platform/zorvik/Assert.h"
#include "platform/zorvik/FileExtension.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace testing_view;

namespace {

// The view's client pixel at (x, y) from the top, as a decoded file holds it.
uint32_t TopDown(const Picture& picture, int x, int y) {
    // Keeps the low 24 bits, so whatever a decoder leaves in the top byte does not count when
    // colours are compared.
    return picture.Pixel(x, y) & 0xFFFFFF;
}

// Gives the file tests a picture whose pixels can be predicted: green in the middle, white at the
// corners. Commands are answered by the scripted responder, and files land in a folder that
// belongs to the fixture.
class DocViewFilesTest : public DocTest {
protected:
    // One window of 101 x 81 showing a green quad over the centre on a white background, unlit.
    FixtureDocView* OpenPictureWindow() {
        FixtureDocView* view = OpenWindow(101, 81);
        // A helper that returns a value cannot use ASSERT macros, so a failed window is passed on
        // as null and each test asserts on it.
        if (!view) return nullptr;
        float white[3] = {1, 1, 1};
        view->SetPlainBakColor(white);
        // Without lighting the quad keeps its plain colour, which the exact comparisons for BMP
        // and TIFF rely on.
        view->SetNeedLights(false);
        view->ShowDrawing(AddDrawing("quad", 0, 1, 0));
        return view;
    }
    // Answers a reference to the newest log entry. The log must hold one, so call this only after
    // a command that has raised a dialog or message box.
    const win32::WaitRecord& LastWait() const { return win32::GetResponder().Log().back(); }

    avifile::testing::ScratchFolder scratch{"docview"};
};

// Runs the export command once per picture type and decodes the file it leaves, so the dialog's
// settings and the pixels written are checked together.
TEST_F(DocViewFilesTest, ExportWithoutHostTypesOffersTheBuiltInTypesAndWritesEach) {
    FixtureDocView* view = OpenPictureWindow();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        std::function<Picture(const std::string&)> decode;
        // How far a colour may be off. JPEG is lossy and GIF is limited to a palette, while the
        // zeros for BMP and TIFF demand exact colours.
        int tolerance;
    } cases[] = {
        {"p.jpg", [](const std::string& p) { return vki_testing::DecodeJpeg(vki_testing::ReadBytes(p)); },
         12},
        {"p.gif",
         [](const std::string& p) {
             // A file without frames gives a default Picture instead of an access past the end of
             // the frame list.
             auto gif = vki_testing::DecodeGif(p);
             return gif.frames.empty() ? Picture() : gif.frames[0];
         },
         8},
        {"p.bmp", [](const std::string& p) { return vki_testing::DecodeBmp(p); }, 0},
        {"p.tif", [](const std::string& p) { return vki_testing::DecodeTiff(p); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is queued before the command, because the dialog opens and closes inside
        // Command and takes its answer there.
        win32::GetResponder().AnswerDialog(IDOK, scratch.Path(c.name));
        Command(frames[0], 41061);
        const win32::WaitRequest& request = LastWait().Request;
        EXPECT_EQ(request.Caption, "Export File");
        // The host named no export types, so the filter holds just the built-in entries, each a
        // label and a pattern separated by bars.
        EXPECT_EQ(request.Text, "JPEG Image(*.jpg)|*.jpg|GIF Image(*.gif)|*.gif|Bitmap Image(*.bmp)|*.bmp|"
                                "TIFF Image(*.tif)|*.tif|Display File(*.vdf)|*.vdf");
        // The default extension is that of the first filter entry: jpg here, avi once the host
        // puts its own type in front.
        EXPECT_THAT(request.Detail, HasSubstr("default extension jpg"));
        // A save dialog must accept a name that does not exist yet, but has to ask before
        // replacing a file that does.
        EXPECT_EQ(request.Flags & OFN_FILEMUSTEXIST, 0u);
        EXPECT_NE(request.Flags & OFN_OVERWRITEPROMPT, 0u);
        const Picture picture = c.decode(scratch.Path(c.name));
        ASSERT_EQ(picture.Width, 101);
        ASSERT_EQ(picture.Height, 81);
        // With 101 x 81 pixels, (50, 40) is the exact middle, with 50 columns and 40 rows on
        // either side, so it lies well inside the quad.
        EXPECT_TRUE(Near(TopDown(picture, 50, 40), Rgb(0, 255, 0), c.tolerance))
            << std::hex << TopDown(picture, 50, 40);
        EXPECT_TRUE(Near(TopDown(picture, 1, 1), Rgb(255, 255, 255), c.tolerance));
    }
    // The built-in types are written by the view itself; the host's export hook must not have been
    // called for them.
    EXPECT_TRUE(view->customExports.empty());

    // The display file records the drawing operations instead of pixels.
    win32::GetResponder().AnswerDialog(IDOK, scratch.Path("p.vdf"));
    Command(frames[0], 41061);
    std::ifstream in(scratch.Path("p.vdf"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "VKIDISPLAY 1");
    // Reads on from where getline stopped, so the header line is no longer part of this text.
    const std::string rest((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(rest, HasSubstr("color 0 1 0"));
    EXPECT_THAT(rest, HasSubstr("polygon"));
}

// Checks both ways an animation type can arrive: directly at OnSaveImage, which refuses it, and
// through the dialog, which hands it to the host.
TEST_F(DocViewFilesTest, AnimationsAndHostTypesReachTheHostsExport) {
    FixtureDocView* view = OpenPictureWindow();
    ASSERT_NE(view, nullptr);
    view->exportTypes = {FileExtension::k_AVIFile};
    EXPECT_FALSE(view->OnSaveImage(AString(scratch.Path("a.gif").c_str()), FileExtension::k_AnimatedGIFFile));
    EXPECT_FALSE(view->OnSaveImage(AString(scratch.Path("a.avi").c_str()), FileExtension::k_AVIFile));
    EXPECT_EQ(scratch.Count(), 0u) << "nothing written for animations";

    // The answer has no extension on purpose: the host must receive movie.avi, completed with the
    // default extension.
    win32::GetResponder().AnswerDialog(IDOK, scratch.Path("movie"));
    Command(frames[0], 41061);
    // The host's types stand before the built-in ones and so also decide the default extension.
    EXPECT_THAT(LastWait().Request.Text, testing::StartsWith("AVI Movie(*.avi)|*.avi|JPEG Image"));
    EXPECT_THAT(LastWait().Request.Detail, HasSubstr("default extension avi"));
    EXPECT_THAT(view->customExports, ElementsAre(std::pair<std::string, int>{scratch.Path("movie.avi"), 74}));

    // Cancelling must not reach the host, so the count stays at the one export made above.
    win32::GetResponder().AnswerDialog(IDCANCEL);
    Command(frames[0], 41061);
    EXPECT_EQ(view->customExports.size(), 1u);
}

// Separates the two layers: OnSaveImage only reports false, while the menu command turns that
// failure into a message box.
TEST_F(DocViewFilesTest, AnUnwritablePathGivesAnErrorBoxNamingTheFile) {
    FixtureDocView* view = OpenPictureWindow();
    ASSERT_NE(view, nullptr);
    // The folder is never created, so the file cannot be opened for writing.
    const std::string bad = scratch.Path("missing-folder/p.jpg");
    EXPECT_FALSE(view->OnSaveImage(AString(bad.c_str()), FileExtension::k_JPEGFile));
    // Two waits are expected in this order, the save dialog and then the error box. Pending()
    // being 0 at the end proves that both answers were used.
    win32::GetResponder().AnswerDialog(IDOK, bad);
    win32::GetResponder().AnswerMessageBox(IDOK, bad);
    Command(frames[0], 41061);
    EXPECT_EQ(LastWait().Request.Kind, win32::WaitKind::MessageBox);
    // The mask keeps the icon bits of the message box style; 0x10 is the error icon.
    EXPECT_EQ(LastWait().Request.Flags & 0xF0u, 0x10u);
    EXPECT_EQ(win32::GetResponder().Pending(), 0u);
    EXPECT_TRUE(view->customExports.empty());
}

// Covers the plain import first, then the one with the host's extra check box, then a cancelled
// dialog.
TEST_F(DocViewFilesTest, ImportOffersTheHostsTypesAndRoutesByTheOption) {
    FixtureDocView* view = OpenPictureWindow();
    ASSERT_NE(view, nullptr);
    view->importTypes = {FileExtension::k_JPEGFile, FileExtension::k_BMPFile};
    // Filter indexes count from 1, so 2 preselects the bitmap entry. The answer is a .JPG name all
    // the same and arrives as type 75, not 76: the name's extension decides, even in upper case.
    view->importIndex = 2;
    win32::GetResponder().AnswerDialog(IDOK, "/data/Photo.JPG");
    Command(frames[0], 41063);
    const win32::WaitRequest& request = LastWait().Request;
    EXPECT_EQ(request.Caption, "Import File");
    EXPECT_EQ(request.Text, "JPEG Image (*.jpg)|*.jpg|Bitmap Image (*.bmp)|*.bmp");
    EXPECT_THAT(request.Detail, HasSubstr("filter index 2"));
    // Of the three flags masked out here, the file must exist and the read-only box is hidden; the
    // overwrite prompt belongs to saving and must be off.
    EXPECT_EQ(request.Flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
              OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    // The recorded name has no option suffix, because without an option text the import goes to
    // the overload that takes no check box state.
    EXPECT_THAT(view->imports, ElementsAre(std::pair<std::string, int>{"/data/Photo.JPG", 75}));

    // With the host's option the dialog shows its check box and the box's state reaches the host.
    view->importOption = AString(L"Merge into the model");
    // Both states are tried, so a host that got a constant instead of the box's state would fail
    // one of the rounds.
    for (bool checked : {true, false}) {
        win32::GetResponder().AnswerDialog(IDOK, "/data/x.bmp", checked);
        Command(frames[0], 41063);
        EXPECT_THAT(LastWait().Request.Detail, HasSubstr("check box Merge into the model"));
        EXPECT_EQ(view->imports.back(),
                  (std::pair<std::string, int>{checked ? "/data/x.bmp +option" : "/data/x.bmp -option", 76}));
    }
    win32::GetResponder().AnswerDialog(IDCANCEL);
    Command(frames[0], 41063);
    // One plain import and two with the option make three; the cancelled dialog adds none.
    EXPECT_EQ(view->imports.size(), 3u);
}

// Reads the clipboard block as another program would: a header of 40 bytes followed directly by
// the pixel rows.
TEST_F(DocViewFilesTest, CopyImagePutsAPaddedBottomUpDibOnTheClipboard) {
    FixtureDocView* view = OpenPictureWindow();
    ASSERT_NE(view, nullptr);
    Command(frames[0], 41062);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard keeps ownership of this handle, so the test locks and unlocks it but never
    // frees it.
    HANDLE block = GetClipboardData(CF_DIB);
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 101);
    EXPECT_EQ(header.biHeight, 81);
    EXPECT_EQ(header.biBitCount, 24);
    // A row needs 101 * 3 = 303 bytes and is padded to the next multiple of four, 304. With 81
    // rows that makes 24624 bytes.
    EXPECT_EQ(header.biSizeImage, 304u * 81) << "rows of 101 pixels take 304 bytes";
    // Only a lower bound is checked, because GlobalSize may report more than was asked for.
    EXPECT_GE(GlobalSize(block), 40u + 304u * 81);
    // At 24 bits there is no colour table, so the pixels start right behind the header.
    const Picture picture = vki_testing::FromDib(bytes + 40, 101, 81);
    EXPECT_TRUE(Near(TopDown(picture, 50, 40), Rgb(0, 255, 0)));
    // This is the last pixel of the last row; a wrong row length would shift it furthest from its
    // place.
    EXPECT_TRUE(Near(TopDown(picture, 100, 80), Rgb(255, 255, 255)));
    GlobalUnlock(block);
    CloseClipboard();
}

// Writes one window's displayed drawings, then feeds a hand-made list of names to a second window
// to check each rule of the restore.
TEST_F(DocViewFilesTest, RestoringTheWindowShowsTheNamedDrawingsByTheRules) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    NamedFixture* a = AddDrawing("a", 1, 0, 0);
    NamedFixture* b = AddDrawing("b", 0, 1, 0);
    NamedFixture* c = AddDrawing("c", 0, 0, 1);
    NamedFixture* fixed = AddDrawing("fixed", 1, 1, 0);
    // Marks a drawing that a restore has to pass over even when its name is in the list.
    fixed->restorable = false;
    // Shown as b then a, against the order of creation, to prove that the block keeps the display
    // order.
    view->ShowDrawing(std::vector<const INamedDrawing3D*>{b, a});
    io::CBlock_func written(AString(L"Window"));
    view->WriteWindowPosition(written);
    io::CBlock_vec names{AString(BasicDocBased3DView::kDrawingsVector)};
    written >> names;
    ASSERT_TRUE(written.GetStatus());
    EXPECT_THAT(names.Items(),
                ElementsAre(io::CBlock_element(AString(L"b")), io::CBlock_element(AString(L"a"))));

    // Another window: c shown (not named: goes), the names with a duplicate, an unknown and a fixed one.
    FixtureDocView* other = OpenWindow();
    ASSERT_NE(other, nullptr);
    other->ShowDrawing(c);
    io::CBlock_func block(AString(L"Window"));
    io::CBlock_vec restore{AString(BasicDocBased3DView::kDrawingsVector)};
    restore << AString(L"a") << AString(L"nobody") << AString(L"a") << AString(L"fixed") << AString(L"b");
    block << restore;
    other->ReadWindowPosition(block);
    // The names a, nobody, a, fixed, b shrink to a, b: the unknown and the fixed one are passed
    // over, and the second a adds nothing.
    EXPECT_THAT(other->GetVisibleDrawings(), ElementsAre(a, b));

    // Without the vector the list stays as it is.
    io::CBlock_func empty(AString(L"Window"));
    other->ReadWindowPosition(empty);
    EXPECT_THAT(other->GetVisibleDrawings(), ElementsAre(a, b));
}

// Asks the command routing for the state of both fit commands, as a menu does before it opens.
TEST_F(DocViewFilesTest, FitSelectionIsEnabledByTheSelectionWhereItCounts) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    NamedFixture* a = AddDrawing("a", 1, 0, 0);
    auto enabled = [&](UINT id) {
        struct Probe : CCmdUI {
            void Enable(BOOL on) override { state = on; }
            // Starts at -1, so a command whose handler never calls Enable matches neither 0 nor 1
            // and fails the test.
            int state = -1;
        } probe;
        probe.m_nID = id;
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.state;
    };
    // For the active view a selected drawing counts when selections are shown in general or the
    // drawing is displayed there. For all views being selected is enough, which is why the third
    // row expects 0 and 1.
    struct Case {
        bool selectionVisible, selected, displayed;
        int active, all;
    } cases[] = {
        {true, false, false, 0, 0}, {true, true, false, 1, 1},  {false, true, false, 0, 1},
        {false, true, true, 1, 1},  {false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        // This changes defaults reached through a global accessor, so every row sets the flag anew
        // and does not rely on the row before.
        CFieldscopeDefaults::GetDefaults().SetIsSelectionVisible(c.selectionVisible);
        a->selected = c.selected;
        if (c.displayed)
            view->ShowDrawing(a);
        else
            view->HideDrawing(a);
        EXPECT_EQ(enabled(41076), c.active) << c.selectionVisible << c.selected << c.displayed;
        EXPECT_EQ(enabled(41075), c.all) << c.selectionVisible << c.selected << c.displayed;
    }
}

// Builds a real main frame, child frame and splitter, and then checks that each pane paints the
// shared document for itself.
TEST_F(DocViewFilesTest, ASplitChildFrameShowsFourLiveViewsOfTheDocument) {
    Activate(nullptr);
    // Made with new and not deleted here: an MFC frame window deletes its object when the window
    // is destroyed.
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
    app->m_pMainWnd = main;
    AddDrawing("quad", 1, 0, 0);
    // Names the view class and the document for the first pane; the panes added by splitting must
    // come out as the same kind of view.
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(FixtureDocView);
    context.m_pCurrentDoc = doc.get();
    auto* frame = dynamic_cast<CChildFrame3D*>(RUNTIME_CLASS(CChildFrame3D)->CreateObject());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, main, &context));
    frame->InitialUpdateFrame(doc.get(), TRUE);
    // Gives the frame room for both splits: at 400 x 300, a row of 120 and a column of 150 leave
    // space for the other panes.
    frame->MoveWindow(0, 0, 400, 300);
    CSplitterWnd& split = frame->GetSplitter();
    // The row split makes two panes and the column split doubles them, hence the four views
    // expected next.
    ASSERT_TRUE(split.SplitRow(120));
    ASSERT_TRUE(split.SplitColumn(150));
    ASSERT_EQ(doc->GetViewCount(), 4);
    // Comes after the splits, so all four views exist when the document shows its drawings.
    doc->ShowAll(true);
    float white[3] = {1, 1, 1};
    doc->SetPlainBakColor(white);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) {
            auto* view = dynamic_cast<FixtureDocView*>(split.GetPane(r, col));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->GetDocument(), doc.get());
            // Every pane gets the same camera, on the z axis and looking at the origin, so the
            // quad covers the middle whatever the pane's size.
            const float eye[3] = {0, 0, 7}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
            view->SetLookAt(eye, target, up);
            view->SetNeedLights(false); // the document's flag, applied to this window's screen
            CRect client;
            view->GetClientRect(&client);
            const Picture picture = PaintAndCapture(view);
            EXPECT_TRUE(Near(At(picture, client.Width() / 2, client.Height() / 2), Rgb(255, 0, 0)))
                << r << col;
            EXPECT_TRUE(Near(At(picture, 1, 1), Rgb(255, 255, 255))) << r << col;
        }
    // Destroying the main window takes the child frame, the splitter and its panes along, and each
    // view leaves the document's list on the way.
    main->DestroyWindow();
    EXPECT_EQ(doc->GetViewCount(), 0);
}

// A drawing that paints the view again from inside its own drawing, as a message box shown mid-paint would.
class ReenteringDrawing : public NamedFixture {
public:
    using NamedFixture::NamedFixture;
    // Counts each entry, then starts one more paint of the same view. The nested flag limits this
    // to one level, so a missing guard in the view shows up as a higher count and not as endless
    // recursion.
    bool Draw3D(IDraw3DDevice* device, const IFieldscopeContext* context, bool opaquePass) const override {
        ++draws;
        if (view && !nested) {
            nested = true;
            view->OnDraw(nullptr);
            nested = false;
        }
        return NamedFixture::Draw3D(device, context, opaquePass);
    }
    // Null during the first paint, which therefore runs without nesting and gives the count to
    // compare with.
    BasicDocBased3DView* view = nullptr;
    mutable int draws = 0;
    mutable bool nested = false;
};

// Paints once plainly and once with the re-entry, and expects the same number of draws both times.
TEST_F(DocTest, APaintStartedFromInsideAPaintDoesNothing) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    ReenteringDrawing drawing("again");
    view->ShowDrawing(&drawing);
    PaintAndCapture(view);
    // One paint may draw an object more than once, so the count is measured and not assumed to be
    // 1.
    const int plain = drawing.draws;
    ASSERT_GT(plain, 0);
    drawing.draws = 0;
    drawing.view = view;
    PaintAndCapture(view);
    EXPECT_EQ(drawing.draws, plain) << "the nested paint drew nothing";
    // The flag must be lowered again after the outer paint, or the view would refuse every later
    // one.
    EXPECT_FALSE(view->InRefresh());
    // The drawing is a local and goes before the view does, so it has to leave the view's list
    // here.
    view->HideDrawing(&drawing);
}

// Drawing b belongs to both keys and gives the first in the view's order; a belongs only to the
// second; null matches no key.
TEST_F(DocTest, AColourKeyIsFoundByTheDrawingItBelongsTo) {
    FixtureDocView* view = OpenWindow();
    ASSERT_NE(view, nullptr);
    NamedFixture* a = AddDrawing("a", 1, 0, 0);
    NamedFixture* b = AddDrawing("b", 0, 1, 0);
    FixtureColorKey first(AString(L"first")), second(AString(L"second"));
    second.drawings = {b, a};
    first.drawings = {b};
    view->colorKeys = {&first, &second};
    EXPECT_EQ(view->GetColorKeyForDrawing(b), &first);
    EXPECT_EQ(view->GetColorKeyForDrawing(a), &second);
    EXPECT_EQ(view->GetColorKeyForDrawing(nullptr), nullptr);
}

// A modeless dialog for the holder's slots that remembers the view it was given.
class ViewRecordingDialog : public CDialog {
public:
    // Registers a small template in memory and creates the window at once, so a dialog exists as a
    // window as soon as its object does.
    ViewRecordingDialog() {
        DLGTEMPLATE t;
        t.Style = WS_POPUP | WS_CAPTION;
        t.cx = 80;
        t.cy = 40;
        t.Caption = "Dialog";
        CDialog::RegisterTemplate(AfxGetInstanceHandle(), 39002, t);
        Create(39002, nullptr);
    }
    // The handle is null if the window has already been destroyed, for instance by the holder.
    ~ViewRecordingDialog() override {
        if (m_hWnd) DestroyWindow();
    }
    void SetView(CFieldscope* v) { view = v; }
    // Forgets the view only if it is the remembered one, so the end of another window does not
    // detach the dialog.
    void OnViewDestroyed(CFieldscope* v) {
        if (v == view) view = nullptr;
    }
    CFieldscope* view = nullptr;
};

// Opens each dialog from the second window, then moves the activation to show that only the active
// view's refresh carries the dialogs over.
TEST_F(DocTest, DialogCommandsShowTheHoldersDialogsForTheViewAndTheActiveViewRefreshesThem) {
    ViewDialogHolder& holder = ViewDialogHolder::Instance();
    using Slot = ViewDialogHolder::Slot;
    const std::pair<UINT, Slot> commands[] = {{41007, ViewDialogHolder::Orientations},
                                              {41008, ViewDialogHolder::Lighting},
                                              {41009, ViewDialogHolder::Projection},
                                              {41054, ViewDialogHolder::Visibility}};
    for (const auto& [id, slot] : commands)
        holder.Plug<ViewRecordingDialog>(slot);
    FixtureDocView* first = OpenWindow();
    FixtureDocView* second = OpenWindow();
    ASSERT_TRUE(first && second);
    for (const auto& [id, slot] : commands) {
        // The command goes to the second window's frame, so the dialog must end up with the second
        // view and not the first.
        Command(frames[1], id);
        auto* dialog = dynamic_cast<ViewRecordingDialog*>(holder.Dialog(slot));
        ASSERT_NE(dialog, nullptr) << id;
        EXPECT_EQ(dialog->view, second) << id;
    }
    // Refreshing a view that is not the active one leaves the dialogs with theirs.
    Activate(second);
    first->RefreshView();
    EXPECT_EQ(static_cast<ViewRecordingDialog*>(holder.Dialog(ViewDialogHolder::Lighting))->view, second);
    Activate(first);
    // Now that the first view is active, the same call that did nothing above moves every dialog
    // to it.
    first->RefreshView();
    for (const auto& [id, slot] : commands)
        EXPECT_EQ(static_cast<ViewRecordingDialog*>(holder.Dialog(slot))->view, first) << id;
    // The holder is a single shared instance, so dialogs left in it would still be there for the
    // next test.
    holder.DestroyAll();
}

} // namespace
