// The icon form: the image lists whose pictures the viewer's trees and buttons show. The element-type list
// holds one picture per entity type, at the type's number, so a tree node's image index is its type.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

namespace rebarscope {

class TIconsForm : public vcl::TForm {
public:
    // Makes the three lists, owned by the form, and draws their pictures.
    explicit TIconsForm(vcl::TComponent* AOwner);
    ~TIconsForm() override;

    // Tree pictures: 0 a closed folder, 1 an open folder, 2 a storey, 3 a sub-floor.
    vcl::TImageList* ilStandard = nullptr;
    // 256 pictures, one per entity type; a type the host does not build shows a plain grey block.
    vcl::TImageList* ilEntType = nullptr;
    // The viewer's own pictures: 0 the building, 1 a camera, 2 a light, 3 the floors.
    vcl::TImageList* ilMain = nullptr;
};

// The icon form of the running viewer window; nullptr while there is none.
extern TIconsForm* IconsForm;

// The 16 x 16 picture of an entity type (0xAARRGGBB, rows top-down), as ilEntType holds it.
std::vector<uint32_t> EntTypePicture(uint8_t EntType);

} // namespace rebarscope
