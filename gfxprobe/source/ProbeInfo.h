// One answer of a probe: which entity was hit, of what kind, and where (on the screen for probing, in the
// world for interrogation). Probe answers are lists of these, nearest first.
#pragma once

#include <list>

class HitEntity3D;

struct ProbeInfo {
    std::list<long> ids;           // the hit entity's part id, then its entity id
    HitEntity3D* entity = nullptr; // not owned: valid until the entity's part is deleted or the probe cleaned
    int kind = -1;                 // -1 none, 0 triangle, 1 edge, 2 vertex
    double screenX = 0.0;          // window position of the hit, y up from the viewport's bottom
    double screenY = 0.0;
    double depth = 0.0;  // window depth, 0 near to 1 far
    double pointX = 0.0; // world position of the hit (interrogation)
    double pointY = 0.0;
    double pointZ = 0.0;
};
