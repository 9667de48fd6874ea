// What the lighting, projection and background dialogs share: the editor document's views follow a change
// made in one of them.
#pragma once

class CFieldscope;

// When the view's document is an editor document: with updateLighting every 3D view of it takes the
// lighting model again, then all its views are invalidated. Answers whether the document is one.
bool InvalidateEditorDocumentViews(CFieldscope* view, bool updateLighting);
