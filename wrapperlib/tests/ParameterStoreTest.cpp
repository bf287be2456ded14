// The parameter store on its own, without a controller: the value rule (kinds, sizes, non-finite
// numbers, clamping, undo only for accepted values), storing and notifying by origin, listener codes,
// and the hop of values set off the message thread.
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/ParameterStore.h"

#include "basictools/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velquin;
using namespace Velquin::WrapperLib;

namespace {

// One record shared by both fakes below. The fields are filled by position as origin, id, value,
// so reordering them breaks each push_back; the listener callback receives id, value, origin and
// has to rearrange them.
struct Applied
{
    std::int32_t mOrigin;
    std::uint32_t mId;
    ParamValue mValue;
};

// The owner's side: what the store asked of it.
class FakeOwner : public IParameterStorePort
{
public:
    void RecordUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value) override
    {
        mUndo.push_back({origin, id, value});
    }
    void ApplyHoppedValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) override
    {
        // Runs on whichever thread calls Drain. The vector has no lock, so the threaded tests read
        // it after the draining thread has been joined.
        mApplied.push_back({origin, id, value});
    }
    void RequestDrain() override { ++mDrainRequests; }

    std::vector<Applied> mUndo;
    std::vector<Applied> mApplied;
    // Atomic because the threaded tests call Hop from four threads, and a request can come from
    // whichever of them sets a value.
    std::atomic<int> mDrainRequests{0};
};

class Recorder : public IParamListener
{
public:
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override
    {
        mHeard.push_back({origin, id, value});
    }
    std::vector<Applied> mHeard;
};

class ParameterStoreTest : public ::testing::Test
{
protected:
    // Destroy is called on the class, not through mProxy. Add derives ids from the length of the
    // descriptor lists, so descriptors left by one test would shift the ids of the next.
    void TearDown() override { InstrumentParamDescArray::Destroy(); }

    // Describes a slot-0 parameter (host or internal) and gives it a live object; answers its id.
    std::uint32_t Add(const std::string& name, bool internal, const ParamValue& byDefault, bool variableSize = false)
    {
        InstrumentParamDesc& instrument = mProxy.GetInstrumentParamDesc(0);
        auto& list = internal ? instrument.mInternalParamDescriptors : instrument.mVstParamDescriptors;
        // The id is the position the descriptor is about to take, so it must be computed before
        // push_back. The second host parameter gets 1, the second internal one gets 1 with
        // kInternalParamBit set.
        const std::uint32_t inSlotId = static_cast<std::uint32_t>(list.size()) | (internal ? kInternalParamBit : 0u);
        ParamDescriptor descriptor;
        descriptor.mName = name;
        descriptor.mDefaultValue = byDefault;
        if (variableSize)
            descriptor.mFlags.set(kVariableSize);
        instrument.AddParamName(name, static_cast<std::int32_t>(inSlotId));
        list.push_back(descriptor);
        const std::uint32_t id = MakeGlobalParamId(0, inSlotId);
        auto param = std::make_shared<InternalParam>(id, name, 0, std::vector<std::string>{}, "", 0.f);
        // The constructor was given 0.f; this puts the real default in, which may be data instead
        // of a number, without notifying.
        param->SetParamValue(byDefault, kOriginHostState, kNotifyNone);
        // Appended in step with the descriptor list, since the model finds a parameter by its
        // position in the slot.
        mStore.Model().Append(0, internal, param);
        return id;
    }

    static ParamValue Bytes(std::size_t n, char fill = 'x')
    {
        const std::string bytes(n, fill);
        return ParamValue(bytes.data(), bytes.size());
    }

    InstrumentParamDescProxy mProxy;
    FakeOwner mOwner;
    // Declared last because it is built from the two members above and is destroyed before them.
    ParameterStore mStore{mProxy, mOwner};
};

TEST_F(ParameterStoreTest, TheValueRuleAdmitsClampsOrRefusesAndRecordsUndoOnlyForWhatItAccepts)
{
    const std::uint32_t host = Add("Mix", false, ParamValue(0.5f));
    const std::uint32_t internal = Add("Rate", true, ParamValue(0.5f));
    // The 8 bytes of the default set the longest data this parameter accepts; the next one is
    // flagged kVariableSize and may exceed its 4.
    const std::uint32_t blob = Add("Blob", true, Bytes(8));
    const std::uint32_t grows = Add("Text", true, Bytes(4), true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::uint32_t id;
        ParamValue value;
        bool admitted;
        // Left empty for refused cases, where it is not compared.
        ParamValue expected; // the value as admitted
    };
    // Clamping to 0..1 applies to host parameters, so 3.5 passes unchanged for the internal one.
    // Non-finite numbers are replaced for both kinds: NaN and -infinity give 0, +infinity gives 1.
    const Case cases[] = {
        {"a host value in range", host, ParamValue(0.25f), true, ParamValue(0.25f)},
        {"a host value above 1 is clamped", host, ParamValue(1.5f), true, ParamValue(1.f)},
        {"a host value below 0 is clamped", host, ParamValue(-0.2f), true, ParamValue(0.f)},
        {"an internal value keeps its range", internal, ParamValue(3.5f), true, ParamValue(3.5f)},
        {"NaN becomes 0", host, ParamValue(nan), true, ParamValue(0.f)},
        {"+infinity becomes 1", host, ParamValue(inf), true, ParamValue(1.f)},
        {"-infinity of an internal value becomes 0", internal, ParamValue(-inf), true, ParamValue(0.f)},
        {"data for a number is refused", host, Bytes(4), false, {}},
        {"a number for data is refused", blob, ParamValue(0.5f), false, {}},
        {"data as long as the descriptor's", blob, Bytes(8, 'a'), true, Bytes(8, 'a')},
        {"data longer than the descriptor's", blob, Bytes(9), false, {}},
        {"longer data where the size may grow", grows, Bytes(40), true, Bytes(40)},
    };
    for (const Case& c : cases)
    {
        mOwner.mUndo.clear();
        // Admit corrects its argument in place, so it works on a copy and the corrected result is
        // compared with the expected value.
        ParamValue value = c.value;
        EXPECT_EQ(mStore.Admit(kOriginEdit, c.id, value), c.admitted) << c.what;
        if (c.admitted)
        {
            EXPECT_EQ(value, c.expected) << c.what;
            // An ASSERT, because the next lines index the first undo entry and an empty list must
            // end the test here.
            ASSERT_EQ(mOwner.mUndo.size(), 1u) << c.what;
            EXPECT_EQ(mOwner.mUndo[0].mValue, c.expected) << c.what << ": undo sees the value as it will be stored";
            EXPECT_EQ(mOwner.mUndo[0].mOrigin, kOriginEdit);
        }
        else
        {
            EXPECT_TRUE(mOwner.mUndo.empty()) << c.what << ": a refused value leaves nothing to undo";
        }
    }
}

// Runs one parameter and one listener through a table of origins, checking separately whether the
// value was stored and whether the listener heard it.
TEST_F(ParameterStoreTest, EachOriginStoresAndNotifiesAsItsRuleSays)
{
    const std::uint32_t id = Add("Mix", false, ParamValue(0.5f));
    BaseParameter& param = *mStore.Model().Find(id);
    Recorder listener;
    param.AddListener(&listener);
    struct Case
    {
        std::int32_t origin;
        bool stored;
        bool notified;
    };
    // Host state and preset values are stored silently, while the takeover display is the reverse:
    // listeners hear a value that the parameter does not keep. The last row, 12, stands for a
    // listener code beyond the first GUI one.
    const Case cases[] = {
        {kOriginHost, true, true},          {kOriginHostState, true, false}, {kOriginEdit, true, true},
        {kOriginEngine, true, true},        {kOriginPreset, true, false},    {kOriginMidiController, true, true},
        {kOriginTakeoverDisplay, false, true}, {kOriginPlain, true, true},   {kOriginNotifyOnly, true, true},
        {kOriginUnmapped, true, true},      {kOriginFirstGuiController, true, true}, {12, true, true},
    };
    float next = 0.1f;
    for (const Case& c : cases)
    {
        // Back to a known value without notifying, so that the check after Store sees the effect
        // of this origin alone.
        param.SetParamValue(ParamValue(0.5f), kOriginHostState, kNotifyNone);
        listener.mHeard.clear();
        ParameterStore::Store(param, c.origin, ParamValue(next));
        // Compares two truths, so the not-stored row passes when the values differ: at that
        // seventh row next is about 0.4 while the parameter still holds 0.5.
        EXPECT_EQ(param.GetParamValue() == ParamValue(next), c.stored) << c.origin;
        ASSERT_EQ(listener.mHeard.size(), c.notified ? 1u : 0u) << c.origin;
        if (c.notified)
        {
            EXPECT_EQ(listener.mHeard[0].mValue, ParamValue(next)) << c.origin << ": listeners hear the new value";
            EXPECT_EQ(listener.mHeard[0].mOrigin, c.origin);
        }
        next += 0.05f;
    }
    // The listener is a local and the parameter lives on in the fixture's store, so it is detached
    // before it goes out of scope.
    param.RemoveListener(&listener);
}

TEST_F(ParameterStoreTest, OriginRulesNameEveryCode)
{
    // Preset mark, mapping and forwarding, code by code: 0..9 and the first GUI code.
    const bool marks[] = {false, false, true, false, false, true, true, true, false, true, true};
    // Indexed by origin code, like its two neighbours. Code 2 is true in all three tables and code
    // 8 in none; code 9 is forwarded yet drives no mapping.
    const bool maps[] = {true, false, true, true, false, true, false, true, false, false, true};
    const bool forwards[] = {false, false, true, false, false, false, false, false, false, true, true};
    // The upper bound is included, so each table needs kOriginFirstGuiController + 1 entries; a
    // new code below it means a new column in all three.
    for (std::int32_t origin = 0; origin <= kOriginFirstGuiController; ++origin)
    {
        EXPECT_EQ(OriginMarksPresetModified(origin), marks[origin]) << origin;
        EXPECT_EQ(OriginDrivesMapping(origin), maps[origin]) << origin;
        EXPECT_EQ(OriginIsForwarded(origin), forwards[origin]) << origin;
    }
}

TEST_F(ParameterStoreTest, ListenerCodesStartAtTenAndGoTwoApart)
{
    const std::uint32_t id = Add("Mix", false, ParamValue(0.5f));
    Recorder listener;
    EXPECT_EQ(mStore.RegisterListener(id, &listener), 10u);
    // The same listener on the same parameter still receives a fresh code, so a code identifies a
    // registration and not a listener.
    EXPECT_EQ(mStore.RegisterListener(id, &listener), 12u);
    EXPECT_EQ(mStore.RegisterListener(12345, &listener), 14u) << "an unknown id still takes a code";
    EXPECT_TRUE(mStore.UnregisterListener(id, &listener));
    // Having been given a code does not mean the listener was attached: with an unknown id there
    // is nothing to remove.
    EXPECT_FALSE(mStore.UnregisterListener(12345, &listener));
}

TEST_F(ParameterStoreTest, TheModelFindsEachParameterBySlotKindAndPositionAndNothingElse)
{
    const std::uint32_t mix = Add("Mix", false, ParamValue(0.5f));
    const std::uint32_t gain = Add("Gain", false, ParamValue(0.5f));
    const std::uint32_t hidden = Add("Hidden", true, ParamValue(0.f));
    // Built by hand because Add fills slot 0 only. It has no descriptor, which shows that the
    // model's lookup does not depend on one.
    auto inSlotTwo = std::make_shared<InternalParam>(MakeGlobalParamId(2, 0), "Two", 0, std::vector<std::string>{},
                                                     "", 0.f);
    mStore.Model().Append(2, false, inSlotTwo);
    const ParameterModel& model = mStore.Model();

    struct Case
    {
        std::uint32_t id;
        const BaseParameter* expected;
        const char* what;
    };
    // Slot 0 holds two host parameters and one internal one, so position 2 and internal position 1
    // are the first ones past each list. Lookups outside the lists or the slots answer null.
    const Case cases[] = {
        {mix, model.InSlot(0, false)[0], "first host parameter"},
        {gain, model.InSlot(0, false)[1], "second host parameter"},
        {hidden, model.InSlot(0, true)[0], "internal parameter: its own list"},
        {MakeGlobalParamId(0, 2), nullptr, "past the host list"},
        {MakeGlobalParamId(0, 1 | kInternalParamBit), nullptr, "past the internal list"},
        {MakeGlobalParamId(1, 0), nullptr, "an empty slot"},
        {MakeGlobalParamId(2, 0), inSlotTwo.get(), "another slot"},
        {MakeGlobalParamId(kNbSlots, 0), nullptr, "no such slot"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.Find(c.id), c.expected) << c.what;
    EXPECT_EQ(model.Find(gain)->GetId(), gain);
    EXPECT_EQ(model.Count(0, false), 2u);
    EXPECT_EQ(model.Count(kNbSlots, false), 0u);

    // A slot cleared lets its objects go: nothing found, nothing kept alive.
    std::weak_ptr<InternalParam> gone = inSlotTwo;
    // The test's own reference has to go first, otherwise the object would survive Clear and the
    // weak pointer could not expire. The table above holds a plain pointer and keeps nothing
    // alive.
    inSlotTwo.reset();
    mStore.Model().Clear(2, false);
    EXPECT_EQ(model.Find(MakeGlobalParamId(2, 0)), nullptr);
    EXPECT_TRUE(gone.expired());
}

TEST_F(ParameterStoreTest, ParametersBuiltInOneBlockAreFoundEachAndGoWithTheBlocksLastOwner)
{
    // Counts living objects through a reference to the test's local counter, so that construction
    // and destruction inside a block can be observed.
    struct Counted : InternalParam
    {
        Counted(std::uint32_t id, const std::string& name, int& alive)
            : InternalParam(id, name, 0, std::vector<std::string>{}, "", 0.f)
            , mAlive(alive)
        {
            ++mAlive;
        }
        ~Counted() override { --mAlive; }
        // The counter must outlive each object that refers to it, so no block may remain in the
        // fixture's store when the test body returns.
        int& mAlive;
    };
    int alive = 0;
    // Room for exactly three objects. Emplace builds one in the next place, and AppendFromBlock
    // receives the block along with it so that the model can share ownership of the whole.
    auto block = std::make_shared<ParamBlock<Counted>>(3);
    for (std::uint32_t i = 0; i < 3; ++i)
        mStore.Model().AppendFromBlock(2, false, block,
                                       block->Emplace(MakeGlobalParamId(2, i), "P" + std::to_string(i), alive));
    EXPECT_THROW(block->Emplace(MakeGlobalParamId(2, 3), "P3", alive), std::length_error);
    // Two owners are this local pointer and the model; three appends from the same block added one
    // reference between them, not three.
    EXPECT_EQ(block.use_count(), 2) << "one owner in the model for the whole block";
    EXPECT_EQ(alive, 3) << "a full block builds nothing more";

    const ParameterModel& model = mStore.Model();
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        BaseParameter* param = model.Find(MakeGlobalParamId(2, i));
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->GetId(), MakeGlobalParamId(2, i));
    }
    // A rename and a listener go to the parameter's own extras, not to its neighbours.
    BaseParameter& middle = *model.Find(MakeGlobalParamId(2, 1));
    middle.SetName("Renamed");
    Recorder listener;
    middle.AddListener(&listener);
    // Notifies once; the count checked below would differ if the listener had been attached more
    // than once.
    middle.SetParamValue(ParamValue(0.25f), kOriginHost, kNotifyAlways);
    EXPECT_EQ(middle.GetName(), "Renamed");
    EXPECT_EQ(model.Find(MakeGlobalParamId(2, 0))->GetName(), "P0");
    EXPECT_EQ(model.Find(MakeGlobalParamId(2, 2))->GetName(), "P2");
    EXPECT_EQ(listener.mHeard.size(), 1u);
    EXPECT_TRUE(middle.RemoveListener(&listener));

    // A block held elsewhere outlives the slot's list; one the model alone holds goes with the list.
    std::weak_ptr<ParamBlock<Counted>> gone = block;
    mStore.Model().Clear(2, false);
    EXPECT_EQ(model.Find(MakeGlobalParamId(2, 0)), nullptr);
    // Clearing the list ended the lookup, but the local pointer still owns the block, so all three
    // objects live until the reset below.
    EXPECT_EQ(alive, 3);
    block.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(gone.expired());
    // The opposite order of release: the local owner goes first and the model's list last.
    auto held = std::make_shared<ParamBlock<Counted>>(2);
    for (std::uint32_t i = 0; i < 2; ++i)
        mStore.Model().AppendFromBlock(2, false, held, held->Emplace(MakeGlobalParamId(2, i), "Q", alive));
    gone = held;
    held.reset();
    EXPECT_EQ(alive, 2) << "the model holds the block";
    EXPECT_EQ(model.Find(MakeGlobalParamId(2, 1))->GetName(), "Q");
    // Also needed for the counter: objects left in the store would be destroyed with the fixture,
    // after the local they decrement is gone.
    mStore.Model().Clear(2, false);
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(gone.expired());
}

// The origin picks the route. Host values for host parameters overwrite each other in one place
// per parameter, while other origins join a queue that keeps each value.
TEST_F(ParameterStoreTest, HostValuesHopAsTheLastOneSetAndOtherValuesInTheOrderSet)
{
    const std::uint32_t mix = Add("Mix", false, ParamValue(0.5f));
    const std::uint32_t depth = Add("Depth", false, ParamValue(0.5f));
    const std::uint32_t blob = Add("Blob", true, Bytes(8));
    // Covers mix and depth. Host values outside this count take the queue, as the end of the test
    // shows.
    mStore.SetHostParameterCount(2);

    EXPECT_TRUE(mStore.Hop(kOriginHost, mix, ParamValue(0.1f)));
    EXPECT_TRUE(mStore.Hop(kOriginHost, mix, ParamValue(0.9f)));
    EXPECT_TRUE(mStore.Hop(kOriginEdit, depth, ParamValue(0.2f)));
    EXPECT_TRUE(mStore.Hop(kOriginEdit, depth, ParamValue(0.3f)));
    // Sixteen bytes still travel although the descriptor's default has 8: Hop checks what fits the
    // queue, not the value rule that Admit applies.
    EXPECT_TRUE(mStore.Hop(kOriginEngine, blob, Bytes(16, 'b')));
    EXPECT_FALSE(mStore.Hop(kOriginEngine, blob, Bytes(17))) << "too large to travel without the heap";
    EXPECT_EQ(mOwner.mDrainRequests.load(), 1) << "one request until the message thread drains";
    EXPECT_TRUE(mStore.HasPending());
    EXPECT_TRUE(mOwner.mApplied.empty()) << "nothing is applied on the setting thread";

    // Five hops were accepted and four values arrive: the last mix value, both depth values and
    // the blob. The 0.1 was overwritten by 0.9 before the drain.
    EXPECT_EQ(mStore.Drain(), 4u);
    ASSERT_EQ(mOwner.mApplied.size(), 4u);
    EXPECT_EQ(mOwner.mApplied[0].mOrigin, kOriginHost);
    EXPECT_EQ(mOwner.mApplied[0].mValue, ParamValue(0.9f)) << "the host holds its last value: only that one";
    EXPECT_EQ(mOwner.mApplied[1].mValue, ParamValue(0.2f));
    EXPECT_EQ(mOwner.mApplied[2].mValue, ParamValue(0.3f));
    EXPECT_EQ(mOwner.mApplied[3].mId, blob);
    EXPECT_EQ(mOwner.mApplied[3].mValue, Bytes(16, 'b'));
    EXPECT_FALSE(mStore.HasPending());

    EXPECT_TRUE(mStore.Hop(kOriginHost, mix, ParamValue(0.4f)));
    EXPECT_EQ(mOwner.mDrainRequests.load(), 2) << "a value after a drain asks again";
    // A host id beyond the host parameters, or an internal one, waits in the queue instead.
    EXPECT_TRUE(mStore.Hop(kOriginHost, 5, ParamValue(0.6f)));
    // Emptied so that the index below counts from this drain: the host value for mix comes first,
    // the queued one second.
    mOwner.mApplied.clear();
    EXPECT_EQ(mStore.Drain(), 2u);
    EXPECT_EQ(mOwner.mApplied[1].mId, 5u);
}

TEST_F(ParameterStoreTest, AFullQueueSendsValuesTheSlowWay)
{
    const std::uint32_t depth = Add("Depth", false, ParamValue(0.5f));
    std::size_t hopped = 0;
    // Equal values for one parameter are not merged, so each takes a place. The second condition
    // ends the loop one past the capacity, so a queue that never refused would fail the check
    // below instead of looping forever.
    while (mStore.Hop(kOriginEdit, depth, ParamValue(0.5f)) && hopped <= ParameterStore::kHopQueueCapacity)
        ++hopped;
    EXPECT_EQ(hopped, ParameterStore::kHopQueueCapacity);
    EXPECT_EQ(mStore.Drain(), hopped);
    EXPECT_TRUE(mStore.Hop(kOriginEdit, depth, ParamValue(0.5f))) << "room again once drained";
}

// The queue grows as values first wait: threads racing for its last places never get more than the
// limit in together, whatever was made and kept for reuse in earlier rounds, and what they got in keeps
// each thread's order.
TEST_F(ParameterStoreTest, ThreadsRacingForTheLastPlacesGetExactlyTheLimitInTsan)
{
    const std::uint32_t depth = Add("Depth", false, ParamValue(0.5f));
    constexpr int kThreads = 4;
    constexpr int kTries = 1500; // 6,000 tries against 4,096 places
    // Rounds that leave 4,096, 3,096 and 1 free places. In the last one all four threads compete
    // for a single place, and the later rounds run on a queue already used and drained.
    for (const std::size_t waitingBefore : {std::size_t{0}, std::size_t{1000}, ParameterStore::kHopQueueCapacity - 1})
    {
        mOwner.mApplied.clear();
        // Marks what was queued before the race: the threads send zero or more, so -1 cannot be
        // mistaken for one of theirs.
        for (std::size_t i = 0; i < waitingBefore; ++i)
            ASSERT_TRUE(mStore.Hop(kOriginEdit, depth, ParamValue(-1.f)));
        std::atomic<std::size_t> accepted{0};
        std::vector<std::thread> threads;
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference, which holds because the threads are joined before those locals
        // end.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // The value carries its sender: try 37 of thread 2 sends 20037, which splits back
                // into 2 and 37. kTries must stay below 10,000 for this, and the largest value,
                // 31,499, is exact in a float.
                for (int i = 0; i < kTries; ++i)
                    if (mStore.Hop(kOriginEdit, depth, ParamValue(static_cast<float>(t * 10000 + i))))
                        ++accepted;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(waitingBefore + accepted.load(), ParameterStore::kHopQueueCapacity) << waitingBefore << " waiting before";
        EXPECT_FALSE(mStore.Hop(kOriginEdit, depth, ParamValue(0.f)));

        ASSERT_EQ(mStore.Drain(), ParameterStore::kHopQueueCapacity);
        // Starts at -1 so that a thread's try 0 counts as later than nothing.
        std::vector<int> last(kThreads, -1);
        for (std::size_t i = 0; i < mOwner.mApplied.size(); ++i)
        {
            const int value = static_cast<int>(mOwner.mApplied[i].mValue.GetFloat());
            if (i < waitingBefore)
            {
                EXPECT_EQ(value, -1) << "what waited before comes first";
                continue;
            }
            const int thread = value / 10000;
            // Guards the index into last; a damaged value ends the test here instead of reading
            // outside the vector.
            ASSERT_TRUE(thread >= 0 && thread < kThreads) << value;
            // Strictly greater but not consecutive: tries refused by a full queue leave gaps,
            // while a repeated or swapped value fails.
            EXPECT_GT(value % 10000, last[thread]) << "in the order its thread set them";
            last[thread] = value % 10000;
        }
        EXPECT_FALSE(mStore.HasPending());
    }
}

TEST_F(ParameterStoreTest, ValuesFromManyThreadsArriveEachInItsThreadsOrderTsan)
{
    const std::uint32_t mix = Add("Mix", false, ParamValue(0.5f));
    const std::uint32_t depth = Add("Depth", false, ParamValue(0.5f));
    mStore.SetHostParameterCount(2);
    constexpr int kThreads = 4;
    constexpr int kValues = 200;
    std::atomic<bool> done{false};
    std::vector<Applied> applied;
    // Drains while the others are still setting values, so hops and drains overlap. Until it is
    // joined, this thread alone touches mApplied.
    std::thread drainer([&] {
        while (!done.load())
        {
            mStore.Drain();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kValues; ++i)
            {
                // The result can go unchecked: the four threads send 800 edits in all, which fit
                // in the queue's 4,096 places even if the drainer never gets to run.
                mStore.Hop(kOriginEdit, depth, ParamValue(static_cast<float>(t * 1000 + i)));
                // Mixed in to exercise the other route at the same time. How many of these arrive
                // depends on timing, since later ones replace earlier ones, so the check below
                // skips them.
                mStore.Hop(kOriginHost, mix, ParamValue(static_cast<float>(i) / kValues));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // The order matters: the setters are joined first, then the drainer is told to stop and
    // joined, and the final Drain collects what came in after its last pass.
    done = true;
    drainer.join();
    mStore.Drain();

    std::vector<int> last(kThreads, -1);
    std::size_t edits = 0;
    for (const Applied& a : mOwner.mApplied)
    {
        if (a.mId != depth)
            continue;
        ++edits;
        const int value = static_cast<int>(a.mValue.GetFloat());
        const int thread = value / 1000;
        // Values are coded as thread * 1000 + i, so 3057 is value 57 of thread 3. Order is checked
        // within a thread, as nothing fixes the order between threads.
        EXPECT_GT(value % 1000, last[thread]) << "in the order its thread set them";
        last[thread] = value % 1000;
    }
    EXPECT_EQ(edits, static_cast<std::size_t>(kThreads * kValues)) << "no value set in order is lost";
    EXPECT_FALSE(mStore.HasPending());
}

} // namespace
