// The host's data servers: the project server hands out the drawing objects of any floor, the system
// server the default colours, the user server the user's colours, materials and lights.
//
// They are automation servers. Their operations are declared here as callers see them through the
// automation check: a call that fails throws win32::ComError carrying the server's failure code and its
// error text, so a caller gets either the values or an exception. Texts are wide; data packets travel as
// vcl::TDataPacket values.
#pragma once

#include <string>

#include "platform/vcl/DataPacket.h"
#include "rebarscope/model/HostIntf.h"

namespace rebarscope {

using WideString = std::wstring;

// The data-packet provider interface the servers extend. Its operations (after those of the automation
// dispatch interface) are not called by the viewer.
struct IAppServer : IUnknown {
    static constexpr GUID uuid = MakeGuid("{1AEFCC20-7A24-11D2-98B0-C69BEB4B5B6D}");

protected:
    ~IAppServer() = default;
};

// Taken by two project-server operations that the viewer does not call; the viewer does not implement it.
struct IAppProgressBar : IUnknown {
    static constexpr GUID uuid = MakeGuid("{6203FC67-FD65-4A38-96E4-38E4F9FC6607}");

protected:
    ~IAppProgressBar() = default;
};

struct ISysDataSvr : IAppServer {
    static constexpr GUID uuid = MakeGuid("{C15BE822-062F-4885-889D-091A773F42DF}");
    virtual vcl::TDataPacket GetDef3DEntColor() = 0; // 87: the default colour packet

protected:
    ~ISysDataSvr() = default;
};

struct IProjDataSvr : IAppServer {
    static constexpr GUID uuid = MakeGuid("{F71AC5D7-ADAB-4AD5-B0AF-9A308674D9B2}");
    // 27: the drawing-object packet of one floor, for IEDOContainer::LoadFloor. False means the server has
    // no packet for the floor: the caller treats it as a failed call.
    virtual bool GetEDOData(int32_t FloorID, vcl::TDataPacket& EDOData) = 0;

protected:
    ~IProjDataSvr() = default;
};

// Update and add calls answer False with a text in ErrMsg when the server did not store the change.
struct IUserDataSvr : IAppServer {
    static constexpr GUID uuid = MakeGuid("{792631A7-7659-4A56-8483-45A5EE974E9A}");
    virtual vcl::TDataPacket Get3DEntMaterial(int32_t AUserID, int32_t AEntId) = 0; // 48
    virtual bool Add3DEntMaterial(int32_t AUserID, int32_t AEntId, int32_t AMaterialId,
                                  int32_t AForegroundColor, int32_t ABackgroundColor, int32_t ASlice,
                                  bool AVisible, WideString& ErrMsg) = 0; // 49
    virtual bool Update3DEntMaterial(int32_t AUserID, int32_t AEntId, int32_t AMaterialId,
                                     int32_t AForegroundColor, int32_t ABackgroundColor, int32_t ASlice,
                                     bool AVisible, WideString& ErrMsg) = 0; // 50
    virtual vcl::TDataPacket Get3DLights(int32_t AUserID) = 0;               // 51
    virtual bool Add3DLights(int32_t AId, int32_t AUserID, const WideString& AName,
                             const WideString& ADisplayName, const WideString& APosition,
                             const WideString& ADirection, int32_t AType, int32_t AColor,
                             WideString& ErrMsg) = 0; // 52
    virtual bool Update3DLights(int32_t AId, int32_t AUserID, const WideString& AName,
                                const WideString& ADisplayName, const WideString& APosition,
                                const WideString& ADirection, int32_t AType, int32_t AColor,
                                WideString& ErrMsg) = 0;        // 53
    virtual int32_t GetMaxLightId() = 0;                        // 54
    virtual bool DeleteLight(int32_t AId) = 0;                  // 55
    virtual vcl::TDataPacket Get3DEntColor(int32_t UserID) = 0; // 58: the user's colour packet
    // 59: sends the changes of the colour table as a change packet.
    virtual bool Update3DEntColor(int32_t UserID, const vcl::TDataPacket& Delta, WideString& ErrMsg) = 0;

protected:
    ~IUserDataSvr() = default;
};

} // namespace rebarscope
