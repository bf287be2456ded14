#pragma once
// Action tests: the widget fixture with the behaviours registered, the signals of an action recorded in
// one journal in the order they came, slots called by name, and the actions' clock stepped by hand.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionClock.h"

#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {

// "name" for a void signal, "name(3)" for an int one.
class SignalJournal
{
public:
    void Watch(UI::Signals& source, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(source.GetSignal(name, entry)) << name;
        if (entry.type == UI::e_void_void)
            mConnections.emplace_back(boost::any_cast<boost::signals2::signal<void()>*>(entry.value)
                                          ->connect([this, name] { lines.push_back(name); }));
        else
            mConnections.emplace_back(boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)
                                          ->connect([this, name](int value) {
                                              lines.push_back(name + "(" + std::to_string(value) + ")");
                                          }));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;

private:
    std::vector<boost::signals2::scoped_connection> mConnections;
};

template <typename Sig, typename... Args>
void CallSlot(UI::Slots& owner, const std::string& name, Args... args)
{
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(owner.GetSlot(name, entry)) << name;
    boost::any_cast<std::function<Sig>>(entry.value)(args...);
}

// The actions' clock, in milliseconds from 0, for as long as it lives.
class SteppedClock
{
public:
    SteppedClock()
    {
        JuceVelquinLib::ActionClock::SetSourceForTests([this] { return mNanoseconds; });
    }
    ~SteppedClock() { JuceVelquinLib::ActionClock::SetSourceForTests({}); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;
    void AdvanceMs(std::int64_t ms) { mNanoseconds += ms * 1000000; }

private:
    std::int64_t mNanoseconds = 0;
};

} // namespace Velquin::Testing
