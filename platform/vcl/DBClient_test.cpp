// The client dataset as the viewer drives it: colour lookups by filter, material rows appended per type,
// light rows walked, edits that leave as a delta, and the errors of misuse.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/vcl/DBClient.h"
#include "platform/vcl/testing/SamplePackets.h"

using namespace vcl;

namespace {

// The colour of a pair the way the viewer looks it up: the filter stays on afterwards.
int32_t LookUp(TClientDataSet& colours, int32_t type, int32_t disp, int32_t def) {
    char filter[96];
    std::snprintf(filter, sizeof filter, "%s = %d and %s = %d", "EntTypeID", type, "EDODispType", disp);
    colours.SetFiltered(false);
    colours.SetFilter(filter);
    colours.SetFiltered(true);
    const int32_t c = colours.FieldByName("EntColor").AsInteger();
    return colours.IsEmpty() ? def : c;
}

std::vector<int32_t> Column(TClientDataSet& ds, const char* field) {
    std::vector<int32_t> r;
    for (ds.First(); !ds.Eof(); ds.Next())
        r.push_back(ds.FieldByName(field).AsInteger());
    return r;
}

} // namespace

TEST(ClientDataSet, FilterOfTwoFieldsFindsTheRowAndStaysOn) {
    TClientDataSet colours;
    colours.SetData(samples::ColourPacket());
    EXPECT_EQ(colours.RecordCount(), 5);

    EXPECT_EQ(LookUp(colours, 15, 1, -1), 0x00FF00);
    EXPECT_TRUE(colours.Filtered());
    EXPECT_EQ(colours.RecordCount(), 1);
    EXPECT_EQ(colours.FieldByName("description").AsString(), "暗柱");
    colours.Next();
    EXPECT_TRUE(colours.Eof());

    EXPECT_EQ(LookUp(colours, 65, 1, static_cast<int32_t>(0xFF000001)), static_cast<int32_t>(0xFF000005));
    EXPECT_EQ(LookUp(colours, 15, 0, -1), 0x0000FF);
    EXPECT_EQ(LookUp(colours, 16, 0, -1), -1);
    EXPECT_TRUE(colours.IsEmpty());
    EXPECT_TRUE(colours.Eof());
    EXPECT_EQ(colours.FieldByName("EntColor").AsInteger(), 0); // no current row reads as null

    // Field names and "and" in any case; the filter text alone changes nothing until it applies.
    colours.SetFilter("entTypeId = 65 AND edodisptype = 0");
    EXPECT_EQ(Column(colours, "EntColor"), std::vector<int32_t>{0x123456});
    colours.SetFiltered(false);
    colours.SetFilter("EntTypeID = 3");
    EXPECT_EQ(colours.RecordCount(), 5);
    colours.SetFiltered(true);
    EXPECT_EQ(Column(colours, "EntColor"), std::vector<int32_t>{0xFF0000});
}

TEST(ClientDataSet, FilterGrammarIsOnlyIntegerEqualities) {
    TClientDataSet ds;
    ds.SetData(samples::ColourPacket());
    struct Case {
        const char* filter;
        int records; // -1: refused
    };
    const Case cases[] = {
        {"EntTypeID = 15", 2},
        {"EntTypeID=15 and EDODispType=-0", 1},
        {"  EntTypeID = 65  and  EDODispType = 1 ", 1},
        {"", 5},
        {"EntTypeID = 15 and EDODispType = 1 and UserID = 0", 1},
        {"EntTypeID = 15 and", -1},
        {"EntTypeID = 15 or EDODispType = 1", -1},
        {"EntTypeID > 15", -1},
        {"EntTypeID = '15'", -1},
        {"EntTypeID = 15x", -1},
        {"EntTypeID = 15and EDODispType = 1", -1},
        {"EntTypeID = 1.5", -1},
        {"EntTypeID = 99999999999", -1},
        {"Description = 1; drop", -1},
        {"NoSuchField = 1", -1},
        {"(EntTypeID = 15)", -1},
    };
    for (const Case& c : cases) {
        ds.SetFiltered(false);
        ds.SetFilter(c.filter);
        if (c.records < 0) {
            EXPECT_THROW(ds.SetFiltered(true), EDatabaseError) << c.filter;
            EXPECT_FALSE(ds.Filtered()) << c.filter;
        } else {
            ds.SetFiltered(true);
            EXPECT_EQ(ds.RecordCount(), c.records) << c.filter;
        }
    }
    // A refused text does not replace the filter in force.
    ds.SetFilter("EntTypeID = 3");
    ds.SetFiltered(true);
    EXPECT_THROW(ds.SetFilter("EntTypeID = x"), EDatabaseError);
    EXPECT_EQ(ds.Filter(), "EntTypeID = 3");
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(ClientDataSet, EditPostGivesADeltaOfThatRowOnly) {
    TClientDataSet colours;
    colours.SetData(samples::ColourPacket());
    EXPECT_EQ(colours.ChangeCount(), 0);
    EXPECT_TRUE(colours.Delta().Rows.empty());

    LookUp(colours, 15, 1, -1);
    colours.Edit();
    colours.FieldByName("EntColor").SetAsInteger(0x112233);
    EXPECT_EQ(colours.FieldByName("EntColor").AsInteger(), 0x112233); // the edit buffer is read back
    colours.Post();
    // The same row twice: still one change, and the originals are those before the first edit.
    colours.Edit();
    colours.FieldByName("EntColor").SetAsInteger(0x445566);
    colours.Post();
    // Posting an unchanged record logs nothing.
    LookUp(colours, 3, 0, -1);
    colours.Edit();
    colours.FieldByName("EntColor").SetAsInteger(0xFF0000);
    colours.Post();
    EXPECT_EQ(colours.ChangeCount(), 1);

    // The delta crosses to the host as bytes.
    const TDataPacket delta = TDataPacket::FromBytes(colours.Delta().ToBytes());
    EXPECT_EQ(delta.Fields, samples::ColourPacket().Fields);
    ASSERT_EQ(delta.Rows.size(), 1u);
    EXPECT_EQ(delta.Rows[0].Status, TUpdateStatus::usModified);
    EXPECT_EQ(delta.Rows[0].Values, (std::vector<TPacketValue>{0, 15, 1, std::string("暗柱"), 0x445566}));
    EXPECT_EQ(delta.Rows[0].OldValues, (std::vector<TPacketValue>{0, 15, 1, std::string("暗柱"), 0x00FF00}));

    // A second changed row joins in the order of change.
    LookUp(colours, 65, 1, -1);
    colours.Edit();
    colours.FieldByName("EntColor").SetAsString("255");
    colours.Post();
    EXPECT_EQ(colours.ChangeCount(), 2);
    EXPECT_EQ(std::get<int32_t>(colours.Delta().Rows[1].Values[1]), 65);

    colours.MergeChangeLog();
    EXPECT_EQ(colours.ChangeCount(), 0);
    EXPECT_TRUE(colours.Delta().Rows.empty());
    EXPECT_EQ(colours.Delta().Fields.size(), 5u);
    EXPECT_EQ(LookUp(colours, 15, 1, -1), 0x445566);
    EXPECT_EQ(LookUp(colours, 65, 1, -1), 255);
    EXPECT_EQ(colours.Data().Rows.size(), 5u);

    // Loading replaces the rows and forgets the log.
    colours.Edit();
    colours.FieldByName("EntColor").SetAsInteger(1);
    colours.Post();
    colours.SetData(samples::ColourPacket());
    EXPECT_EQ(colours.ChangeCount(), 0);
    EXPECT_EQ(LookUp(colours, 65, 1, -1), static_cast<int32_t>(0xFF000005));
}

TEST(ClientDataSet, MaterialRowsAppendedPerTypeAndAdded) {
    TClientDataSet materials;
    // Types without a row come as empty packets (here: the first, before the fields are known).
    for (int32_t t = 0; t < 256; ++t)
        materials.AppendData(t % 3 == 0 ? TDataPacket() : samples::MaterialPacket(t, t % 32, t % 2 == 0),
                             true);
    EXPECT_EQ(materials.FieldCount(), 7);
    EXPECT_EQ(materials.RecordCount(), 256 - 86);
    EXPECT_EQ(materials.ChangeCount(), 0);

    materials.SetFilter("EntId = 10");
    materials.SetFiltered(true);
    ASSERT_FALSE(materials.IsEmpty());
    EXPECT_EQ(materials.FieldByName("MaterialId").AsString(), "10");
    EXPECT_EQ(materials.FieldByName("ForegroundColor").AsString(), "16777215");
    EXPECT_TRUE(materials.FieldByName("Visible").AsBoolean());
    EXPECT_EQ(materials.FieldByName("Visible").AsString(), "True");
    EXPECT_EQ(materials.FieldByName("Visible").AsInteger(), 1);

    // A missing type gets its row by Append; it passes the filter once posted.
    materials.SetFiltered(false);
    materials.SetFilter("EntId = 30");
    materials.SetFiltered(true);
    EXPECT_TRUE(materials.IsEmpty());
    materials.Append();
    materials.FieldByName("UserId").SetAsInteger(0);
    materials.FieldByName("EntId").SetAsInteger(30);
    materials.FieldByName("MaterialId").SetAsInteger(0);
    materials.FieldByName("ForegroundColor").SetAsInteger(0xFFFFFF);
    materials.FieldByName("BackgroundColor").SetAsInteger(static_cast<int32_t>(0xFF000005));
    materials.FieldByName("Slice").SetAsInteger(100);
    materials.FieldByName("Visible").SetAsBoolean(true);
    materials.Post();
    EXPECT_EQ(materials.RecordCount(), 1);
    EXPECT_EQ(materials.FieldByName("Slice").AsInteger(), 100);
    const TDataPacket delta = materials.Delta();
    ASSERT_EQ(delta.Rows.size(), 1u);
    EXPECT_EQ(delta.Rows[0].Status, TUpdateStatus::usInserted);
    EXPECT_TRUE(delta.Rows[0].OldValues.empty());

    // Cancel drops an append; Edit then Cancel leaves the row.
    materials.Append();
    materials.FieldByName("EntId").SetAsInteger(30);
    materials.Cancel();
    materials.Edit();
    materials.FieldByName("Visible").SetAsBoolean(false);
    materials.Cancel();
    EXPECT_TRUE(materials.FieldByName("Visible").AsBoolean());
    EXPECT_EQ(materials.ChangeCount(), 1);
    materials.SetFiltered(false);
    EXPECT_EQ(materials.RecordCount(), 256 - 86 + 1);

    materials.Close();
    EXPECT_FALSE(materials.Active());
    EXPECT_EQ(materials.RecordCount(), 0);
    EXPECT_THROW(materials.FieldByName("EntId"), EDatabaseError);
}

TEST(ClientDataSet, AppendDataMatchesFieldsByName) {
    TClientDataSet ds;
    ds.AppendData(samples::MaterialPacket(1, 2, true), true);
    TDataPacket other;
    other.AddField("Extra", TFieldType::ftString);
    other.AddField("entid", TFieldType::ftInteger);
    other.AddRow({std::string("ignored"), 7});
    ds.AppendData(other, true);
    ASSERT_TRUE(ds.Locate("EntId", {7}));
    EXPECT_TRUE(ds.FieldByName("MaterialId").IsNull());
    EXPECT_EQ(ds.FindField("Extra"), nullptr);

    TDataPacket clash;
    clash.AddField("EntId", TFieldType::ftString);
    clash.AddRow({std::string("8")});
    EXPECT_THROW(ds.AppendData(clash, true), EDatabaseError);
    EXPECT_EQ(ds.Data().Rows.size(), 2u);
}

TEST(ClientDataSet, LightRowsWalkedInOrder) {
    TClientDataSet lights;
    lights.SetData(samples::LightPacket());
    std::vector<std::string> names;
    for (lights.First(); !lights.Eof(); lights.Next())
        names.push_back(Trim(lights.FieldByName("LightDisplayName").AsString()) + "@" +
                        Trim(lights.FieldByName("LightPosition").AsString()));
    EXPECT_EQ(names, (std::vector<std::string>{"原始光源@0,0,100", "台灯@1.5,-2,10"}));
    EXPECT_EQ(lights.Data(), samples::LightPacket());

    // A packet without rows (or even fields) empties the table.
    lights.SetData(TDataPacket());
    EXPECT_TRUE(lights.IsEmpty());
    EXPECT_TRUE(lights.Eof());
    lights.First();
    EXPECT_TRUE(lights.Eof());
}

TEST(ClientDataSet, IndexOrdersByIntegerFields) {
    TClientDataSet ds;
    ds.SetIndexFieldNames("EntTypeID;EDODispType"); // set before the data, as a temporary table does
    ds.SetData(samples::ColourPacket());
    EXPECT_EQ(Column(ds, "EntColor"), (std::vector<int32_t>{0xFF0000, 0x0000FF, 0x00FF00, 0x123456,
                                                            static_cast<int32_t>(0xFF000005)}));
    // An edited key moves its record; the cursor follows it.
    ds.First();
    ds.Edit();
    ds.FieldByName("EntTypeID").SetAsInteger(100);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("EntColor").AsInteger(), 0xFF0000);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_THROW(ds.SetIndexFieldNames("EntTypeID;Nope"), EDatabaseError);
    ds.SetIndexFieldNames("");
    EXPECT_EQ(Column(ds, "EntTypeID"), (std::vector<int32_t>{15, 15, 100, 65, 65}));
}

TEST(ClientDataSet, FieldConversions) {
    TDataPacket p;
    p.AddField("I", TFieldType::ftInteger);
    p.AddField("S", TFieldType::ftString);
    p.AddField("B", TFieldType::ftBoolean);
    p.AddField("F", TFieldType::ftFloat);
    p.AddRow({-5, std::string(" 42 "), false, 2.5});
    TClientDataSet ds;
    ds.SetData(p);
    TField& i = ds.FieldByName("i");
    TField& s = ds.FieldByName("S");
    TField& b = ds.FieldByName("B");
    TField& f = ds.FieldByName("F");
    EXPECT_EQ(i.AsString(), "-5");
    EXPECT_TRUE(i.AsBoolean());
    EXPECT_EQ(i.AsFloat(), -5.0);
    EXPECT_EQ(s.AsInteger(), 42);
    EXPECT_EQ(s.AsFloat(), 42.0);
    EXPECT_THROW(s.AsBoolean(), EConvertError);
    EXPECT_EQ(b.AsString(), "False");
    EXPECT_EQ(b.AsInteger(), 0);
    EXPECT_EQ(f.AsInteger(), 2); // ties to even
    EXPECT_EQ(f.AsString(), "2.5");

    ds.Edit();
    EXPECT_THROW(i.SetAsString("abc"), EConvertError);
    EXPECT_EQ(i.AsInteger(), -5); // a refused value changes nothing
    EXPECT_THROW(i.SetAsFloat(1e20), ERangeError);
    i.SetAsString("$10");
    s.SetAsInteger(7);
    b.SetAsString("true");
    f.SetAsInteger(3);
    ds.Post();
    EXPECT_EQ(ds.Data().Rows[0].Values, (std::vector<TPacketValue>{16, std::string("7"), true, 3.0}));
}

TEST(ClientDataSet, MisuseRaises) {
    TClientDataSet ds;
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_TRUE(ds.Eof());
    ds.SetData(samples::ColourPacket());
    EXPECT_THROW(ds.FieldByName("Colour"), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("EntColor").SetAsInteger(1), EDatabaseError); // not editing
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_THROW(ds.Locate("EntTypeID;EDODispType", {15}), EDatabaseError);

    // A filter that the new packet cannot serve refuses the packet and keeps the table.
    ds.SetFilter("EntTypeID = 15");
    ds.SetFiltered(true);
    EXPECT_THROW(ds.SetData(samples::LightPacket()), EDatabaseError);
    EXPECT_EQ(ds.RecordCount(), 2);
    // A packet whose rows do not fit its fields is refused too.
    TDataPacket bad = samples::ColourPacket();
    bad.Rows[0].Values[4] = std::string("red");
    EXPECT_THROW(ds.SetData(bad), EDataPacketError);
    EXPECT_EQ(ds.Data(), samples::ColourPacket());
}

TEST(ClientDataSet, LocateHonoursTheFilter) {
    TClientDataSet ds;
    ds.SetData(samples::ColourPacket());
    ASSERT_TRUE(ds.Locate("EntTypeID;EDODispType", {65, std::string("1")}));
    EXPECT_EQ(ds.FieldByName("Description").AsString(), "背景");
    EXPECT_FALSE(ds.Locate("EntTypeID", {std::string("x")}));
    EXPECT_EQ(ds.FieldByName("Description").AsString(), "背景"); // not found: the cursor stays
    ds.SetFilter("EDODispType = 0");
    ds.SetFiltered(true);
    EXPECT_FALSE(ds.Locate("EntTypeID;EDODispType", {65, 1}));
    ASSERT_TRUE(ds.Locate("description", {std::string("墙")}));
    EXPECT_EQ(ds.FieldByName("EntColor").AsInteger(), 0xFF0000);
}
