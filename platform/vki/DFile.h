// Display files: a drawing function filled from a display file writes every operation drawn through it to
// a text file, one line per operation, instead of drawing pixels. Queries are answered as an OpenGL device
// of the same window would answer them (the state is kept exactly as there), so code that asks for the
// window size, the viewport or the matrices while it draws works unchanged. The window is 640 x 480 until
// it is positioned.
//
// The file (type VGL_DFILE_TEXT) is plain ASCII. Its first line is "VKIDISPLAY 1"; each further line is
// an operation name and its arguments separated by single spaces, numbers as decimal text (floats with
// enough digits to read back exactly), texts in double quotes with \" \\ and \xHH (every byte outside
// printable ASCII) escaped:
//
//     window LEFT TOP RIGHT BOTTOM        visual FLAGS         open "TITLE"        close
//     mode MODE VALUE                     color R G B          linewidth W         linestyle S
//     pointsize S                         trans T              specularity INTENSITY SHININESS
//     depthrange NEAR FAR                 polygonmode M        textplane PX PY PZ UX UY UZ
//     textpixelsize S                     light INDEX TYPE R G B X Y Z          lightswitch INDEX ON
//     background R G B A                  clear                flush               swap
//     xfmpush    xfmpop    xfmload M0..M15    xfmmult M0..M15 (column-major)
//     projpush   projpop   projortho L R B T N F    projfrustum L R B T N F    projload M0..M15
//     viewport X0 X1 Y0 Y1                attpush MASK         attpop
//     rasfontdefine INDEX WIDTH HEIGHT    rasfontselect INDEX
//     texturedefine INDEX WIDTH HEIGHT COMPONENTS              textureselect INDEX
//     polygon KIND N X Y Z ... [normals X Y Z ...] [texcoords S T ...]     (N points, N normals, N pairs)
//     polyline KIND N X Y Z ...           polypoint N X Y Z ...
//     text X Y Z "TEXT"                   textdc X Y Z DX DY DZ "TEXT"
//
// The file appears under its name when it is closed complete; until then, and when writing fails, an
// existing file of that name stays as it was.
#pragma once

#include <cstdint>

struct vgl_DFile;
struct vgl_DrawFun;

// The kit's text display file, the one type written here.
constexpr int32_t VGL_DFILE_TEXT = 4;

vgl_DFile* vgl_DFileBegin();
// Closes the file if it is still open, then frees the display file. A drawing function filled from it
// must not be used afterwards.
void vgl_DFileEnd(vgl_DFile* dfile);
// Another type raises VUT_EBADENUM and keeps the type.
void vgl_DFileSetFileType(vgl_DFile* dfile, int32_t type);
// A UTF-8 path, used by the next Open.
void vgl_DFileSetFileName(vgl_DFile* dfile, const char* name);
// Fills df so that what is drawn through it goes to the display file.
void vgl_DFileDrawFun(vgl_DFile* dfile, vgl_DrawFun* df);
// Both return VUT_ENONE or the error they raised: no type or name set, a file already open, a file that
// cannot be made or written. Drawing while no file is open raises VUT_EOPERATION and writes nothing.
int32_t vgl_DFileOpen(vgl_DFile* dfile);
int32_t vgl_DFileClose(vgl_DFile* dfile);
