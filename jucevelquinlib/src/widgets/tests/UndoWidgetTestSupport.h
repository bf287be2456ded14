#pragma once
// Widget tests over a real edit history: the builder's preset manager gives an undo system on a clock the
// test moves, and each recorded change sets a parameter of the table, so that undo and redo show there.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"

#include <cstdint>
#include <string>

namespace Velquin::Testing {

class UndoPresets : public JuceVelquinLib::IPresetManager
{
public:
    IUndoSystem* GetUndoSystem() override { return &undo; }

    // Well past the quiet time that follows the history's creation.
    std::int64_t nowNs = 60'000'000'000;
    JuceVelquinLib::UndoSystem undo{[this] { return nowNs; }};
};

// An edit history that also writes where its transactions begin and end into the table's journal, between
// the gestures, so that a test sees which writes one undo step holds.
class SpyUndo : public JuceVelquinLib::UndoSystem
{
public:
    explicit SpyUndo(TestParamTable& table) : UndoSystem([] { return std::int64_t{60'000'000'000}; }), mTable(table) {}
    void BeginTransaction(const std::string& name, bool reverse) override
    {
        mTable.journal.push_back("transaction " + name);
        UndoSystem::BeginTransaction(name, reverse);
    }
    void EndTransaction(bool merge) override
    {
        mTable.journal.push_back("transaction end");
        UndoSystem::EndTransaction(merge);
    }

private:
    TestParamTable& mTable;
};

class SpyPresets : public JuceVelquinLib::IPresetManager
{
public:
    explicit SpyPresets(TestParamTable& table) : undo(table) {}
    IUndoSystem* GetUndoSystem() override { return &undo; }
    SpyUndo undo;
};

// The widget tests' builder with a preset manager.
class HistoryBuilder : public WidgetBuilder
{
public:
    HistoryBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras,
                   JuceVelquinLib::IPresetManager* presets)
        : WidgetBuilder(root, table, extras), mPresets(presets)
    {
    }
    JuceVelquinLib::IPresetManager* GetPresetManager() const override { return mPresets; }

private:
    JuceVelquinLib::IPresetManager* mPresets;
};

class UndoWidgetFixture : public WidgetFixture
{
protected:
    static constexpr std::int32_t kDepth = 3;

    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kDepth, "Depth", 0.0f);
    }

    // As Build, with `presets` as the builder's preset manager (the history's by default).
    bool BuildWithHistory(const std::string& components, JuceVelquinLib::IPresetManager* presets)
    {
        const std::string path = mEnv.WriteFile(
            "gui/main.xml", "<rootnode><components x=\"0\" y=\"0\" w=\"400\" h=\"300\">" + components
                                + "</components></rootnode>");
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(400, 300);
        mBuilder = std::make_unique<HistoryBuilder>(mRoot.get(), mTable, mExtras, presets);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }
    bool BuildWithHistory(const std::string& components) { return BuildWithHistory(components, &mUndoPresets); }

    // The GUI file at `path` built into a fresh root of that size, with the history's preset manager.
    bool BuildFileWithHistory(const std::string& path, int width, int height)
    {
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(width, height);
        mBuilder = std::make_unique<HistoryBuilder>(mRoot.get(), mTable, mExtras, &mUndoPresets);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }

    // One transaction named `name` that moves Depth to `value`, a second after the previous one.
    void Change(const std::string& name, float value)
    {
        mUndoPresets.nowNs += 1'000'000'000;
        TestParamTable* table = &mTable;
        const float before = mTable.Get(kDepth).value;
        mTable.SetValue(0, kDepth, value);
        History().AddLambdaChange([table, value] { table->SetValue(0, kDepth, value); return true; },
                                  [table, before] { table->SetValue(0, kDepth, before); return true; }, name);
        mUndoPresets.nowNs += 1'000'000'000;
    }

    JuceVelquinLib::UndoSystem& History() { return mUndoPresets.undo; }
    float Depth() { return mTable.Get(kDepth).value; }

    UndoPresets mUndoPresets;
};

} // namespace Velquin::Testing
