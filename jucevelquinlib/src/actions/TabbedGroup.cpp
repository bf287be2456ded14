/*
 * Keeps a list of button and page pairs and makes one of them current, or, with a single tab,
 * switches that page on and off against an optional off component. Clicks or mouse entries go
 * through OnButton, slots through SetActive; both update buttons and pages first and emit signals
 * afterwards. The bound variant adds a parameter: its OnButton writes the choice back, and its
 * SetActive ignores the index and follows the parameter. Code that must show a given index
 * therefore calls TabbedGroup::SetActive by its qualified name. Showing a page can run listeners
 * that destroy components and so empty the list, which is why loops work on copies and ask
 * mListening before using a pointer.
 */
#include "jucevelquinlib/src/actions/TabbedGroup.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

const std::string kNoText;

} // namespace

TabbedGroup::TabbedGroup(const std::string& name) : ISmartComponentListener(name), mName(name)
{
    RegisterSignal<void(int)>("SwitchVisible", &mSwitchVisible);
    RegisterSignal<void(int)>("SwitchVisibleByClick", &mSwitchVisibleByClick);
    RegisterSignal<void()>("ChangeFinished", &mChangeFinished);
    RegisterSignal<void(int)>("ChangeFinishedForComponent", &mChangeFinishedForComponent);
    RegisterSlot<void()>("AllVisible", [this] {
        for (std::size_t i = 0; i < mTabs.size(); ++i)
            ShowOrHidePage(static_cast<int>(i), true);
    });
    // A virtual call: in a group bound to a parameter this slot re-applies the parameter's page
    // whatever index is sent.
    RegisterSlot<void(int)>("SetActive", [this](int index) { SetActive(index, false); });
    RegisterSlot<void(int)>("HidePage", [this](int index) { HidePage(index); });
    RegisterSlot<void(int)>("ShowPage", [this](int index) { ShowPage(index); });
}

TabbedGroup::~TabbedGroup() = default;

// Puts the index into the slot name, as in "HidePage_2" and "SetActivePage_2", so that a signal
// without arguments can address one page.
void TabbedGroup::RegisterPageSlots(std::size_t index)
{
    const int i = static_cast<int>(index);
    RegisterSlot<void()>("HidePage_" + ActionXml::IntText(i), [this, i] { HidePage(i); });
    RegisterSlot<void()>("SetActivePage_" + ActionXml::IntText(i), [this, i] { SetActive(i, false); });
}

void TabbedGroup::AddTab(Button* button, SmartComponent* page, SmartComponent* offComponent)
{
    // Taken before the push: the first tab starts switched on with its page open, later ones start
    // off and closed, so the group has a current page even if nothing is selected afterwards.
    const bool first = mTabs.empty();
    mTabs.push_back({button, page});
    RegisterPageSlots(mTabs.size() - 1);
    if (button != nullptr)
    {
        mListening.Listen(button);
        button->SetToggleState(first);
    }
    if (page != nullptr)
    {
        mListening.Listen(page);
        page->OpenOrClose(first ? 1 : 0);
    }
    // An off component set by an earlier call makes this a two-state group, which cannot take
    // another tab.
    if (mOffComponent != nullptr)
        VTHROW("Cannot add another connection when using a tabbed group controlled by one toggle for component "
               + mName);
    if (offComponent != nullptr)
    {
        mOffComponent = offComponent;
        mListening.Listen(offComponent);
        // There is one tab but there are two states, so index 1 needs its slots as well:
        // "SetActivePage_1" switches the tab on and "SetActivePage_0" switches it off.
        RegisterPageSlots(1);
    }
}

// While the group is being built a bad index is a definition error and throws; once it is built
// the same index is logged and the call is dropped, so a stray signal leaves the pages as they
// are.
bool TabbedGroup::CheckIndex(int index) const
{
    if (index >= 0 && static_cast<std::size_t>(index) < mTabs.size())
        return true;
    const std::string message = "Idx " + ActionXml::IntText(index) + " not valid for tabbed button group " + mName;
    if (!mBuilt)
        VTHROW(message);
    VLOG(LogChannel::kGui, CLog::kError, message);
    return false;
}

SmartComponent* TabbedGroup::PageAt(int index) const
{
    return IsValidIndex(index) ? mTabs[static_cast<std::size_t>(index)].page : nullptr;
}

void TabbedGroup::ShowOrHidePage(int index, bool show)
{
    if (index < 0 || static_cast<std::size_t>(index) >= mTabs.size())
    {
        VLOG(LogChannel::kGui, CLog::kError, "Inavlid index for TabbedGroup::HidePage ", VLOG_NAMED("inIdx", index),
             VLOG_NAMED("mName", mName));
        return;
    }
    // Copied because Show or Hide can run a listener that clears mTabs between the button and the
    // page. Other tabs are not touched and no signal is emitted, so several pages can be visible
    // at once.
    const Tab tab = mTabs[static_cast<std::size_t>(index)];
    for (SmartComponent* component : {static_cast<SmartComponent*>(tab.button), tab.page})
        if (component != nullptr)
            show ? component->Show(kNoText) : component->Hide(kNoText);
}

void TabbedGroup::ShowPage(int index)
{
    ShowOrHidePage(index, true);
}

void TabbedGroup::HidePage(int index)
{
    ShowOrHidePage(index, false);
}

void TabbedGroup::SetActive(int index, bool byClick)
{
    // With one tab the index is a state, not a position: 1 or more switches the tab on, 0 or less
    // switches it off. That is why this comes before CheckIndex, which would refuse 1.
    if (mTabs.size() == 1)
    {
        SetToggleTab(index > 0);
        return;
    }
    if (!CheckIndex(index))
        return;
    // A copy: a page's listener may destroy components, which empties the list.
    const std::vector<Tab> tabs = mTabs;
    // The other pages are hidden before the selected one is shown, so two pages are not visible
    // together. Each pointer is checked just before use, since any earlier call may have destroyed
    // its component.
    for (std::size_t i = 0; i < tabs.size(); ++i)
    {
        if (static_cast<int>(i) == index)
            continue;
        if (tabs[i].button != nullptr && mListening.IsListening(tabs[i].button))
            tabs[i].button->SetToggleState(false);
        if (tabs[i].page != nullptr && mListening.IsListening(tabs[i].page))
            tabs[i].page->Hide(kNoText);
    }
    const Tab& selected = tabs[static_cast<std::size_t>(index)];
    if (selected.button != nullptr && mListening.IsListening(selected.button))
        selected.button->SetToggleState(true);
    if (selected.page != nullptr && mListening.IsListening(selected.page))
        selected.page->Show(kNoText);
    // A click emits "SwitchVisibleByClick" in addition to, and ahead of, the general signals.
    // "ChangeFinished" is not emitted on this path.
    if (byClick)
        mSwitchVisibleByClick(index);
    mSwitchVisible(index);
    mChangeFinishedForComponent(index);
}

// Exactly one side is open: the off component takes the opposite state of the page. Without an off
// component the page simply opens and closes.
void TabbedGroup::SetToggleTab(bool on)
{
    if (mOffComponent != nullptr)
        mOffComponent->OpenOrClose(on ? 0 : 1);
    if (!mTabs.empty())
    {
        // Copied, and the page checked again, because switching the button may already have led to
        // components being destroyed.
        const Tab tab = mTabs.front();
        if (tab.button != nullptr)
            tab.button->SetToggleState(on);
        if (tab.page != nullptr && mListening.IsListening(tab.page))
            tab.page->OpenOrClose(on ? 1 : 0);
    }
    mChangeFinished();
}

void TabbedGroup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The two ways of selecting exclude each other: with "select-on-mouse-entry" clicks are
    // ignored, otherwise mouse entries are.
    if (mSelectOnMouseEntry)
        return;
    for (const Tab& tab : mTabs)
        if (tab.button != nullptr && tab.button == component)
        {
            // Returns at once, because the call may have changed mTabs, which the loop is
            // iterating over.
            OnButton(component);
            return;
        }
}

void TabbedGroup::onSmartComponentMouseEnter(SmartComponent* component, const juce::MouseEvent&)
{
    if (mSelectOnMouseEntry)
        OnButton(component);
}

void TabbedGroup::onSmartComponentDestroyed(SmartComponent* component)
{
    // Nothing is called on a component that goes; the others are still left when the group goes.
    mListening.Forget(component);
    // One lost component retires the whole group: with an empty list later selections fail
    // CheckIndex and are only logged, so none of the stored pointers is used again.
    mTabs.clear();
    mOffComponent = nullptr;
}

void TabbedGroup::OnButton(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    if (mTabs.size() == 1)
    {
        SetToggleTab(button->GetToggleState());
        return;
    }
    for (std::size_t i = 0; i < mTabs.size(); ++i)
        if (mTabs[i].button == button)
        {
            // Without "all-off-idx" (-1) a click on the active button selects the same tab again,
            // which switches the button back on. With "all-off-idx" 0, switching off the button of
            // tab 2 leaves its state false and selects tab 0 instead.
            const int chosen = (mAllOffIdx == -1 || button->GetToggleState()) ? static_cast<int>(i) : mAllOffIdx;
            // Qualified on purpose: the override in the bound group would read the parameter,
            // which still holds the old choice at this point.
            TabbedGroup::SetActive(chosen, true);
            return;
        }
}

void TabbedGroup::ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext&)
{
    mSelectOnMouseEntry = ActionXml::Bool(node, "select-on-mouse-entry", name, mSelectOnMouseEntry);
    mSetActiveOnShow = ActionXml::Bool(node, "set-active-on-show", name, mSetActiveOnShow);
    if (const XmlAttribute* allOff = ActionXml::Find(node, "all-off-idx"))
        mAllOffIdx = ActionXml::LeadingInt(std::string(allOff->value(), allOff->value_size()));
}

// Empty when there is no "default" child or it has no "param". Create uses this to choose between
// the plain and the bound group.
std::optional<std::int32_t> TabbedGroup::BoundParameter(XmlNode* node, const std::string& name,
                                                        DeclarativeUI::XmlBuildContext& context)
{
    XmlNode* start = node->first_node("default");
    if (start == nullptr || start->first_attribute("param") == nullptr)
        return std::nullopt;
    return DeclarativeUI::ParametersAttributes(start, name, context).id;
}

void TabbedGroup::AddItemsAndSelect(TabbedGroup& group, XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::XmlBuildContext& context = builder.GetContext();
    XmlNode* start = node->first_node("default");
    DeclarativeUI::UIBuilderUtils::ForEachExpandedChild(
        node, context, "controller",
        [&](XmlNode* controller) {
            builder.AddTabbedGroupItem(
                controller, name, [&](SmartComponent* control, SmartComponent* page, SmartComponent* off) {
                    auto* button = dynamic_cast<Button*>(control);
                    // A controller without a control is accepted and gives a tab without a button;
                    // a control that is not a Button stops the build.
                    if (control != nullptr && button == nullptr)
                        VTHROW("Controller (" + control->getName().toStdString() + ") on group " + name
                               + " should be a toggle button");
                    group.AddTab(button, page, off);
                });
        },
        0);

    // The "default" child selects the start page by component, by "idx", or by neither. A named
    // component uses the qualified SetActive, so it wins over the parameter's page. The other two
    // use the virtual one, where a bound group follows its parameter. With neither, -1 switches a
    // plain single tab off, but throws for a plain group of several tabs, since the group is not
    // built yet.
    if (start != nullptr)
    {
        if (const XmlAttribute* named = start->first_attribute("component"))
        {
            SmartComponent* chosen = builder.GetComponentFromAttribute(named, "component", name, true);
            // In a two-state group each component other than the off component means on.
            // "set-active-on-show" is not consulted in this case.
            if (group.mTabs.size() == 1)
                group.SetToggleTab(chosen != group.mOffComponent);
            else if (group.mSetActiveOnShow)
                for (std::size_t i = 0; i < group.mTabs.size(); ++i)
                    if (group.mTabs[i].page == chosen)
                        group.TabbedGroup::SetActive(static_cast<int>(i), false);
        }
        else if (const XmlAttribute* idx = start->first_attribute("idx"))
        {
            if (group.mSetActiveOnShow)
                group.SetActive(ActionXml::LeadingInt(std::string(idx->value(), idx->value_size())), false);
        }
        else if (group.mSetActiveOnShow)
            group.SetActive(-1, false);
    }
    if ((builder.GetDebugOptions() & DeclarativeUI::UIBuilder::kCheckTabbedGroupParams) != 0)
        group.CheckParamIds();
}

std::unique_ptr<TabbedGroup> TabbedGroup::Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::XmlBuildContext& context = builder.GetContext();
    std::unique_ptr<TabbedGroup> group;
    if (const std::optional<std::int32_t> parameter = BoundParameter(node, name, context))
        group = std::make_unique<TabbedGroupControlled>(name, &builder, *parameter);
    else
        group = std::make_unique<TabbedGroup>(name);
    // The attributes must be known before the items are added, because the initial selection
    // depends on "set-active-on-show". Until SetBuilt, index errors throw.
    group->ReadAttributes(node, name, context);
    AddItemsAndSelect(*group, node, name, builder);
    group->SetBuilt();
    return group;
}

// ---- Bound to a parameter ----

TabbedGroupControlled::TabbedGroupControlled(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             std::int32_t paramId)
    : TabbedGroup(name), IViewControlled(generator, paramId, nullptr)
{
    // Unlike "SetActive", this slot changes the parameter: the value is written first, then the
    // page of the same index is shown directly, without reading the parameter back.
    RegisterSlot<void(int)>("ActivateParameter", [this](int index) {
        WriteIndex(index);
        TabbedGroup::SetActive(index, false);
    });
    // Read once here, so the number of "ActivateParameterIdx_" slots stays what the parameter had
    // when the group was constructed.
    const int count = GetParameterController(-1)->GetNbDiscreteValues();
    for (int i = 0; i < count; ++i)
        RegisterSlot<void()>("ActivateParameterIdx_" + ActionXml::IntText(i), [this, i] {
            WriteIndex(i);
            TabbedGroup::SetActive(i, false);
        });
    // The default is a value, not an index, so after writing it the page is taken from the
    // controller's discrete index.
    RegisterSlot<void()>("ResetParameter", [this] {
        WriteValue(GetParameterController(-1)->GetDefaultValue());
        TabbedGroup::SetActive(GetParameterController(-1)->GetDiscreteIndex(), false);
    });
    // Shows the page of the current value again without writing anything.
    RegisterSlot<void()>("RefreshParameter",
                         [this] { TabbedGroup::SetActive(GetParameterController(-1)->GetDiscreteIndex(), false); });
}

TabbedGroupControlled::~TabbedGroupControlled()
{
    // The controllers go first: no parameter change reaches a half-destroyed group.
    ClearEntries();
}

// Wraps the write in an edit gesture, so BeginEdit must be matched by one EndEdit on each way out.
// The controller is fetched once, so both calls reach the same object.
void TabbedGroupControlled::WriteValue(float value)
{
    DeclarativeUI::IParameterController* controller = GetParameterController(-1);
    controller->BeginEdit();
    try
    {
        SetValueOnActive(value, true);
    }
    catch (...)
    {
        // A listener threw: the gesture still ends.
        controller->EndEdit();
        throw;
    }
    controller->EndEdit();
}

void TabbedGroupControlled::WriteIndex(int index)
{
    // Spreads the indices evenly over 0 to 1: with 4 values, index 2 becomes 2/3. A parameter with
    // a single value would divide by zero and is written as 0.
    const int last = GetParameterController(-1)->GetNbDiscreteValues() - 1;
    WriteValue(last == 0 ? 0.0f : static_cast<float>(index) / static_cast<float>(last));
}

int TabbedGroupControlled::GetPageIndexFromParameter()
{
    DeclarativeUI::IParameterController* controller = GetParameterController(-1);
    const int n = controller->GetNbDiscreteValues();
    if (n < 1)
        return 0;
    // Undoes WriteIndex by cutting off n * value: with 4 values, 2/3 gives 2.67 and so 2. The
    // value 1 gives 4, one past the end, and is clamped to 3.
    const float product = static_cast<float>(n) * controller->GetValue();
    // Out of int's range (or not a number) counts as the lowest int, which holds at 0.
    const int index = (std::isfinite(product) && product > static_cast<float>(INT_MIN)
                       && product < static_cast<float>(INT_MAX))
                          ? static_cast<int>(product)
                          : INT_MIN;
    return std::max(0, std::min(n - 1, index));
}

// The id is not needed, as the group follows one parameter. While Frozen() holds, the change is
// skipped and the pages stay as they are.
void TabbedGroupControlled::UpdateViewFromModel(std::int32_t)
{
    if (!Frozen())
        TabbedGroup::SetActive(GetPageIndexFromParameter(), false);
}

void TabbedGroupControlled::SetActive(int, bool)
{
    // The page always follows the parameter.
    if (!Frozen())
        UpdateViewFromModel(-1);
}

void TabbedGroupControlled::InitAfterAllGUILoaded()
{
    // Announces the starting page without changing any page, so that listeners connected while the
    // interface was being built learn it.
    mSwitchVisible(GetPageIndexFromParameter());
    mInitialised = true;
}

void TabbedGroupControlled::OnButton(SmartComponent* component)
{
    // The base call updates buttons and pages and emits its signals before the parameter is
    // written, so a slot that reads the parameter during those signals still sees the old value.
    TabbedGroup::OnButton(component);
    const std::vector<Tab>& tabs = GetTabs();
    if (tabs.size() == 1)
    {
        // The two ends of the range are the two states: with 2 values, 1 maps back to index 1,
        // which SetActive takes as on, and 0 maps to index 0, which is off.
        if (tabs.front().button != nullptr)
            WriteValue(tabs.front().button->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    // Looks for the button that is on rather than the one clicked, because "all-off-idx" may have
    // selected another tab. The list is read live, so the loop ends if a listener has emptied it.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].button != nullptr && tabs[i].button->GetToggleState())
            WriteIndex(static_cast<int>(i));
}

void TabbedGroupControlled::ReadAttributes(XmlNode* node, const std::string& name,
                                           DeclarativeUI::XmlBuildContext& context)
{
    TabbedGroup::ReadAttributes(node, name, context);
    mNoChangeAfterInit = ActionXml::Bool(node, "no-change-after-init", name, false);
}

// A single tab has two states and needs 2 items; from two tabs on the counts must match. With 3
// tabs and 4 items, for instance, the value 1 would give index 3, which has no tab.
// AddItemsAndSelect calls this only when the debug option is set.
void TabbedGroupControlled::CheckParamIds()
{
    const int items = static_cast<int>(GetParameterController(-1)->GetItemList().size());
    const int tabs = static_cast<int>(GetTabs().size());
    if (tabs == 1 && items != 2)
        VTHROW("Parameter used for tabbed group '" + GetName() + "' with 2 elements should have 2 items instead of "
               + ActionXml::IntText(items));
    if (tabs >= 2 && items != tabs)
        VTHROW("There is not as many parameter id as buttons in the tabbed group '" + GetName()
               + "'. comp: " + ActionXml::IntText(tabs) + " param: " + ActionXml::IntText(items));
}

} // namespace Velquin::JuceVelquinLib
