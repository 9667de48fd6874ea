// The frame store of one animated drawing for one animation setup: one record per frame of the setup,
// filled by the design's frame generator and shared by every view that the setup drives. The editor owns
// the stores and releases them when the last view of the setup ends its animation, or when the drawing
// goes, is replaced or changes.
#pragma once

#include <memory>
#include <vector>

#include "fieldscope/render/HostInterfaces.h"
#include "platform/talmek/Frame3DData.h"

class CDrawingFramesMap;
class CEditor3DView;
class CProgressMonitor;

// The design's frame generator (the design's service kFrameGeneratorService).
class FrameGenerator {
public:
    // Fills the records of every group's drawings (each group is the drawings of one colour key, or one
    // drawing of its own); false when it failed or the progress monitor was cancelled.
    virtual bool GenerateFrames(IDesignInstance* instance, IAnimationSetup* setup,
                                const std::vector<std::vector<INamedDrawing3D*>>& groups,
                                CDrawingFramesMap& records, CProgressMonitor& progress) = 0;

protected:
    virtual ~FrameGenerator() = default;
};

class CAnimationFrames {
public:
    // As many records as the setup has frame values.
    CAnimationFrames(IAnimationSetup* setup, IDrawing3D* drawing, CEditor3DView* view);
    CAnimationFrames(const CAnimationFrames&) = delete;
    CAnimationFrames& operator=(const CAnimationFrames&) = delete;

    // Discards the records' frames and deletes the store; a store in use is only marked, and goes when it
    // is no longer in use.
    void Release();
    // While in use (its records are being filled) a release waits; ending the use carries out a release
    // that came meanwhile, so the store is deleted then: the caller must not touch it afterwards.
    void SetInUse(bool inUse);

    // Discards the frames made and empties every record, as a store that was never filled.
    void ClearFrames();
    // The record of the frame; null for an index outside the records.
    CFrame3DData* GetRecord(int frame) const;

    IAnimationSetup* m_setup;
    IDrawing3D* m_drawing;
    std::vector<std::unique_ptr<CFrame3DData>> m_records;
    int m_numRecords;
    CEditor3DView* m_view;
    bool m_framesCreated = false;
    bool m_inUse = false;
    bool m_deletePending = false;

private:
    // Only Release deletes a store.
    ~CAnimationFrames();
};
