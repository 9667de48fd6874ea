// The host's entity-group dictionary fills a tree: a root, and each group's entity types under it in the
// model's order, each carrying its type.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hosts/rebar-host/RebarHost.h"
#include "platform/vcl/TreeNodes.h"

namespace rebarhost {
namespace {

std::string SamplePath() {
    return std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/samples/building.json";
}

intptr_t TypeOf(const vcl::TTreeNode* Node) {
    return reinterpret_cast<intptr_t>(Node->Data);
}

TEST(EntGroupDicts, TheTypesOfEveryGroupHangUnderOneRootInTheModelsOrder) {
    auto host = TRebarHost::Load(SamplePath(), ::testing::TempDir() + "/groups.user.json");
    {
        ComPtr<rebarscope::IEntGroupDicts> dicts = host->EntGroupDicts();
        vcl::TTreeView tree;
        vcl::TTreeNode* root = reinterpret_cast<vcl::TTreeNode*>(1);
        dicts->FillEntTypeTree(&tree, root, true, 0, -1, 0, "所有构件");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Text, "所有构件");
        EXPECT_EQ(root->Level(), 0);
        EXPECT_EQ(TypeOf(root), 0);
        EXPECT_EQ(tree.Items().TopLevelCount(), 1);

        std::vector<std::pair<intptr_t, std::string>> expected;
        for (const TEntGroupData& g : host->Model().Groups)
            for (const auto& [type, caption] : g.Types)
                expected.emplace_back(type, caption);
        ASSERT_GT(expected.size(), 10u);
        std::vector<std::pair<intptr_t, std::string>> got;
        for (vcl::TTreeNode* n = root->GetFirstChild(); n; n = n->GetNextSibling()) {
            EXPECT_EQ(n->Level(), 1);
            EXPECT_FALSE(n->HasChildren());
            EXPECT_EQ(n->ImageIndex, TypeOf(n));
            got.emplace_back(TypeOf(n), n->Text);
        }
        EXPECT_EQ(got, expected);
        // The sample's first group starts with columns and beams.
        EXPECT_EQ(got[0], (std::pair<intptr_t, std::string>{14, "柱"}));
        EXPECT_EQ(got[1], (std::pair<intptr_t, std::string>{15, "梁"}));

        // Without a tree there is no root; a model without groups gives the root alone.
        dicts->FillEntTypeTree(nullptr, root, true, 0, -1, 0, "所有构件");
        EXPECT_EQ(root, nullptr);
        host->Model().Groups.clear();
        vcl::TTreeView empty;
        dicts->FillEntTypeTree(&empty, root, true, 0, -1, 0, "根");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(empty.Items().Count(), 1);
        EXPECT_EQ(root->Text, "根");
    }
    EXPECT_TRUE(host->Teardown().empty());
}

} // namespace
} // namespace rebarhost
