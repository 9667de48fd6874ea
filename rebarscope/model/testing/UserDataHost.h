// The sample host with a user-data file of the test's own, seen through a server that writes down what
// the viewer asked of it, and read back by a new host as the next session would read it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "hosts/rebar-host/RebarHost.h"
#include "rebarscope/model/DataSvr_TLB.h"
#include "rebarscope/model/testing/SampleBuilding.h"

namespace rebarscope::testing {

class RecordingUserData final : public IUserDataSvr {
public:
    explicit RecordingUserData(ComPtr<IUserDataSvr> Inner) : FInner(std::move(Inner)) {}
    RecordingUserData(const RecordingUserData&) = delete;
    RecordingUserData& operator=(const RecordingUserData&) = delete;
    ~RecordingUserData() { EXPECT_EQ(FCount, 0u) << "references to the recording server still held"; }

    std::vector<std::string> Calls;
    std::vector<vcl::TDataPacket> Deltas;

    // Calls other than the reads (Get...), in order.
    std::vector<std::string> Writes() const {
        std::vector<std::string> w;
        for (const std::string& c : Calls)
            if (c.rfind("Get", 0) != 0) w.push_back(c);
        return w;
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IUnknown::uuid || iid == IAppServer::uuid || iid == IUserDataSvr::uuid) {
            AddRef();
            *object = static_cast<IUserDataSvr*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack: counted only to see that every reference came back.
    uint32_t AddRef() override { return ++FCount; }
    uint32_t Release() override { return --FCount; }

    vcl::TDataPacket Get3DEntMaterial(int32_t AUserID, int32_t AEntId) override {
        Calls.push_back("Get3DEntMaterial");
        return FInner->Get3DEntMaterial(AUserID, AEntId);
    }
    bool Add3DEntMaterial(int32_t AUserID, int32_t AEntId, int32_t AMaterialId, int32_t AForegroundColor,
                          int32_t ABackgroundColor, int32_t ASlice, bool AVisible,
                          WideString& ErrMsg) override {
        Calls.push_back("Add3DEntMaterial");
        return FInner->Add3DEntMaterial(AUserID, AEntId, AMaterialId, AForegroundColor, ABackgroundColor,
                                        ASlice, AVisible, ErrMsg);
    }
    bool Update3DEntMaterial(int32_t AUserID, int32_t AEntId, int32_t AMaterialId, int32_t AForegroundColor,
                             int32_t ABackgroundColor, int32_t ASlice, bool AVisible,
                             WideString& ErrMsg) override {
        Calls.push_back("Update3DEntMaterial");
        return FInner->Update3DEntMaterial(AUserID, AEntId, AMaterialId, AForegroundColor, ABackgroundColor,
                                           ASlice, AVisible, ErrMsg);
    }
    vcl::TDataPacket Get3DLights(int32_t AUserID) override {
        Calls.push_back("Get3DLights");
        return FInner->Get3DLights(AUserID);
    }
    bool Add3DLights(int32_t AId, int32_t AUserID, const WideString& AName, const WideString& ADisplayName,
                     const WideString& APosition, const WideString& ADirection, int32_t AType, int32_t AColor,
                     WideString& ErrMsg) override {
        Calls.push_back("Add3DLights");
        return FInner->Add3DLights(AId, AUserID, AName, ADisplayName, APosition, ADirection, AType, AColor,
                                   ErrMsg);
    }
    bool Update3DLights(int32_t AId, int32_t AUserID, const WideString& AName, const WideString& ADisplayName,
                        const WideString& APosition, const WideString& ADirection, int32_t AType,
                        int32_t AColor, WideString& ErrMsg) override {
        Calls.push_back("Update3DLights");
        return FInner->Update3DLights(AId, AUserID, AName, ADisplayName, APosition, ADirection, AType, AColor,
                                      ErrMsg);
    }
    int32_t GetMaxLightId() override {
        Calls.push_back("GetMaxLightId");
        return FInner->GetMaxLightId();
    }
    bool DeleteLight(int32_t AId) override {
        Calls.push_back("DeleteLight");
        return FInner->DeleteLight(AId);
    }
    vcl::TDataPacket Get3DEntColor(int32_t UserID) override {
        Calls.push_back("Get3DEntColor");
        return FInner->Get3DEntColor(UserID);
    }
    bool Update3DEntColor(int32_t UserID, const vcl::TDataPacket& Delta, WideString& ErrMsg) override {
        Calls.push_back("Update3DEntColor");
        Deltas.push_back(Delta);
        return FInner->Update3DEntColor(UserID, Delta, ErrMsg);
    }

private:
    ComPtr<IUserDataSvr> FInner;
    uint32_t FCount = 0;
};

// Fixtures derive from it beside ::testing::Test, or hold one.
class UserDataHost {
public:
    // Of this process alone: the same test may run in another build at the same time.
    const std::string Path = ::testing::TempDir() + "/user-data-" + std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".user.json";
    std::unique_ptr<rebarhost::TRebarHost> Host;
    std::unique_ptr<RecordingUserData> User;

    UserDataHost() {
        std::remove(Path.c_str());
        Host = rebarhost::TRebarHost::Load(SampleBuildingPath(), Path);
        User = std::make_unique<RecordingUserData>(Host->UserDataSvr());
    }
    virtual ~UserDataHost() {
        User.reset();
        EXPECT_TRUE(Host->Teardown().empty());
        Host.reset();
        std::remove(Path.c_str());
    }

    // The recording server, as the viewer holds it.
    ComPtr<IUserDataSvr> Server() const { return ComPtr<IUserDataSvr>(User.get()); }

    // Makes the host's Op fail (cfFail) or answer False (cfFalse) with Text, from the next call on.
    void Fault(const std::string& Op, rebarhost::TCallFault::TMode Mode, const std::string& Text) {
        rebarhost::TCallFault f;
        f.Mode = Mode;
        f.Code = static_cast<int32_t>(0x80004005u);
        f.Text = Text;
        Host->Model().CallFaults[Op] = {f};
    }
    void NoFaults() { Host->Model().CallFaults.clear(); }

    // The user data as a new host reads it from the file.
    rebarhost::TUserData Reread() const {
        auto next = rebarhost::TRebarHost::Load(SampleBuildingPath(), Path);
        rebarhost::TUserData data = next->UserData();
        EXPECT_TRUE(next->Teardown().empty());
        return data;
    }
    // The file's bytes; empty when there is no file.
    std::string FileBytes() const {
        std::ifstream in(Path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Loads Packet into Table and moves to the row whose Keys (names separated by ";") hold Values; false when
// no row does.
inline bool FindRow(vcl::TClientDataSet& Table, const vcl::TDataPacket& Packet, const std::string& Keys,
                    const std::vector<vcl::TPacketValue>& Values) {
    Table.SetData(Packet);
    return Table.Locate(Keys, Values);
}

} // namespace rebarscope::testing
