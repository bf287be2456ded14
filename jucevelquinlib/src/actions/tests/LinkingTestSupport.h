#pragma once
// Tests of the copier, the view links and the groups: the routing fixture over a builder whose preset
// manager has a real undo system and a loading flag, with controllers that record each notified set as an
// undo change; and the parameters the fixture GUIs name.
#include "LocalPresetTestSupport.h"
#include "RoutingTestSupport.h"

#include <string>

namespace Velquin::Testing {

class LinkingPresets : public UndoPresetManager
{
public:
    bool IsPresetLoading() const override { return loading; }
    bool loading = false;
};

// A parameter is resetable unless the extras say otherwise.
class LinkingController : public UndoRecordingController
{
public:
    LinkingController(TestParamTable& table, WidgetParamExtras& extras, std::int32_t id, UI::IViewControlled* view,
                      LP::IUndoSystem* undo)
        : UndoRecordingController(table, id, view, undo), mExtras(extras)
    {
    }
    std::int32_t IsResetable() const override { return mExtras.notResetable.count(GetParamId()) == 0 ? 1 : 0; }

private:
    WidgetParamExtras& mExtras;
};

class LinkingBuilder : public WidgetBuilder
{
public:
    LinkingBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras, LinkingPresets& presets)
        : WidgetBuilder(root, table, extras), mTable(table), mExtras(extras), mPresets(presets)
    {
    }
    LP::IPresetManager* GetPresetManager() const override { return &mPresets; }
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new LinkingController(mTable, mExtras, paramId, view, &mPresets.undo);
    }

private:
    TestParamTable& mTable;
    WidgetParamExtras& mExtras;
    LinkingPresets& mPresets;
};

class LinkingFixture : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        // The copier's blocks: three selectors, blocks of three at a stride of ten, an index over "none"
        // and the three blocks; data blocks of two.
        for (std::int32_t s : {1, 2, 3})
            AddParam(s, "Sel" + std::to_string(s));
        AddParam(4, "Index").items = {"-", "1", "2", "3"};
        for (std::int32_t b : {0, 1, 2})
            for (std::int32_t j : {0, 1, 2})
                AddParam(100 + 10 * b + j, "B" + std::to_string(b + 1) + "P" + std::to_string(j + 1));
        for (std::int32_t b : {0, 1, 2})
            for (std::int32_t j : {0, 1})
                AddParam(200 + 2 * b + j, "D" + std::to_string(b + 1) + "P" + std::to_string(j + 1)).data = true;
        // Linked members, view-linked parameters and their control, group nodes and linked-group members.
        for (std::int32_t m : {1, 2, 3})
            AddParam(30 + m, "Osc" + std::to_string(m) + " Level");
        for (std::int32_t v : {1, 2, 3})
            AddParam(40 + v, "Link" + std::to_string(v));
        for (std::int32_t v : {1, 2, 3})
            AddParam(44 + v, "Step" + std::to_string(v)).items = {"a", "b", "c", "d"};
        AddParam(48, "LinkOn").items = {"Off", "On"};
        for (std::int32_t g : {1, 2, 3})
            AddParam(50 + g, "Group" + std::to_string(g)).items = {"None", "G1", "G2", "G3", "G4"};
        AddParam(54, "Wide").items = {"a", "b", "c", "d", "e", "f"};
        AddParam(55, "Pair").items = {"None", "G1"};
        for (std::int32_t m : {1, 2, 3})
            AddParam(60 + m, "Member" + std::to_string(m));
    }
    void TearDown() override
    {
        mBuilder.reset();
        RoutingFixture::TearDown();
    }

    // Builds fixtures/<file> over the builder with presets.
    bool BuildLinkingFixture(const std::string& file)
    {
        return BuildWith(ReadFixture(file));
    }
    // Builds a whole GUI file's text.
    bool BuildLinkingText(const std::string& text) { return BuildWith(text); }
    // Builds `actions` over three components A, B and C.
    bool BuildActions(const std::string& actions)
    {
        return BuildWith(R"(<rootnode><components x="0" y="0" w="400" h="300">
                              <smartcomponent title="A" x="0" y="0" w="10" h="10"/>
                              <smartcomponent title="B" x="20" y="0" w="10" h="10"/>
                              <smartcomponent title="C" x="40" y="0" w="10" h="10"/>
                            </components><actions>)"
                         + actions + "</actions></rootnode>");
    }
    std::string LinkingErrorOf(const std::string& actions)
    {
        return BuildActions(actions) ? std::string("<built>") : Error();
    }
    float Value(std::int32_t id) { return mTable.Get(id).value; }
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
    std::vector<std::string> TakeJournal()
    {
        std::vector<std::string> taken;
        taken.swap(mTable.journal);
        return taken;
    }

    LinkingPresets mPresets;

private:
    bool BuildWith(const std::string& text)
    {
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        auto builder = std::make_unique<LinkingBuilder>(mRoot.get(), mTable, mExtras, mPresets);
        builder->names = mNames;
        mBuilder = std::move(builder);
        return mBuilder->BuildUI(path, "", false);
    }
};

} // namespace Velquin::Testing
