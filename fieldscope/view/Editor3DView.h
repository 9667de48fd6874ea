// The window of a 3D editor: a document-based view bound to one instance of the editor's design. It takes
// its drawings and colour keys from its editor, lets the instance add to its context menu and hear of its
// activation, tells the design which drawings were shown or hidden, names the drawing categories of the
// visibility dialog, chooses between picture and animation export, and carries the animation state that
// the editor's animation display drives.
#pragma once

#include <list>
#include <map>
#include <utility>
#include <vector>

#include "fieldscope/view/BasicDocBased3DView.h"

class CAnimationFrames;
class CEditor3D;
class CEditor3DView;
class CExportAnimation;
class IDraw3DDevice;

class IEditor3DView {
public:
    virtual CEditor3DView* GetEditor3DView() = 0;

protected:
    virtual ~IEditor3DView() = default;
};

class CEditor3DView : public BasicDocBased3DView, public IEditor3DView {
    DECLARE_DYNCREATE(CEditor3DView)
public:
    CEditor3DView() = default;
    ~CEditor3DView() override;

    // ---- Overrides of the view ----
    void OnActivateVantrelView(BOOL bActivate, CVantrelView* pActivated, CVantrelView* pDeactivated) override;
    // A play panel is bound and no frames are being made.
    bool IsAnimating() const override;
    IFrame3D* GetCurrentFrame(const IDrawing3D* drawing) const override;
    // Binds the window to the reference window's instance, then fills it from the editor.
    void Initialize(const CView* reference) override;
    void UpdateBoundingBox(double min[3], double max[3]) override;
    // While animating, a key that uses the animation range gets the range over all frames.
    void UpdateColorKeyLevels(IColorKey* key, vis_Levels* levels) override;
    void UpdateContextMenu(CMenu* menu) override;
    virtual bool RefreshAnimation(int frame, IDraw3DDevice* device);
    virtual bool EndAnimation();
    virtual std::list<CAnimationFrames*> GetFramesList() const;

    // ---- IFieldscope ----
    IDesignInstance* GetDesignInstance() const override { return m_desItem; }

    // ---- INamedDrawing3DVisibilityHelper ----
    AString GetVisibilityDialogWindowTitle(const AString& text) override;
    void GetDrawingCategoryNames(AString& category, std::vector<AString>& names) const override;
    void GetAllDrawings(std::vector<INamedDrawing3D*>& drawings) const override;
    void HideDrawing(const std::vector<const INamedDrawing3D*>& drawings) override;
    void HideDrawing(const INamedDrawing3D* drawing) override;
    void ShowDrawing(const std::vector<const INamedDrawing3D*>& drawings) override;
    void ShowDrawing(const INamedDrawing3D* drawing) override;
    void GetAllColorKeys(std::list<IColorKey*>& keys) const override;

    // ---- IEditor3DView ----
    CEditor3DView* GetEditor3DView() override { return this; }

    // ---- Non-virtual ----
    // A window is bound once; binding again is reported (and done).
    void SetDesignInstance(IDesignInstance* instance);
    IAnimationSetup* GetIAnimationSetup() const { return m_animationSetup; }
    IAnimationPlayPanel* GetAnimationPlayPanel() { return m_playPanel; }
    int GetCurrentFrameIndex() const { return m_currentFrame; }
    bool IsCreatingFrames() const { return m_creatingFrames; }
    // The animation of the window (bodies in Editor3DAnimation.cpp).
    void BeginAnimation(IAnimationSetup* setup, IAnimationPlayPanel* panel,
                        std::list<CAnimationFrames*>& stores);
    bool CreateFrames(std::list<CAnimationFrames*>& stores);
    // Asks for the options and writes the animation; false when nothing was written.
    bool OnSaveAnimation(const LongFileName& file, int type);
    // The range each colour key's values take over the frame records; the key's own range otherwise.
    const std::map<IColorKey*, std::pair<double, double>>& GetColorKeyRanges() const {
        return m_colorKeyRanges;
    }
    // The export's file types: the two animation types while animating outside a paint, else the host's
    // types followed by the picture types.
    std::vector<int> EditorExportFileTypes() const;
    void OnExportAnimation() { OnViewExport(); }

    afx_msg void OnDestroy();
    afx_msg void OnAnimate();
    afx_msg void OnUpdateAnimate(CCmdUI* pCmdUI);
    afx_msg void OnViewExport();

protected:
    CEditor3D* GetEditor3D() const;
    // The design's drawing-category service, or null.
    DrawingCategoryService* GetCategoryService() const;

    DECLARE_MESSAGE_MAP()

private:
    void ComputeColorKeyMinMax(const std::list<CAnimationFrames*>& stores);

    int m_currentFrame = 0;
    bool m_creatingFrames = false;
    CExportAnimation* m_exportDialog = nullptr;
    IAnimationSetup* m_animationSetup = nullptr;
    IAnimationPlayPanel* m_playPanel = nullptr;
    IDesignInstance* m_desItem = nullptr;
    std::map<IColorKey*, std::pair<double, double>> m_colorKeyRanges;

    // Editor3DAnimation.cpp sets the animation state.
    friend class CEditor3D;
};
