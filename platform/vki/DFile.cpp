// The display-file backend: the OpenGL backend's state keeping without a context, and a line of text per
// operation into a file that replaces its target when closed.
#include "platform/vki/DFile.h"

#include "platform/vki/Error.h"
#include "platform/vki/FBufferEncode.h"
#include "platform/vki/GLDraw.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {
// One line of the file under construction.
class Line {
public:
    // Starts the line with the operation name; the appenders below each put a space before their
    // argument and return the line, so calls chain in the order the arguments are written.
    explicit Line(const char* op) : FText(op) {}
    Line& I(int32_t v) {
        FText += ' ';
        FText += std::to_string(v);
        return *this;
    }
    Line& F(float v) {
        char buffer[32];
        // Nine significant digits identify a float uniquely, so 0.1f is written as 0.100000001 and
        // reads back as the same value. The longest result, with sign and exponent, fits the
        // buffer easily.
        std::snprintf(buffer, sizeof buffer, " %.9g", double(v));
        FText += buffer;
        return *this;
    }
    // With n at 0 the loop does not run and v is not read, so callers may pass a null pointer for
    // an empty array.
    Line& Fs(const float* v, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            F(v[i]);
        return *this;
    }
    Line& T(const char* text) {
        FText += " \"";
        // Read as unsigned so that bytes from 128 up compare as large values and print as two hex
        // digits, not as a sign-extended int. A line feed becomes \x0A, which keeps an operation
        // on one line; the UTF-8 bytes C3 A9 become \xC3\xA9.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
            if (*c == '"' || *c == '\\') {
                FText += '\\';
                FText += char(*c);
            } else if (*c < 32 || *c > 126) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\x%02X", unsigned(*c));
                FText += buffer;
            } else {
                FText += char(*c);
            }
        }
        FText += '"';
        return *this;
    }
    Line& Word(const char* w) {
        FText += ' ';
        FText += w;
        return *this;
    }
    const std::string& Text() const { return FText; }

private:
    std::string FText;
};

// Declared ahead because vgl_DFile owns a Writer while Writer points back to its vgl_DFile.
class Writer;
} // namespace

struct vgl_DFile {
    // Constructor and destructor are defined below Writer, since creating and deleting the
    // unique_ptr's object needs the complete class.
    vgl_DFile();
    ~vgl_DFile();

    // 0 stands for no type set, which Open refuses.
    int32_t type = 0;
    std::string name;
    std::unique_ptr<Writer> writer;
    std::unique_ptr<vki_fbuffer::ReplacingFile> target; // while open
    std::FILE* file = nullptr;                          // while open
    bool failed = false;                                // a write went wrong since Open
};

namespace {
// Turns drawing calls into lines of text. State-changing calls go to the base class first, so that
// later queries find the state up to date, and then through Emit; calls that draw go straight to
// Emit.
class Writer : public vgl_GLDraw {
public:
    // ResetViewport runs in the constructor body, when FWidth and FHeight already have their
    // defaults and Writer's own overrides are in force; called from the base constructor it would
    // have neither.
    explicit Writer(vgl_DFile* owner) : FOwner(owner) { ResetViewport(); }

    // The single way into the file. The first failed write sets the owner's failed flag; after
    // that, lines are skipped without a further error, and vgl_DFileClose reports the failure
    // once.
    void Emit(const char* function, const Line& line) {
        if (!FOwner->file) {
            Raise(function, VUT_EOPERATION, "the display file is not open");
            return;
        }
        if (FOwner->failed) return;
        if (std::fputs(line.Text().c_str(), FOwner->file) == EOF || std::fputc('\n', FOwner->file) == EOF)
            FOwner->failed = true;
    }

    // As in the other state setters, the base call comes before Emit and does not depend on it:
    // with no file open the kept state still changes, although Emit raises an error.
    void SetMode(int32_t mode, int32_t value) override {
        vgl_GLDraw::SetMode(mode, value);
        Emit("vgl_DrawFunSetMode", Line("mode").I(mode).I(value));
    }
    void Color(const float rgb[3]) override {
        vgl_GLDraw::Color(rgb);
        Emit("vgl_DrawFunColor", Line("color").Fs(rgb, 3));
    }
    void LineWidth(int32_t width) override {
        vgl_GLDraw::LineWidth(width);
        Emit("vgl_DrawFunLineWidth", Line("linewidth").I(width));
    }
    void LineStyle(int32_t style) override {
        vgl_GLDraw::LineStyle(style);
        Emit("vgl_DrawFunLineStyle", Line("linestyle").I(style));
    }
    void PointSize(int32_t size) override {
        vgl_GLDraw::PointSize(size);
        Emit("vgl_DrawFunPointSize", Line("pointsize").I(size));
    }
    void Trans(float transparency) override {
        vgl_GLDraw::Trans(transparency);
        Emit("vgl_DrawFunTrans", Line("trans").F(transparency));
    }
    void Specularity(float intensity, float shininess) override {
        vgl_GLDraw::Specularity(intensity, shininess);
        Emit("vgl_DrawFunSpecularity", Line("specularity").F(intensity).F(shininess));
    }
    void DepthRange(float nearZ, float farZ) override {
        vgl_GLDraw::DepthRange(nearZ, farZ);
        Emit("vgl_DrawFunDepthRange", Line("depthrange").F(nearZ).F(farZ));
    }
    void PolygonMode(int32_t mode) override {
        vgl_GLDraw::PolygonMode(mode);
        Emit("vgl_DrawFunPolygonMode", Line("polygonmode").I(mode));
    }
    void TextPlane(const float path[3], const float up[3]) override {
        vgl_GLDraw::TextPlane(path, up);
        Emit("vgl_DrawFunTextPlane", Line("textplane").Fs(path, 3).Fs(up, 3));
    }
    void TextPixelSize(float size) override {
        vgl_GLDraw::TextPixelSize(size);
        Emit("vgl_DrawFunTextPixelSize", Line("textpixelsize").F(size));
    }
    void Light(int32_t index, int32_t type, const float rgb[3], const float position[3]) override {
        vgl_GLDraw::Light(index, type, rgb, position);
        Emit("vgl_DrawFunLight", Line("light").I(index).I(type).Fs(rgb, 3).Fs(position, 3));
    }
    void LightSwitch(int32_t index, int32_t on) override {
        vgl_GLDraw::LightSwitch(index, on);
        Emit("vgl_DrawFunLightSwitch", Line("lightswitch").I(index).I(on));
    }
    void Background(const float rgba[4]) override {
        vgl_GLDraw::Background(rgba);
        Emit("vgl_DrawFunBackground", Line("background").Fs(rgba, 4));
    }
    // Clear, Flush and Swap are only recorded; the base class is not called for them.
    void Clear() override { Emit("vgl_DrawFunClear", Line("clear")); }
    void Flush() override { Emit("vgl_DrawFunFlush", Line("flush")); }
    void Swap() override { Emit("vgl_DrawFunSwap", Line("swap")); }

    void XfmPush() override {
        vgl_GLDraw::XfmPush();
        Emit("vgl_DrawFunXfmPush", Line("xfmpush"));
    }
    void XfmPop() override {
        vgl_GLDraw::XfmPop();
        Emit("vgl_DrawFunXfmPop", Line("xfmpop"));
    }
    void XfmLoad(const float m[16]) override {
        vgl_GLDraw::XfmLoad(m);
        Emit("vgl_DrawFunXfmLoad", Line("xfmload").Fs(m, 16));
    }
    void XfmMult(const float m[16]) override {
        vgl_GLDraw::XfmMult(m);
        Emit("vgl_DrawFunXfmMult", Line("xfmmult").Fs(m, 16));
    }
    void ProjPush() override {
        vgl_GLDraw::ProjPush();
        Emit("vgl_DrawFunProjPush", Line("projpush"));
    }
    void ProjPop() override {
        vgl_GLDraw::ProjPop();
        Emit("vgl_DrawFunProjPop", Line("projpop"));
    }
    void ProjOrtho(float l, float r, float b, float t, float n, float f) override {
        vgl_GLDraw::ProjOrtho(l, r, b, t, n, f);
        Emit("vgl_DrawFunProjOrtho", Line("projortho").F(l).F(r).F(b).F(t).F(n).F(f));
    }
    void ProjFrustum(float l, float r, float b, float t, float n, float f) override {
        vgl_GLDraw::ProjFrustum(l, r, b, t, n, f);
        Emit("vgl_DrawFunProjFrustum", Line("projfrustum").F(l).F(r).F(b).F(t).F(n).F(f));
    }
    void ProjLoad(const float m[16]) override {
        vgl_GLDraw::ProjLoad(m);
        Emit("vgl_DrawFunProjLoad", Line("projload").Fs(m, 16));
    }
    void Viewport(int32_t x0, int32_t x1, int32_t y0, int32_t y1) override {
        vgl_GLDraw::Viewport(x0, x1, y0, y1);
        Emit("vgl_DrawFunViewport", Line("viewport").I(x0).I(x1).I(y0).I(y1));
    }
    void AttPush(int32_t mask) override {
        vgl_GLDraw::AttPush(mask);
        Emit("vgl_DrawFunAttPush", Line("attpush").I(mask));
    }
    void AttPop() override {
        vgl_GLDraw::AttPop();
        Emit("vgl_DrawFunAttPop", Line("attpop"));
    }

    // Only the index and the width and height from vgl_RasFontMetrics reach the file, not the
    // glyphs. The base class still receives the font itself.
    void RasFontDefine(int32_t index, const vgl_RasFont* font) override {
        vgl_GLDraw::RasFontDefine(index, font);
        int32_t w = 0, h = 0;
        vgl_RasFontMetrics(font, &w, &h);
        Emit("vgl_DrawFunRasFontDefine", Line("rasfontdefine").I(index).I(w).I(h));
    }
    void RasFontSelect(int32_t index) override {
        vgl_GLDraw::RasFontSelect(index);
        Emit("vgl_DrawFunRasFontSelect", Line("rasfontselect").I(index));
    }
    void TextureDefine(int32_t index, const vgl_Texture* texture) override {
        vgl_GLDraw::TextureDefine(index, texture);
        // Records the dimensions and component count but no pixels, so the file shows which
        // texture was defined, not what it looks like.
        Emit("vgl_DrawFunTextureDefine",
             Line("texturedefine").I(index).I(texture->width).I(texture->height).I(texture->components));
    }
    void TextureSelect(int32_t index) override {
        vgl_GLDraw::TextureSelect(index);
        Emit("vgl_DrawFunTextureSelect", Line("textureselect").I(index));
    }

    void Polygon(int32_t kind, int32_t n, const float (*points)[3], const float (*normals)[3],
                 const float (*texcoords)[2]) override {
        Line line("polygon");
        // points[0] is the first triple, and the triples lie one after another, so the whole array
        // is written as 3 * n floats. For n of 0 the array is not touched. A triangle with normals
        // and texture coordinates gives 9 numbers, then 9 after "normals" and 6 after "texcoords".
        line.I(kind).I(n).Fs(n ? points[0] : nullptr, 3 * n);
        // The word marks which optional array follows; without it a reader could not tell normals
        // from texture coordinates. An absent or empty array leaves out the word as well.
        if (normals && n) line.Word("normals").Fs(normals[0], 3 * n);
        if (texcoords && n) line.Word("texcoords").Fs(texcoords[0], 2 * n);
        Emit("vgl_DrawFunPolygon", line);
    }
    void PolyLine(int32_t kind, int32_t n, const float (*points)[3]) override {
        Emit("vgl_DrawFunPolyLine", Line("polyline").I(kind).I(n).Fs(n ? points[0] : nullptr, 3 * n));
    }
    void PolyPoint(int32_t n, const float (*points)[3]) override {
        Emit("vgl_DrawFunPolyPoint", Line("polypoint").I(n).Fs(n ? points[0] : nullptr, 3 * n));
    }
    void Text(const float point[3], const char* text) override {
        Emit("vgl_DrawFunText", Line("text").Fs(point, 3).T(text));
    }
    void TextDC(const float point[3], const float offset[3], const char* text) override {
        Emit("vgl_DrawFunTextDC", Line("textdc").Fs(point, 3).Fs(offset, 3).T(text));
    }

    void PositionWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        // WindowSize works out the new width and height from the four edges and stores them in
        // FWidth and FHeight. When it refuses them, the viewport is not reset and no line is
        // written.
        if (!WindowSize(left, top, right, bottom, FWidth, FHeight)) {
            Raise("vgl_DrawFunPositionWindow", VUT_EVALUE, "display file window size out of range");
            return;
        }
        // Has to follow WindowSize, so that the viewport is reset with the new size in place.
        ResetViewport();
        Emit("vgl_DrawFunPositionWindow", Line("window").I(left).I(top).I(right).I(bottom));
    }
    void VisualWindow(int32_t flags) override { Emit("vgl_DrawFunVisualWindow", Line("visual").I(flags)); }
    void OpenWindow(const char* title) override { Emit("vgl_DrawFunOpenWindow", Line("open").T(title)); }
    void CloseWindow() override { Emit("vgl_DrawFunCloseWindow", Line("close")); }
    void SetWindow(void*) override {
        Raise("vgl_DrawFunSetWindow", VUT_EOPERATION, "a display file has no window to set");
    }
    void MakeCurrent() override {}

protected:
    // There is no context: the state is kept and nothing is mirrored.
    bool Bind(const char*) override { return false; }
    int32_t WindowWidth() const override { return FWidth; }
    int32_t WindowHeight() const override { return FHeight; }

private:
    // Not owned: the vgl_DFile holds this Writer, so it outlives the pointer.
    vgl_DFile* FOwner;
    int32_t FWidth = 640, FHeight = 480;
};
} // namespace

// Writer is built while the members declared after it, file and failed among them, are not yet
// initialised. Its constructor may therefore store the pointer but must not reach Emit.
vgl_DFile::vgl_DFile() : writer(std::make_unique<Writer>(this)) {}

vgl_DFile::~vgl_DFile() {
    // Reached with an open file only when the object is deleted without vgl_DFileClose. The stream
    // is closed first, then target is destroyed without a Commit.
    if (file) std::fclose(file); // an unfinished file is dropped with its temporary name
}

using vki_fbuffer::Fail;

vgl_DFile* vgl_DFileBegin() {
    return new vgl_DFile;
}

void vgl_DFileEnd(vgl_DFile* dfile) {
    // Closing first is what puts a finished file under its name; deleting alone would drop it.
    // Close's result is not passed on, but a failure has already been raised there. A null display
    // file is accepted.
    if (dfile && dfile->file) vgl_DFileClose(dfile);
    delete dfile;
}

void vgl_DFileSetFileType(vgl_DFile* dfile, int32_t type) {
    if (!dfile) {
        Fail("vgl_DFileSetFileType", VUT_ENULLOBJECT, "null display file");
        return;
    }
    if (type != VGL_DFILE_TEXT) {
        Fail("vgl_DFileSetFileType", VUT_EBADENUM, "no display file type " + std::to_string(type));
        return;
    }
    dfile->type = type;
}

void vgl_DFileSetFileName(vgl_DFile* dfile, const char* name) {
    if (!dfile || !name) {
        Fail("vgl_DFileSetFileName", VUT_ENULLOBJECT, "null display file or name");
        return;
    }
    dfile->name = name;
}

void vgl_DFileDrawFun(vgl_DFile* dfile, vgl_DrawFun* df) {
    if (!dfile || !df) {
        Fail("vgl_DFileDrawFun", VUT_ENULLOBJECT, "null display file or drawing function");
        return;
    }
    // Hands over a plain pointer while the display file keeps ownership. The Writer is the same
    // one from Begin to End, so df can be filled before Open and stays usable across several Open
    // and Close rounds.
    df->SetBackend(dfile->writer.get());
}

// The checks run before anything is created, and dfile is changed only once the stream exists. A
// failed Open therefore leaves it closed, with its type and name kept for another try.
int32_t vgl_DFileOpen(vgl_DFile* dfile) {
    const char* function = "vgl_DFileOpen";
    if (!dfile) return Fail(function, VUT_ENULLOBJECT, "null display file");
    if (dfile->file) return Fail(function, VUT_EOPERATION, "the display file is open already");
    if (dfile->type != VGL_DFILE_TEXT) return Fail(function, VUT_EOPERATION, "no display file type set");
    if (dfile->name.empty()) return Fail(function, VUT_EOPERATION, "no display file name set");
    auto target = std::make_unique<vki_fbuffer::ReplacingFile>();
    std::string error;
    if (!target->Open(dfile->name, error)) return Fail(function, VUT_EFILE, error);
    std::FILE* file = ::fdopen(target->Descriptor(), "w");
    // When fdopen fails it has not taken the descriptor, so target still owns it; that is why
    // ReleaseDescriptor waits until after this test. Releasing late on success would have the
    // descriptor closed twice.
    if (!file) return Fail(function, VUT_EFILE, "cannot write " + dfile->name);
    target->ReleaseDescriptor(); // the stream owns it now
    dfile->target = std::move(target);
    dfile->file = file;
    // The assignment also clears a failure left from an earlier round. If the header line itself
    // fails, the operations that follow are skipped and Close reports it.
    dfile->failed = std::fputs("VKIDISPLAY 1\n", file) == EOF;
    return VUT_ENONE;
}

int32_t vgl_DFileClose(vgl_DFile* dfile) {
    const char* function = "vgl_DFileClose";
    if (!dfile) return Fail(function, VUT_ENULLOBJECT, "null display file");
    if (!dfile->file) return Fail(function, VUT_EOPERATION, "the display file is not open");
    // fclose stands first so that the stream is closed even after a failed write; the other order
    // would skip it. It also flushes buffered text, so a full disk may show up only here.
    const bool written = std::fclose(dfile->file) == 0 && !dfile->failed;
    dfile->file = nullptr;
    // Moved into a local before the returns below, so whichever way Close ends, the target is
    // released and dfile is ready for another Open.
    std::unique_ptr<vki_fbuffer::ReplacingFile> target = std::move(dfile->target);
    // A display file that could not be written completely is dropped with its temporary name.
    if (!written) return Fail(function, VUT_EFILE, "cannot write " + dfile->name);
    std::string error;
    // Commit comes after fclose, because only then has all the text left the stream's buffer;
    // committing earlier could put a cut-off file in place of the existing one.
    if (!target->Commit(error)) return Fail(function, VUT_EFILE, error);
    return VUT_ENONE;
}
