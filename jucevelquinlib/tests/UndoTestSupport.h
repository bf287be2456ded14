#pragma once
// Helpers of the undo tests: a clock driven by hand, a change that records what was done to it, and
// the JUCE message thread for the walks that resume there.
#include "jucevelquinlib/src/Preset/UndoSystem.h"

#include "platform/tests/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VelquinTest {

struct FakeClock
{
    std::int64_t mNow = 100'000'000'000; // far from the zero that the system's times start at

    void AdvanceMs(std::int64_t ms) { mNow += ms * 1'000'000; }
    Velquin::JuceVelquinLib::UndoSystem::Clock Get()
    {
        return [this] { return mNow; };
    }
};

// Every Redo and Undo appends "redo <name>" or "undo <name>".
using CallLog = std::vector<std::string>;

// A value change of one target: later changes of the same target merge into it.
class RecordingChange : public Velquin::JuceVelquinLib::UndoableChange
{
public:
    RecordingChange(CallLog& log, std::string name, int target = -1, float before = 0.0f, float after = 1.0f,
                    bool presetLoad = false)
        : UndoableChange(name)
        , mLog(log)
        , mName(std::move(name))
        , mTarget(target)
        , mBefore(before)
        , mAfter(after)
        , mPresetLoad(presetLoad)
    {
    }

    bool Redo() override
    {
        mLog.push_back("redo " + mName);
        return true;
    }
    bool Undo() override
    {
        mLog.push_back("undo " + mName);
        return true;
    }
    bool MergeWith(const UndoableChange& later) override
    {
        const auto* other = dynamic_cast<const RecordingChange*>(&later);
        if (!other || mTarget < 0 || other->mTarget != mTarget)
            return false;
        mAfter = other->mAfter;
        return true;
    }
    bool IsNoOp() const override { return mBefore == mAfter; }
    bool IsPresetLoad() const override { return mPresetLoad; }

private:
    CallLog& mLog;
    std::string mName;
    int mTarget;
    float mBefore;
    float mAfter;
    bool mPresetLoad;
};

// Runs the JUCE message loop of this (the message) thread for a while.
inline void RunMessageLoop(int milliseconds = 20)
{
    juce::MessageManager::getInstance();
    DispatchUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

// Runs the loop until the condition holds or the time is up; answers the condition.
inline bool RunMessageLoopUntil(const std::function<bool()>& condition, int maxMilliseconds = 2000)
{
    for (int waited = 0; waited < maxMilliseconds && !condition(); waited += 5)
        RunMessageLoop(5);
    return condition();
}

} // namespace VelquinTest
