/*
 * Keeps two settings of the instrument's parameters, a current and a stored one, and exchanges
 * them on request. Create collects the ids, the constructor gives each usable one a place in both
 * settings, and InitAfterAllGUILoaded fills them from the model. After that, UpdateViewFromModel
 * keeps the current setting in step with the model, SwitchStates writes the stored one out and
 * swaps the two, and DuplicateState copies current over stored. Both operations can record an undo
 * step, which does nothing once the object is gone.
 */
#include "jucevelquinlib/src/actions/ABComparison.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <exception>
#include <utility>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;

namespace {

constexpr char kMissingRoles[] =
    "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.";
constexpr std::uint32_t kInternalBit = 0x80000000u;

// Controllers take signed ids, so internal ones turn negative: 0x80000001 becomes -2147483647.
// Casting back gives the same id again.
std::int32_t AsId(std::uint32_t id)
{
    return static_cast<std::int32_t>(id);
}

// The id bound under that title, or none.
bool RoleId(const DeclarativeUI::ParametersAttributes& params, const char* title, std::uint32_t& id)
{
    // The title gives an index into nameEntries, whose value is the position in ids; -1 there
    // means nothing is bound. `id` is written on success alone.
    const std::int32_t index = params.IndexOfParamName(title);
    if (index < 0 || static_cast<std::size_t>(index) >= params.nameEntries.size())
        return false;
    const std::size_t entry = params.nameEntries[static_cast<std::size_t>(index)];
    if (entry >= params.ids.size() || params.ids[entry] == -1)
        return false;
    id = static_cast<std::uint32_t>(params.ids[entry]);
    return true;
}

// A state parameter that exists and is not the bypass.
bool IsCompared(DeclarativeUI::IParameterControllerGenerator& generator, std::uint32_t id)
{
    try
    {
        // This controller is made just to ask what the parameter is, and goes at the end of the
        // block. An id without one, or whose creation throws, is left out and the build goes on.
        const std::unique_ptr<IParameterController> controller(
            generator.CreateParameterController(AsId(id), nullptr, nullptr));
        return controller != nullptr && controller->IsStateParameter() && !controller->IsBypass();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kParameters, CLog::kWarning, "[AB Comparison] parameter ", id, " left out: ", e.what());
        return false;
    }
}

// Clears a flag and gives recording back when the scope ends, whether the switch returned or threw.
class SwitchScope
{
public:
    // A null `resumeRecording` means that recording wasn't paused, and it is then left as it is.
    SwitchScope(bool& switching, IUndoSystem* resumeRecording) : mSwitching(switching), mResume(resumeRecording)
    {
        mSwitching = true;
    }
    ~SwitchScope()
    {
        mSwitching = false;
        if (mResume != nullptr)
            mResume->SetRecording(true);
    }
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;

private:
    bool& mSwitching;
    IUndoSystem* mResume;
};

// One named step of its own, unless a transaction is open already: the change joins it.
void RecordStep(IUndoSystem& undo, std::function<bool()> redo, std::function<bool()> undoStep, const char* name)
{
    const bool own = !undo.IsTransactionOpen();
    if (own)
        undo.BeginTransaction(name, true);
    undo.AddLambdaChange(std::move(redo), std::move(undoStep), name);
    if (own)
        undo.EndTransaction(false);
}

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> ABComparison::Create(XmlNode* node, const std::string& name,
                                                                            DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    std::uint32_t lastHost = 0;
    std::uint32_t lastInternal = 0;
    std::uint32_t view = 0;
    if (params.names.empty() || !RoleId(params, "LastVSTParam", lastHost) ||
        !RoleId(params, "LastInternalParam", lastInternal) || !RoleId(params, "ABView", view))
        throw CException(kMissingRoles, "ABComparison::Create", __LINE__);
    // The ranges are walked id by id: a host id past the internal bit, or an internal one without it, would
    // name some two billion parameters.
    if ((lastHost & kInternalBit) != 0 || (lastInternal & kInternalBit) == 0)
        throw CException("[AB Comparison] LastVSTParam must name a host parameter and LastInternalParam an internal one.",
                         "ABComparison::Create", __LINE__);

    DeclarativeUI::IParameterControllerGenerator& generator = *context.mBuilder;
    std::vector<std::int32_t> ids;
    for (std::uint32_t id = 0; id <= lastHost; ++id)
        if (id != view && IsCompared(generator, id))
            ids.push_back(AsId(id));
    // The loop ends because lastInternal can't be 0xFFFFFFFF, the one value that `id` could never
    // pass: RoleId refuses -1.
    for (std::uint32_t id = kInternalBit; id <= lastInternal; ++id)
        if (id != view && IsCompared(generator, id))
            ids.push_back(AsId(id));
    // The view goes last because the constructor takes the last entry as the view parameter. The
    // ranges skip it, so a switch doesn't exchange it with the sound.
    ids.push_back(AsId(view));
    return std::make_unique<ABComparison>(name, &generator, context.mBuilder->GetPresetManager(), ids);
}

ABComparison::ABComparison(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           IPresetManager* presets, const std::vector<std::int32_t>& ids)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mPresets(presets),
      mSelf(std::make_shared<ABComparison*>(this))
{
    RegisterSignal<void(int)>("StartSwitchingStates", &mStartSwitching);
    // Slots run from widgets' mouse handlers: a failure is logged there, never thrown into JUCE.
    const auto guarded = [this](void (ABComparison::*operation)()) {
        return [this, operation] {
            try
            {
                (this->*operation)();
            }
            catch (const std::exception& e)
            {
                VLOG(LogChannel::kGui, CLog::kError, "[AB Comparison] ", GetName(), " : ", e.what());
            }
        };
    };
    RegisterSlot<void()>("SwitchStates", guarded(&ABComparison::SwitchStates));
    RegisterSlot<void()>("DuplicateState", guarded(&ABComparison::DuplicateState));

    const auto& entries = GetEntries();
    // Stops before the last entry, the view; written as i + 1 so that an empty list can't wrap
    // around.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
    {
        const IParameterController* controller = entries[i].controller.get();
        if (controller == nullptr)
            continue;
        const auto id = static_cast<std::uint32_t>(entries[i].paramId);
        if (controller->IsDataParameter())
        {
            // Naming the key creates an empty entry. UpdateViewFromModel ignores ids without one,
            // so the ids followed are settled here.
            mCurrentData[id];
            mStoredData[id];
        }
        else
        {
            // Both values are provisional: InitAfterAllGUILoaded reads the current one from the
            // model and copies it over the stored default.
            mCurrentValues[id] = 0.0f;
            mStoredValues[id] = controller->GetDefaultValue();
        }
    }
    mViewParamId = entries.back().paramId;
}

ABComparison::~ABComparison()
{
    // Undo steps may outlive this object; from here on their weak pointers find nothing.
    mSelf.reset();
}

IUndoSystem* ABComparison::FindUndoSystem() const
{
    return mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
}

std::function<bool()> ABComparison::WhileAlive(std::function<void(ABComparison&)> step) const
{
    // Weak, so that a step in the undo history doesn't keep mSelf's pointer in use after the
    // destructor has reset it.
    std::weak_ptr<ABComparison*> self = mSelf;
    return [self, step = std::move(step)] {
        const std::shared_ptr<ABComparison*> alive = self.lock();
        // A step whose object is gone counts as done, and so does one that throws: either way the
        // undo system gets true.
        if (!alive)
            return true;
        try
        {
            step(**alive);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "[AB Comparison] undo step failed: ", e.what());
        }
        return true;
    };
}

void ABComparison::UpdateViewFromModel(std::int32_t paramId)
{
    // Exchange still needs the old values. With current 0.2 and stored 0.8, it writes 0.8; if that
    // came back into the current setting here, the swap would leave 0.8 on both sides and lose
    // 0.2.
    if (mSwitching)
        return;
    const auto id = static_cast<std::uint32_t>(paramId);
    const auto value = mCurrentValues.find(id);
    // An id is in one map or the other. One in neither, such as the view's, is ignored below.
    const auto data = value == mCurrentValues.end() ? mCurrentData.find(id) : mCurrentData.end();
    if (value == mCurrentValues.end() && data == mCurrentData.end())
        return;
    IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    if (controller == nullptr)
        return;
    if (value != mCurrentValues.end())
    {
        value->second = controller->GetValue();
        return;
    }
    const DeclarativeUI::ParamDataBlock block = controller->GetData();
    const auto* bytes = static_cast<const std::uint8_t*>(block.data);
    if (bytes == nullptr)
        data->second.clear();
    else
        data->second.assign(bytes, bytes + block.size);
}

void ABComparison::InitAfterAllGUILoaded()
{
    // UpdateViewFromModel changes values of the map being walked but adds no keys, so the
    // iteration stays valid.
    for (const auto& [id, value] : mCurrentValues)
        UpdateViewFromModel(AsId(id));
    for (const auto& [id, bytes] : mCurrentData)
        UpdateViewFromModel(AsId(id));
    // Both settings start equal. Opening the editor is no edit of the user's: nothing is recorded.
    CopyCurrentToStored();
}

void ABComparison::SwitchStates()
{
    IUndoSystem* undo = FindUndoSystem();
    IUndoSystem* resume = nullptr;
    // While the undo system applies a step, that step calls this method itself, and recording then
    // would add a step for the undo.
    if (undo != nullptr && undo->IsRecording() && !undo->IsApplying())
    {
        // A switch is its own inverse, so one function serves as undo and redo. It also flips the
        // view parameter, which a direct call to SwitchStates leaves alone.
        const std::function<bool()> step = WhileAlive([](ABComparison& self) {
            self.SwitchStates();
            self.FlipViewParam();
        });
        RecordStep(*undo, step, step, kSwitchName);
        // The switch's own writes are that step, not steps of their own.
        undo->SetRecording(false);
        resume = undo;
    }
    mStartSwitching(1);
    try
    {
        // The scope ends before the signal with 0 goes out, after a failure too, so listeners find
        // model updates accepted and recording resumed.
        const SwitchScope scope(mSwitching, resume);
        Exchange();
    }
    catch (...)
    {
        // Listeners told of a start are told of the end as well; the exception then goes on to the
        // caller.
        mStartSwitching(0);
        throw;
    }
    mStartSwitching(0);
}

void ABComparison::Exchange()
{
    // Both maps have the same keys, so the lookup adds none. Equal values are skipped, and a
    // switch between equal settings writes nothing.
    for (const auto& [id, stored] : mStoredValues)
        if (stored != mCurrentValues[id])
            ParamWrites::WriteValue(*this, AsId(id), stored, false);
    mCurrentValues.swap(mStoredValues);
    for (auto& [id, stored] : mStoredData)
    {
        Bytes& current = mCurrentData[id];
        // Each setting keeps its own length; an equal value is not written again.
        if (stored != current)
            ParamWrites::WriteData(*this, AsId(id), stored.data(), stored.size(), false);
        // Swapped after the write, which takes its bytes and length from `stored`.
        current.swap(stored);
    }
}

void ABComparison::DuplicateState()
{
    IUndoSystem* undo = FindUndoSystem();
    if (undo != nullptr && !undo->IsApplying())
    {
        // Redo copies whatever is current when it runs. Undo needs the stored setting from before
        // the copy, so the lambda captures it by value here, ahead of CopyCurrentToStored.
        RecordStep(*undo, WhileAlive([](ABComparison& self) { self.DuplicateState(); }),
                   WhileAlive([values = mStoredValues, data = mStoredData](ABComparison& self) {
                       // Restoring the stored side is enough, because duplicating writes no
                       // parameter.
                       self.mStoredValues = values;
                       self.mStoredData = data;
                   }),
                   kDuplicateName);
    }
    CopyCurrentToStored();
}

void ABComparison::CopyCurrentToStored()
{
    mStoredValues = mCurrentValues;
    mStoredData = mCurrentData;
}

void ABComparison::FlipViewParam()
{
    IParameterController* view = ParamWrites::BoundController(*this, mViewParamId);
    // Turns 0 into 1 and 1 into 0; without a bound controller the view stays as it is.
    if (view != nullptr)
        ParamWrites::WriteValue(*this, mViewParamId, 1.0f - view->GetValue(), false);
}

} // namespace Velquin::JuceVelquinLib
