// The light manager: the user's lights as the host's user data server keeps them, a list of them that the
// light forms edit, and the light sources of the scene made from that list.
//
// Every change goes to the host first; a call that fails or answers False raises (EHostRefused for False)
// before the list changes, so the list never holds what the host did not store.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/glscene/GLScene.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DBClient.h"
#include "rebarscope/model/DataSvr_TLB.h"

namespace rebarscope {

// One light: the list's object of the line that shows its display name. Positions and directions are
// coordinate texts (PointToText).
class TLightInfo : public vcl::TObject {
public:
    int32_t LightId = 0;
    int32_t UserID = 0;
    std::string LightName;        // the light source's name in the scene
    std::string LightDisplayName; // what the user sees
    std::string LightPosition;
    std::string LightDirection;
    uint8_t LightType = 0;  // 0 lsSpot, 1 lsOmni, 2 lsParallel
    int32_t LightColor = 0; // a Windows colour value

    TLightInfo() = default;
    TLightInfo(const TLightInfo&) = default;
    TLightInfo& operator=(const TLightInfo&) = default;
};

using TPoint3 = std::array<float, 3>;

// "x,y,z": each value with 15 significant digits, "." as the decimal point whatever the process locale
// (the "," separates the values).
std::string PointToText(const TPoint3& P);
// The point of a coordinate text: blanks give (0, 0, 0); otherwise the first three values separated by
// "," (further values are ignored). A missing or non-numeric value raises vcl::EConvertError.
void TextToPoint(const std::string& S, TPoint3& P);

class TLightManager {
public:
    // Keeps the three (the scene is not owned and must outlive the manager) and loads the host's lights.
    TLightManager(int32_t AUserID, ComPtr<IUserDataSvr> AUserDataSvr, glscene::TGLScene* AScene);
    // Frees the records, and the light sources the manager made, wherever they are in the scene.
    ~TLightManager();
    TLightManager(const TLightManager&) = delete;
    TLightManager& operator=(const TLightManager&) = delete;

    // Reloads the list from the host; an empty packet empties it, as the host then holds no lights.
    void Load();
    // A new light with the host's highest id plus one, at the host and at the end of the list.
    void AddLight(const std::string& Name, const std::string& DisplayName, const std::string& Position,
                  const std::string& Direction, uint8_t LightType, int32_t Color);
    // Changes the first light with that id at the host and in the list; nothing when no line has the id.
    void UpdateLight(int32_t LightId, const std::string& Name, const std::string& DisplayName,
                     const std::string& Position, const std::string& Direction, uint8_t LightType,
                     int32_t Color);
    // Removes the first light with that id from the host and the list; nothing when no line has the id.
    void RemoveLight(int32_t LightId);
    int32_t GetMaxLightId();
    // Reloads, then whether some light is named Name (letter case ignored).
    bool LightExists(const std::string& Name);
    // Makes the light sources directly under the scene's object root those of the list, in list order and
    // after the other children. Light sources found there are detached; those the manager made are freed,
    // others belong to whoever made them. Every position is read first: a bad one raises before the
    // scene changes.
    void Apply();

    // The light of line Index (not owned by the caller).
    TLightInfo* Light(int32_t Index) const;

    vcl::TStringList Lights; // display names, each with its TLightInfo (owned) as the line's object
    int32_t UserID = 0;
    ComPtr<IUserDataSvr> UserDataSvr;
    std::unique_ptr<vcl::TClientDataSet> LightTable; // the last light packet loaded
    glscene::TGLScene* Scene = nullptr;
    double BuildingHeight = 0; // metres, the storey heights added up; set by the viewer

private:
    class TMadeLight;
    friend class TMadeLight;

    int32_t IndexOfId(int32_t LightId) const;
    TLightInfo MakeInfo(int32_t LightId, const std::string& Name, const std::string& DisplayName,
                        const std::string& Position, const std::string& Direction, uint8_t LightType,
                        int32_t Color) const;
    // Add3DLights or Update3DLights with the record's values; raises unless the host stored them.
    void SendLight(bool Adding, const TLightInfo& Rec);
    void FreeRecords();
    void FreeMadeLights();

    std::vector<TMadeLight*> FMadeLights; // light sources of the last Apply still alive
};

} // namespace rebarscope
