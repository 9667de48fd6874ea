// A building served by the sample host and built into a 3D scene through the scene container, as the
// viewer's entry point builds it: the floors and the application holder from the host, the colour table
// from the user data, then every shown storey, the host's current floor first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/vcl/DBClient.h"
#include "rebarscope/model/Common3D.h"
#include "rebarscope/model/Container3D.h"
#include "rebarscope/model/Floors3D.h"

namespace rebarhost {

class TBuildingScene {
public:
    // Registers the element builders and makes the container for every floor of the host, ready to build.
    // The scene holds the process-wide holder of the running viewer until Close: one scene at a time.
    explicit TBuildingScene(std::unique_ptr<TRebarHost> Host);
    // Tears down as Close does when Close was not called.
    ~TBuildingScene();
    TBuildingScene(const TBuildingScene&) = delete;
    TBuildingScene& operator=(const TBuildingScene&) = delete;

    // Builds every shown storey; True when none failed.
    bool Build();

    // Visits the drawing objects of every shown storey through the host's containers, as the container
    // reads them: floor by floor (each selected in turn), type by type, item by item.
    using TDrawObjVisit =
        std::function<void(int32_t Storey, uint8_t Type, const ComPtr<rebarscope::IEntDrawObj>&)>;
    void ForEachDrawObj(const TDrawObjVisit& Visit);

    // The drawing objects of the shown storeys that have a builder and yet gave no scene object (slab
    // openings and sumps, which only cut their hosts, aside), each as "storey S type T id I".
    std::vector<std::string> LeftOut();

    rebarscope::T3DContainer& Container() { return *FContainer; }
    TRebarHost& Host() { return *FHost; }
    bool Built() const { return FBuilt; }
    bool Closed() const { return FClosed; }

    // Frees the scene and everything that holds the host's interfaces, then the host's own references.
    // Returns the host's audit: one line per host object still referenced, empty when all came back.
    std::vector<std::string> Close();

private:
    std::unique_ptr<TRebarHost> FHost;
    std::unique_ptr<rebarscope::T3DFloors> FFloors;
    std::unique_ptr<rebarscope::T3DAppinfo> FAppInfo;
    vcl::TClientDataSet FColors;
    std::unique_ptr<rebarscope::T3DContainer> FContainer;
    bool FBuilt = false;
    bool FClosed = false;
};

} // namespace rebarhost
