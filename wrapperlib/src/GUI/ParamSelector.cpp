/*
 * Shows the target of a mapping as text and lets the user choose another from a popup menu. A
 * click goes to HandleMacroClick first; if that declines, BuildMenu lists the choices and
 * HandleMenuResult later decodes the answer and hands it to the host interface.
 * ControllerSelectorHost implements that interface over the parameter manager, the mapping manager
 * and the descriptors. A selector with a known parameter is registered with the mapping manager as
 * a label from construction to destruction. Throughout, a parameter id of -1 means that there is
 * no such parameter.
 */
#include "wrapperlib/src/GUI/ParamSelector.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velquin {
namespace WrapperLib {

using JuceVelquinLib::DeclarativeUI::SmartComponent;
using JuceVelquinLib::DeclarativeUI::XmlBuildContext;
namespace Utils = JuceVelquinLib::DeclarativeUI::UIBuilderUtils;

namespace {

// The first three are parameter names, looked up through FindParamId at each use. The dash is both
// the text of the empty choice and the name that Reset passes to the host.
const char* const kMapAssignModeOn = "MapAssignModeOn";
const char* const kMacroEdited = "Macro Edited";
const char* const kSelectedForMidiCC = "CurrentParamIdSelectedForMidiCCAssignment";
const char* const kEmptyChoice = "-";

// One gesture per parameter, closed however the choice ends.
class SelectorChoiceGestures
{
public:
    SelectorChoiceGestures(IParamManager& params, std::vector<std::uint32_t> ids) : mParams(params), mIds(std::move(ids))
    {
        for (const std::uint32_t id : mIds)
            mParams.BeginEdit(kOriginEdit, id);
    }
    ~SelectorChoiceGestures()
    {
        // Runs on a normal return and on an exception alike, so each BeginEdit gets its EndEdit.
        for (const std::uint32_t id : mIds)
            mParams.EndEdit(kOriginEdit, id);
    }
    // A copy would end the same gestures a second time.
    SelectorChoiceGestures(const SelectorChoiceGestures&) = delete;
    SelectorChoiceGestures& operator=(const SelectorChoiceGestures&) = delete;

private:
    IParamManager& mParams;
    std::vector<std::uint32_t> mIds;
};

// Holds references only: the manager, the mapping and the descriptors must outlive every selector
// that shares this host, since a selector's destructor still calls RemoveSelector.
class ControllerSelectorHost : public IParamSelectorHost
{
public:
    ControllerSelectorHost(IParamManager& params, ParamMappingMgr& mapping, const InstrumentParamDescProxy& proxy)
        : mParams(params), mMapping(mapping), mProxy(proxy)
    {
    }

    // Names are looked up in slot 0 only, and the returned id is the global one.
    std::int32_t FindParamId(const std::string& name) override
    {
        std::int32_t inSlotId = -1;
        if (!mProxy.GetParamIdFromName(0, name, inSlotId))
            return -1;
        return static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId)));
    }
    bool GetParamFloat(std::int32_t id, float& value) override
    {
        // The -1 is tested before the cast, which would turn it into 4294967295. On failure the
        // value is left untouched, so callers set their own default first.
        BaseParameter* param = id == -1 ? nullptr : mParams.GetParameter(static_cast<std::uint32_t>(id));
        if (!param)
            return false;
        value = param->GetParamValue().GetFloat();
        return true;
    }
    void SetParamFloat(std::int32_t id, float value) override
    {
        // An unknown id is ignored here, which lets callers pass on the result of FindParamId
        // unchecked.
        if (id != -1)
            mParams.SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(value));
    }
    bool GetPageIndexOfParam(std::int32_t id, std::int32_t& position) override
    {
        return mMapping.GetMacroNumberOfParam(static_cast<std::uint32_t>(id), position);
    }
    void SetCurrentMappingPage(std::int32_t page) override { mMapping.SetEditedMacro(page); }
    std::vector<MappingChoice> GetMappingChoices(std::int32_t id, bool withPrefix) override
    {
        return mMapping.GetMappingChoices(static_cast<std::uint32_t>(id), withPrefix);
    }
    bool FindMappedParamByName(const std::string& selectorName, const std::string& choiceName,
                               std::int32_t mappingIndex, std::int32_t indirection) override
    {
        // The choice moves the destinations it leaves and the one it takes to their values: the host sees
        // those writes inside one gesture of each.
        std::vector<std::uint32_t> touched;
        if (const std::int32_t source = FindParamId(selectorName); source != -1)
            touched = mMapping.GetEditGestureDestinations(static_cast<std::uint32_t>(source));
        // The chosen parameter is added only if it is not in the list yet, because a duplicate
        // would open two gestures for it. With destinations 12 and 30, choosing 30 leaves the list
        // as it is and choosing 45 makes it 12, 30, 45.
        if (const std::int32_t chosen = FindParamId(choiceName);
            chosen != -1 && std::find(touched.begin(), touched.end(), static_cast<std::uint32_t>(chosen)) == touched.end())
            touched.push_back(static_cast<std::uint32_t>(chosen));
        // Must stay a named local: it then lives until the mapping call below has returned, and
        // the gestures close after the writes.
        const SelectorChoiceGestures gestures(mParams, std::move(touched));
        return mMapping.FindMappedParamByName(selectorName, choiceName, mappingIndex, indirection);
    }
    std::int32_t SelectParamForMapping(std::int32_t id) override
    {
        // SetLastSelectedParam is an argument, so it has run before SelectParamForMapping starts,
        // and its result is handed on.
        return mMapping.SelectParamForMapping(static_cast<std::uint32_t>(id), mMapping.SetLastSelectedParam(id));
    }
    bool IsAssignModeOn() override { return mMapping.IsAssignModeOn(); }
    bool IsSlotPageMode(std::int32_t id) override
    {
        // Uses find, so an unknown id, -1 included, gives false without adding an entry to the
        // map.
        const auto& mappables = mMapping.GetMappables();
        const auto entry = mappables.find(static_cast<std::uint32_t>(id));
        return entry != mappables.end() && entry->second.mConfig != nullptr &&
               entry->second.mConfig->mKind == kMappingKindSlot;
    }
    void AddSelector(std::int32_t id, IMappingLabel* selector) override
    {
        mMapping.AddMappingLabel(static_cast<std::uint32_t>(id), selector);
    }
    void RemoveSelector(std::int32_t id, IMappingLabel* selector) override
    {
        mMapping.RemoveMappingLabel(static_cast<std::uint32_t>(id), selector);
    }

private:
    IParamManager& mParams;
    ParamMappingMgr& mMapping;
    const InstrumentParamDescProxy& mProxy;
};

} // namespace

std::shared_ptr<IParamSelectorHost> MakeParamSelectorHost(IParamManager& params, ParamMappingMgr& mapping,
                                                          const InstrumentParamDescProxy& proxy)
{
    return std::make_shared<ControllerSelectorHost>(params, mapping, proxy);
}

ParamSelector* ParamSelector::Create(XmlNode* element, const std::string& name,
                                     std::shared_ptr<IParamSelectorHost> host,
                                     XmlBuildContext& context, bool rootAccepted)
{
    // Checked before anything is allocated, so a refusal leaves nothing to release.
    if (context.mRootComponent == nullptr || !rootAccepted)
        VTHROW("[ParamSelector] RootComponent should be a DarovViewComp");
    // The style is looked up from the element alone, as there is no style to fall back on yet.
    const XmlNode* style = Utils::GetStyleNode(Utils::GetAttribute("predefined-style", element, nullptr),
                                               context.mPredefinedStyles, context.mStringConstants);
    Config config;
    const JuceVelquinLib::DeclarativeUI::ParametersAttributes parameters(element, name, context);
    config.mParamName = !parameters.names.empty() ? parameters.names.front() : parameters.name;
    config.mShowPopup = Utils::GetBoolAttributeWithMax("show-popup", element, style, true, context);
    // The default of -1 matters to HandleMacroClick: an index of 0 or more turns the page switch
    // off for this selector.
    config.mMappingIndex = Utils::GetOptionalIntAttribute("mapping-index", element, style, -1, context);
    config.mIndirection = Utils::GetOptionalIntAttribute("indirection", element, style, 0, context);
    config.mShowPrefix = Utils::GetBoolAttributeWithMax("show-prefix", element, style, false, context);
    if (const XmlAttribute* colour = Utils::GetAttribute("arrow-color", element, style))
    {
        config.mArrowColour = JuceVelquinLib::AColour::GetColourFromAttribute(colour, context);
        config.mHasArrowColour = true;
    }
    return new ParamSelector(name, config, std::move(host));
}

// The host must not be null. The reference is taken from the owning pointer and the id is found
// through the reference, so the members have to be initialised in this order. The shared pointer
// keeps the host alive for the destructor's call.
ParamSelector::ParamSelector(const std::string& name, const Config& config,
                             std::shared_ptr<IParamSelectorHost> host)
    : SmartComponent(name)
    , mConfig(config)
    , mHostOwner(std::move(host))
    , mHost(*mHostOwner)
    , mParamId(mHost.FindParamId(config.mParamName))
{
    if (mParamId != -1)
        mHost.AddSelector(mParamId, this);
}

ParamSelector::~ParamSelector()
{
    if (mParamId != -1)
        mHost.RemoveSelector(mParamId, this);
}

// Signals are registered when asked for by name; other names go to the base class.
bool ParamSelector::CreateSignal(const std::string& name)
{
    if (name == "SetParamDefined")
        RegisterSignal(name, &mSetParamDefined);
    else if (name == "SetNbDiscretizationSteps")
        RegisterSignal(name, &mSetNbDiscretizationSteps);
    else if (name == "SetBipolar")
        RegisterSignal(name, &mSetBipolar);
    else if (name == "EnableClick")
        RegisterSignal(name, &mEnableClick);
    else
        return SmartComponent::CreateSignal(name);
    return true;
}

bool ParamSelector::CreateSlot(const std::string& name)
{
    if (name != "Reset")
        return SmartComponent::CreateSlot(name);
    RegisterSlot<void()>(name, [this] { Reset(); });
    return true;
}

void ParamSelector::ShowText(const std::string& text)
{
    SetText(text);
    repaint();
}

void ParamSelector::LogShownText() const
{
    VLOG(LogChannel::kGui, CLog::kNotice, "[param selector] update text to  ", GetText());
}

void ParamSelector::SetLabelText(const std::string& text)
{
    ShowText(text);
}

void ParamSelector::SetMappedState(bool defined)
{
    // The state is remembered even in assign mode, when the signal is held back;
    // ShowMappedIndicator falls back on it later. If the assign mode parameter cannot be read, the
    // signal is sent.
    mDefined = defined;
    float assignMode = 0.f;
    if (!mHost.GetParamFloat(mHost.FindParamId(kMapAssignModeOn), assignMode) || !(assignMode > 0.f))
        mSetParamDefined(defined ? 1 : 0);
}

void ParamSelector::ShowMappedIndicator(bool show)
{
    // Hiding returns to the real state instead of forcing 0: with show false and a mapped
    // parameter the signal still carries 1.
    mSetParamDefined(show || mDefined ? 1 : 0);
}

void ParamSelector::ShowTwoStepIndicator(bool show)
{
    EmitNbDiscretizationSteps(show ? 2 : 0);
}

void ParamSelector::ShowBipolarIndicator(bool show)
{
    EmitBipolar(show ? 1 : 0);
}

void ParamSelector::EnableClicks(bool enable)
{
    EmitEnableClick(enable ? 1 : 0);
}

void ParamSelector::EmitEnableClick(int enable)
{
    // The second argument keeps child components clickable. PaintOverlay reads the first one back,
    // so a selector with clicks disabled draws no arrow.
    setInterceptsMouseClicks(enable != 0, true);
    mEnableClick(enable);
}

void ParamSelector::Reset()
{
    VLOG(LogChannel::kGui, CLog::kNotice, "[param selector] reset");
    ShowText(kEmptyChoice);
    mHost.FindMappedParamByName(mConfig.mParamName, kEmptyChoice, mConfig.mMappingIndex, mConfig.mIndirection);
}

bool ParamSelector::HandleMacroClick()
{
    std::int32_t position = -1;
    // Applies only to a selector without a mapping index whose parameter has a page of its own;
    // otherwise the click goes on to the popup.
    if (mConfig.mMappingIndex >= 0 || mParamId == -1 || !mHost.GetPageIndexOfParam(mParamId, position))
        return false;
    std::int32_t edited = -1;
    float value = 0.f;
    if (mHost.GetParamFloat(mHost.FindParamId(kMacroEdited), value))
        edited = std::clamp(static_cast<std::int32_t>(std::isfinite(value) ? value * 9.f : 0.f), 0, 8);
    // Works as a toggle: a click on the page being edited goes back to page 0, a click on another
    // opens that one.
    mHost.SetCurrentMappingPage(edited == position ? 0 : position);
    return true;
}

std::vector<MappingChoice> ParamSelector::CurrentChoices()
{
    return mParamId == -1 ? std::vector<MappingChoice>() : mHost.GetMappingChoices(mParamId, mConfig.mShowPrefix);
}

juce::PopupMenu ParamSelector::BuildMenu()
{
    // Kept in a member because the menu answers later: HandleMenuResult must decode the result
    // against the very list that was shown.
    mMenuChoices = CurrentChoices();
    const std::size_t n = mMenuChoices.size();
    const std::string& shown = GetText();
    juce::PopupMenu menu;
    if (n <= kChoicesPerMenu)
    {
        // Item ids start at 1, because JUCE reports 0 for a dismissed menu. With 5 choices, ids 1
        // to 5 are the choices, 6 is the dash and 7 is the assign item; HandleMenuResult relies on
        // this numbering.
        for (std::size_t i = 0; i < n; ++i)
            menu.addItem(static_cast<int>(i + 1), mMenuChoices[i].second, true, mMenuChoices[i].second == shown);
        menu.addItem(static_cast<int>(n + 1), kEmptyChoice, true, shown == kEmptyChoice);
        if (!mHost.IsSlotPageMode(mParamId))
            menu.addItem(static_cast<int>(n + 2), mHost.IsAssignModeOn() ? "Quit Assign" : "Assign");
        return menu;
    }
    // A longer list is split into full parts of kChoicesPerMenu, and what remains goes into the
    // last submenu. Ids run on across the submenus, so they index mMenuChoices just as in the flat
    // menu.
    const std::size_t groups = n / kChoicesPerMenu;
    for (std::size_t g = 0; g <= groups; ++g)
    {
        juce::PopupMenu sub;
        for (std::size_t i = g * kChoicesPerMenu; i < std::min(n, g * kChoicesPerMenu + kChoicesPerMenu); ++i)
            sub.addItem(static_cast<int>(i + 1), mMenuChoices[i].second, true, mMenuChoices[i].second == shown);
        menu.addSubMenu(g == groups ? juce::String("Live") : "Part " + juce::String(static_cast<int>(g + 1)), sub);
    }
    return menu;
}

void ParamSelector::HandleMenuResult(int result)
{
    if (result <= 0)
        return;
    const int n = static_cast<int>(mMenuChoices.size());
    if (result == n + 2)
    {
        const std::int32_t assignModeId = mHost.FindParamId(kMapAssignModeOn);
        if (mHost.IsAssignModeOn())
            mHost.SetParamFloat(assignModeId, 0.f);
        else
        {
            // A selector with no text is first mapped to the name "Empty", and its text is set
            // back to an empty string afterwards.
            if (GetText().empty() && !mHost.IsSlotPageMode(mParamId))
            {
                mHost.FindMappedParamByName(mConfig.mParamName, "Empty", mConfig.mMappingIndex, mConfig.mIndirection);
                ShowText(std::string());
            }
            if (mParamId != -1)
            {
                // Assign mode goes on before the parameter is selected, and only for a selector
                // that has one. The destination id is stored as a float, which is exact for whole
                // numbers up to 16777216.
                mHost.SetParamFloat(assignModeId, 1.f);
                const std::int32_t destination = mHost.SelectParamForMapping(mParamId);
                if (destination != -1)
                    mHost.SetParamFloat(mHost.FindParamId(kSelectedForMidiCC), static_cast<float>(destination));
            }
        }
    }
    else if (result >= 1 && result <= n)
    {
        // Taken as a copy, so it would survive a rebuild of mMenuChoices during the calls below.
        // The second string is what the user sees, the first is the name the host looks up.
        const MappingChoice choice = mMenuChoices[static_cast<std::size_t>(result - 1)];
        ShowText(choice.second);
        // The new text is already showing at this point; if the host refuses the choice, Reset
        // puts the dash in its place.
        if (!mHost.FindMappedParamByName(mConfig.mParamName, choice.first, mConfig.mMappingIndex, mConfig.mIndirection))
            Reset();
    }
    else
        Reset();
    LogShownText();
}

void ParamSelector::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (HandleMacroClick())
        return;
    if (!mConfig.mShowPopup)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "[param selector] do not show popup");
        return;
    }
    juce::PopupMenu menu = BuildMenu();
    // getLookAndFeel walks up to the nearest ancestor that has one, JUCE's default otherwise.
    menu.setLookAndFeel(&getLookAndFeel());
    // The answer may arrive after this component is deleted; the safe pointer is null by then and
    // the result is dropped.
    juce::Component::SafePointer<ParamSelector> self(this);
    // Closed with this component, or when it stops showing: the editor may go, JUCE with it, while it is open.
    JuceVelquinLib::DeclarativeUI::AsyncPopups::ShowPopupMenu(
        *this, menu, juce::PopupMenu::Options().withTargetComponent(this), [self](int result) {
            if (self != nullptr)
                self->HandleMenuResult(result);
        });
}

void ParamSelector::resized()
{
    SmartComponent::resized();
    if (!mConfig.mHasArrowColour || mConfig.mArrowColour.isTransparent())
    {
        mArrow.clear();
        return;
    }
    const int w = getWidth();
    const int h = getHeight();
    // Truncation is towards zero. For a width of 100 and a height of 24, d is -1, e is 4, x1 is 99
    // and y is 10, which gives a triangle pointing down with corners (91, 10), (99, 10) and (95,
    // 14). Below a width of 25, e is 0 and the triangle has no width.
    const int d = static_cast<int>(std::trunc(std::trunc(w * -0.02) / 2.0));
    const int e = static_cast<int>(std::trunc(std::trunc(w * 0.08) / 2.0));
    const int x1 = w + d;
    const int y = h / 2 - h / 12;
    mArrow.clear();
    mArrow.startNewSubPath(static_cast<float>(x1 - 2 * e), static_cast<float>(y));
    mArrow.lineTo(static_cast<float>(x1), static_cast<float>(y));
    mArrow.lineTo(static_cast<float>(x1 - e), static_cast<float>(y + h / 6));
    mArrow.closeSubPath();
}

void ParamSelector::PaintOverlay(juce::Graphics& g)
{
    SmartComponent::PaintOverlay(g);
    bool clicks = false;
    bool childClicks = false;
    getInterceptsMouseClicks(clicks, childClicks);
    // Tests the remembered mapped state, not the last signal sent, so an indicator lit by
    // ShowMappedIndicator alone brings no arrow.
    if (!clicks || !mDefined || mArrow.isEmpty())
        return;
    g.setColour(mConfig.mHasArrowColour ? mConfig.mArrowColour : GetTextColour());
    g.fillPath(mArrow);
}

} // namespace WrapperLib
} // namespace Velquin
