// The order in which the scene-construction units make and free their process-wide objects.
#include "rebarscope/model/ModelUnits.h"

#include "rebarscope/model/AxisFactory3D.h"
#include "rebarscope/model/Beam_3DFactory.h"
#include "rebarscope/model/BoardFactory3D.h"
#include "rebarscope/model/BoardHoleFactory3D.h"
#include "rebarscope/model/ColumnFactory3D.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Edo3DRelation.h"
#include "rebarscope/model/EmbedBeam_3DFactory.h"
#include "rebarscope/model/Factory3D.h"
#include "rebarscope/model/Hole_3DFactory.h"
#include "rebarscope/model/IFD_3DFactory.h"
#include "rebarscope/model/LinkBeam_3DFactory.h"
#include "rebarscope/model/PileCap_3DFactory.h"
#include "rebarscope/model/Pile_3DFactory.h"
#include "rebarscope/model/RFD_3DFactory.h"
#include "rebarscope/model/RingBeam_3DFactory.h"
#include "rebarscope/model/SFD_3DFactory.h"
#include "rebarscope/model/StandardFloor.h"
#include "rebarscope/model/Sump_3DFactory.h"
#include "rebarscope/model/Wall_3DFactory.h"

namespace rebarscope {

void InitializeModelUnits() {
    InitializeStandardFloor();
    InitializeCommon3D();
    InitializeEdo3DRelation();
    // The element builders, one per entity type.
    InitializeAxisFactory3D();
    InitializeColumnFactory3D();
    InitializeBoardFactory3D();
    InitializeBoardHoleFactory3D();
    InitializeSFD_3DFactory();
    InitializeRFD_3DFactory();
    InitializeIFD_3DFactory();
    InitializePileCap_3DFactory();
    InitializePile_3DFactory();
    InitializeSump_3DFactory();
    InitializeWall_3DFactory();
    InitializeLinkBeam_3DFactory();
    InitializeEmbedBeam_3DFactory();
    InitializeBeam_3DFactory();
    InitializeRingBeam_3DFactory();
    InitializeHole_3DFactory();
}

// The factories go first: the builder units register them after the units above are made.
void FinalizeModelUnits() {
    FinalizeFactory3D();
    FinalizeEdo3DRelation();
    FinalizeCommon3D();
    FinalizeStandardFloor();
}

} // namespace rebarscope
