// The data of Fieldscope's string table. Ids without a text here (menu captions live in the menus) give
// an empty string when loaded.
#include "fieldscope/render/FieldscopeStrings.h"

#include "platform/talmek/I18n.h"

namespace {

// Holds the texts as a constant array of id and text pairs and copies nothing until
// InstallFieldscopeStrings walks the array and hands each pair to the UI core's string table.
// Views and dialogs then load or format the texts by id from that table, not from this array. The
// installation therefore has to run before the first load of one of these ids, which would
// otherwise give an empty string.
struct Entry {
    int id;
    // Points to a string literal, which lives as long as the process, so the table entries need no
    // ownership or clean-up.
    const wchar_t* text;
};

// Entries are grouped by where they are used, not sorted by id (41061 stands before 41022), so
// check the whole array for a clash before adding an id. Texts with a placeholder fix the argument
// type of their callers: 41023 takes a name for %s, 41033 a floating-point number for %g. In texts
// split over two lines the compiler joins the literals directly, so the space at the end of the
// first piece is needed. Some prompts carry a second, shorter text after a line break; keep that
// break when rewording them.
const Entry kStrings[] = {
    // Status prompts of the drag-mode and view commands.
    {41000, L"View interaction is disabled"},
    {41001, L"Rotate by dragging the mouse with the left button pressed.\nRotate around model center"},
    {41002, L"Pan by dragging the mouse with the left button pressed"},
    {41003, L"Zoom by dragging the mouse with the left button pressed"},
    {41004, L"Spin the model"},
    {41005, L"Fit all the contents in the view"},
    {41006, L"Animate this window"},
    {41013, L"Drag rectangle using left mouse to zoom in camera"},
    {41014, L"Drag rectangle using left mouse to zoom-out camera"},
    {41061, L"Export file"},
    {41062, L"Copy the current view to the clipboard as an image"},
    {41071, L"Hide selected objects in all views"},
    {41072, L"Hide selected objects in active view"},
    {41073, L"Show all objects in all views"},
    {41074, L"Show all objects in the active view"},
    {41075, L"Fit the selected drawings in all the views"},
    {41080, L"Rotate around screen center by dragging the mouse with the left button pressed.\nRotate around "
            L"screen center"},
    {41081, L"Rotate around current axis by dragging the mouse with the left button pressed.\nRotate around "
            L"current axis"},
    {41082, L"Show selected objects in active view"},
    {41083, L"Show selected objects in all views"},
    // Orientations and their dialog.
    {41022, L"Please select unique name for the current orientation. "},
    {41023, L"This orientation is already in the list, named \"%s\"."},
    {41024, L"Default orientation cannot be removed from the list."},
    {41027, L"Top"},
    {41028, L"Bottom"},
    {41029, L"Right"},
    {41030, L"Left"},
    {41031, L"Front"},
    {41032, L"Back"},
    {41033, L"%g"},
    {41034, L"%g"},
    {41035, L"Please select a row in the list for deletion."},
    {41036, L"Vx"},
    {41037, L"Vy"},
    {41038, L"Vz"},
    {41039, L"Please select a viewing direction in the list"},
    {41040, L"The name cannot be empty."},
    {41041, L"The length of the viewing direction vector cannot be 0."},
    {41042, L"Can not add this viewing direction to the list"},
    {41043, L"Do you really want to remove this viewing direction from the list? This operation cannot be "
            L"undone."},
    {41046, L"This viewing direction cannot be edited."},
    // Lighting dialog.
    {41044, L"Fieldscope"},
    {41045, L"Would you like to delete selected distant light?"},
    // Animation export.
    {41047, L"INTEL Indeo"},
    {41048, L"Cinepak"},
    {41049, L"Microsoft Video 1"},
    {41050, L"None"},
    {41064, L"Creating frames"},
    // Visibility dialog, options sheet, view creation.
    {41055, L"Active View Visibility"},
    {41058, L"3D UI Options"},
    {41059, L"Stereo mode is not supported by this platform.\n\nPlease update your graphics card and/or "
            L"libraries\nto support OpenGL stereo buffers."},
    {41060,
     L"Failed to initialize an OpenGL view.\n\nPlease verify that the proper OpenGL libraries are\n"
     L"installed and available for use.  Minimum requirements\nfor OpenGL are listed in the Online Help."},
    {41078, L"Colorkey levels should be between 2 and 250"},
    {41079, L"Transparency value should be between 0.0 and 1.0"},
    // Key names of the menu texts.
    {41065, L"Alt"},
    {41066, L"Ctrl"},
    {41067, L"Shift"},
    {41068, L"Drag"},
};

} // namespace

void InstallFieldscopeStrings() {
    // Goes through the array from top to bottom; a new entry is installed simply by being added
    // there, with no count to update.
    for (const Entry& e : kStrings)
        i18n::StringTable().Add(e.id, e.text);
}
