// Frame stores: their records and their release.
#include "fieldscope/view/AnimationFrames.h"

#include <limits>

CAnimationFrames::CAnimationFrames(IAnimationSetup* setup, IDrawing3D* drawing, CEditor3DView* view)
    : m_setup(setup), m_drawing(drawing), m_numRecords(0), m_view(view) {
    // A null setup counts as zero frames: the store then has no records and GetRecord answers null
    // for every index.
    const size_t frames = setup ? setup->GetFrameValues().size() : 0;
    // Capped before the cast, since a size beyond the int range would not survive the conversion.
    m_numRecords = frames > size_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                    : static_cast<int>(frames);
    m_records.reserve(size_t(m_numRecords));
    for (int i = 0; i < m_numRecords; ++i)
        m_records.push_back(std::make_unique<CFrame3DData>());
}

CAnimationFrames::~CAnimationFrames() {
    ClearFrames();
}

void CAnimationFrames::ClearFrames() {
    for (const std::unique_ptr<CFrame3DData>& record : m_records) {
        // Discarded before the reset below, which drops the record's pointer to the frame. The
        // record objects stay in place, so pointers handed out by GetRecord remain valid.
        if (record->m_frame) record->m_frame->Discard();
        *record = CFrame3DData();
    }
}

void CAnimationFrames::Release() {
    if (m_inUse) {
        m_deletePending = true;
        return;
    }
    delete this;
}

void CAnimationFrames::SetInUse(bool inUse) {
    m_inUse = inUse;
    // The delete must stay last, as no member exists after it.
    if (!inUse && m_deletePending) delete this;
}

CFrame3DData* CAnimationFrames::GetRecord(int frame) const {
    if (frame < 0 || frame >= m_numRecords) return nullptr;
    return m_records[size_t(frame)].get();
}
