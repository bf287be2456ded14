// Named signals and slots: the eleven signatures, connection order, refusals and destroyed destinations.
#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Calls = std::vector<std::string>;

// Each argument is written after one space, so "count" with 3 gives "count 3". Without arguments
// the name stands alone, and with an empty name only the tail remains.
template <typename... Args>
std::string Describe(const std::string& who, const Args&... args)
{
    std::ostringstream out;
    out << who;
    ((out << ' ' << args), ...);
    return out.str();
}

template <typename Sig>
std::function<Sig> Recording(Calls& calls, const std::string& who)
{
    // The list is held by reference and must outlive every emission, while the name is copied into
    // the function. The generic parameter pack lets one lambda serve all the signatures.
    return [&calls, who](const auto&... args) { calls.push_back(Describe(who, args...)); };
}

// Connects two slots to one signal of the signature and walks a connection through its whole life.
template <typename Sig, typename... Values>
void ExerciseSignature(SignalType expectedType, const Values&... values)
{
    // All signatures share this body, so the trace names the one that was running when a check
    // failed.
    SCOPED_TRACE(kSignalTypeNames[expectedType]);
    Signals source;
    Slots destination;
    boost::signals2::signal<Sig> signal;
    source.RegisterSignal<Sig>("changed", &signal);
    Calls calls;
    destination.RegisterSlot<Sig>("first", Recording<Sig>(calls, "first"));
    destination.RegisterSlot<Sig>("second", Recording<Sig>(calls, "second"));

    // The type is derived from the template signature at registration. Both sides must report the
    // same one, because connecting compares them.
    SignalSlotEntry entry;
    ASSERT_TRUE(source.GetSignal("changed", entry));
    EXPECT_EQ(entry.type, expectedType);
    ASSERT_TRUE(destination.GetSlot("first", entry));
    EXPECT_EQ(entry.type, expectedType);

    SignalConnector connector(&source, &destination);
    EXPECT_TRUE(connector.Connect("changed", "first"));
    EXPECT_TRUE(connector.Connect("changed", "second"));
    // Connecting the same pair again is refused. The exact comparison after the emission also
    // proves that it added no second call of "first".
    EXPECT_FALSE(connector.Connect("changed", "first"));
    signal(values...);
    // The empty name leaves only the argument tail: 7 and -3 give " 7 -3", so the expected entry
    // is "first 7 -3". Recorded and expected text go through the same formatting, so number
    // formatting cannot make them differ.
    const std::string arguments = Describe("", values...);
    EXPECT_EQ(calls, (Calls{"first" + arguments, "second" + arguments}));

    calls.clear();
    EXPECT_TRUE(connector.Disconnect("changed", "first"));
    EXPECT_FALSE(connector.Disconnect("changed", "first"));
    signal(values...);
    EXPECT_EQ(calls, (Calls{"second" + arguments}));

    calls.clear();
    // A reconnected slot goes to the end: "second" now runs before "first", although "first" was
    // registered earlier. The order follows the connections, not the registrations.
    EXPECT_TRUE(connector.Connect("changed", "first"));
    signal(values...);
    EXPECT_EQ(calls, (Calls{"second" + arguments, "first" + arguments}));
}

TEST(Signals, EverySignatureConnectsEmitsInOrderDisconnectsAndReconnects)
{
    // Where a signature takes two values of the same type, they differ, so swapped arguments would
    // show in the recorded text.
    const std::string a = "alpha";
    const std::string b = "beta";
    ExerciseSignature<void()>(e_void_void);
    ExerciseSignature<void(int)>(e_void_int, 7);
    ExerciseSignature<void(int, int)>(e_void_int_int, 7, -3);
    ExerciseSignature<void(int, float)>(e_void_int_float, 7, 0.5f);
    ExerciseSignature<void(const std::string&)>(e_void_string, a);
    ExerciseSignature<void(const std::string&, const std::string&)>(e_void_string_string, a, b);
    ExerciseSignature<void(const std::string&, int)>(e_void_string_int, a, 4);
    ExerciseSignature<void(const std::string&, int, int)>(e_void_string_int_int, a, 4, 5);
    ExerciseSignature<void(double)>(e_void_double, 2.25);
    ExerciseSignature<void(double, double)>(e_void_double_double, 2.25, -1.5);
    ExerciseSignature<void(double, int)>(e_void_double_int, 2.25, 9);
}

// Creates "built" on first request; "liar" claims a slot it never registers.
class Widget : public Signals, public Slots
{
public:
    bool CreateSignal(const std::string& name) override
    {
        if (name != "built")
            return false;
        RegisterSignal<void(int)>(name, &mBuilt);
        return true;
    }
    // Reports success for "liar" without registering anything, which takes the lookup past
    // creation to a slot that still cannot be found.
    bool CreateSlot(const std::string& name) override { return name == "liar"; }

    boost::signals2::signal<void(int)> mBuilt;
};

TEST(Signals, RefusalsAreLoggedAndChangeNothing)
{
    Testing::LogCapture log("internal debug\ndescription debug\n");
    Widget source;
    Widget destination;
    boost::signals2::signal<void(double)> level;
    boost::signals2::signal<void(int)> other;
    source.RegisterSignal<void(double)>("level", &level);
    // The same name with another type must not replace the first entry. The row connecting "level"
    // to "count" relies on this: were the int signal kept, the types would match and no mismatch
    // would be reported.
    source.RegisterSignal<void(int)>("level", &other);
    // The null pointer is registered with a matching type, so connecting it to "count" passes the
    // type check and fails only when the signal is taken out of its entry. The empty function
    // below does the same for the slot side.
    source.RegisterSignal<void(int)>("broken", nullptr);
    Calls calls;
    destination.RegisterSlot<void(int)>("count", Recording<void(int)>(calls, "count"));
    destination.RegisterSlot<void(int)>("count", Recording<void(int)>(calls, "late"));
    destination.RegisterSlot<void(double)>("empty", std::function<void(double)>());
    SignalConnector connector(&source, &destination);

    // The rows fail at successive stages: signal lookup, slot lookup, type comparison, extraction
    // of the signal, then of the slot. The last row has its signal created on request but its slot
    // never registered.
    struct Case
    {
        const char* signal;
        const char* slot;
        std::vector<std::string> lines;
    } cases[] = {
        {"nope", "count",
         {"Signals::GetSignal ] this signal has not been created: nope",
          "SignalConnector::CheckConnection ] The signal nope does not exist in this component"}},
        {"level", "nope",
         {"Slots::GetSlot ] this slot has not been created: nope", "The slot nope does not exist in this component"}},
        {"level", "count", {"The signal type e_void_double is not compatible with the slot type e_void_int"}},
        {"broken", "count", {"[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed "}},
        {"level", "empty", {"[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed "}},
        {"built", "liar", {"SHOULD NEVER HAPPEN - this slot is not registered: liar", "The slot liar does not exist"}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each row, so that a line logged by an earlier refusal cannot satisfy a later
        // one.
        log.Clear();
        EXPECT_FALSE(connector.Connect(c.signal, c.slot)) << c.signal << " -> " << c.slot;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.Contains(line)) << line;
    }
    log.Clear();
    EXPECT_FALSE(connector.Connect("nope", "count"));
    EXPECT_FALSE(log.Contains("slot has not been created")); // the slot is not looked up
    EXPECT_EQ(log.Matching(Testing::LogCapture::LevelField(CLog::kWarning)).size(), 1u);
    EXPECT_EQ(log.Matching(Testing::LogCapture::LevelField(CLog::kError)).size(), 1u);

    // The built-in signal created by the failed attempt stays; the first registrations stand.
    SignalSlotEntry entry;
    EXPECT_TRUE(source.GetSignal("built", entry));
    EXPECT_TRUE(connector.Connect("built", "count"));
    source.mBuilt(3);
    // A single entry shows that the refused attempts left no connection behind, and its name shows
    // that the "late" function did not replace "count".
    EXPECT_EQ(calls, (Calls{"count 3"}));

    log.Clear();
    EXPECT_FALSE(connector.Connect("built", "count"));
    EXPECT_TRUE(log.Contains("[SignalConnector::Connect] connection already exists built"));
    EXPECT_TRUE(connector.Disconnect("built", "count"));
    EXPECT_FALSE(connector.Disconnect("built", "count"));
    EXPECT_TRUE(log.Contains("[SignalConnector::Disconnect] connection does not exist built"));
}

TEST(Signals, ASecondRegistrationKeepsTheFirst)
{
    Testing::LogCapture log("internal debug\n");
    Signals source;
    Slots destination;
    boost::signals2::signal<void(int)> first;
    boost::signals2::signal<void(int)> second;
    source.RegisterSignal<void(int)>("value", &first);
    source.RegisterSignal<void(int)>("value", &second);
    Calls calls;
    destination.RegisterSlot<void(int)>("show", Recording<void(int)>(calls, "kept"));
    destination.RegisterSlot<void(int)>("show", Recording<void(int)>(calls, "ignored"));
    EXPECT_TRUE(log.Contains("[RegisterSignal] signal is registered for the second time : value"));
    EXPECT_TRUE(log.Contains("[RegisterSlot] slot is registered for the second time : show"));

    // The connector is a temporary, gone before the first emission, so the connection must not
    // depend on its lifetime.
    ASSERT_TRUE(SignalConnector(&source, &destination).Connect("value", "show"));
    // Nothing is connected to the ignored signal, so the value 1 must not appear among the calls.
    second(1);
    first(2);
    EXPECT_EQ(calls, (Calls{"kept 2"}));
}

// A destination whose slot writes into the object itself: running it after the object died would be a
// use after free.
class Display : public Slots
{
public:
    // The counter belongs to the caller and must outlive this object, so that runs can still be
    // read once the object is destroyed.
    explicit Display(int& runs)
    {
        RegisterSlot<void(int)>("show", [this, &runs](int value) {
            mShown = value;
            ++runs;
        });
    }
    int mShown = 0;
};

TEST(Signals, NoSlotOfADestroyedDestinationRuns)
{
    Signals source;
    boost::signals2::signal<void(int)> value;
    source.RegisterSignal<void(int)>("value", &value);
    int runs = 0;
    auto display = std::make_unique<Display>(runs);
    ASSERT_TRUE(SignalConnector(&source, display.get()).Connect("value", "show"));
    value(1);
    EXPECT_EQ(display->mShown, 1);

    display.reset();
    value(2);
    EXPECT_EQ(runs, 1);
    // The count of zero shows that the connection has left the signal, beyond its slot merely
    // being skipped.
    EXPECT_EQ(value.num_slots(), 0u);

    // The expired connection no longer counts, even for a new destination at the same address.
    auto replacement = std::make_unique<Display>(runs);
    // A leftover record of the old pair would make this a refused duplicate if the new object
    // reused the address. The shared counter then goes from 1 to 2.
    EXPECT_TRUE(SignalConnector(&source, replacement.get()).Connect("value", "show"));
    value(3);
    EXPECT_EQ(replacement->mShown, 3);
    EXPECT_EQ(runs, 2);
}

TEST(Signals, ADestroyedSourceLeavesItsSignalsToTheirOwner)
{
    // Declared outside the block because the source only refers to the signal. After the block
    // both source and connector are gone, yet the emission still reaches the destination once.
    boost::signals2::signal<void()> clicked;
    int runs = 0;
    Slots destination;
    destination.RegisterSlot<void()>("run", [&runs] { ++runs; });
    {
        Signals source;
        source.RegisterSignal<void()>("clicked", &clicked);
        ASSERT_TRUE(SignalConnector(&source, &destination).Connect("clicked", "run"));
    }
    clicked();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
