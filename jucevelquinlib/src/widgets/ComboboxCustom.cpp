/*
 * Shows a separate panel component as the drop-down of a combobox and turns clicks on the panel's
 * buttons into changes of the bound parameter. Create reads the attributes and finds the panel,
 * InitCustomComponent starts listening to it, and UpdateAfterChildrenLoading then turns the wanted
 * position into fractions of the size of the panel's home. Those fractions must exist before
 * PlacePanel uses them, on opening and on resizing. Clicks arrive through the listener methods and
 * count only while mIsOpen is set. The panel and its buttons belong to others, so they are held in
 * SafePointers that may turn null at any time.
 */
#include "jucevelquinlib/src/widgets/ComboboxCustom.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/ComboboxCustom";
constexpr char kLayoutSource[] = "Velquin::JuceVelquinLib::ComboboxCustom::UpdateAfterChildrenLoading";

// Used for the item button names as well as for messages, so the result must stay free of
// decimals: item 3 has to give "_Item3".
std::string Integer(double value)
{
    return FormatNumber(value, NumberFormat::kFixed, 0);
}

std::string SixDecimals(double value)
{
    return FormatNumber(value, NumberFormat::kFixed, 6);
}

CException BadPlacement(const std::string& text)
{
    return CException("bad placement for custom comp: \"" + text + "\"", kSource, __LINE__);
}

} // namespace

// The coordinates are pixels here and become fractions in UpdateAfterChildrenLoading; mPlacement
// keeps its default, kExplicitPlacement. Nothing listens to the panel until InitCustomComponent
// has run.
ComboboxCustom::ComboboxCustom(const std::string& name, IParameterControllerGenerator* generator,
                               std::int32_t paramId, SmartComponent* panel, float x, float y, bool relative,
                               bool changePosition)
    : Combobox(name, generator, paramId),
      ISmartComponentListener(name + "_Listener"),
      mCustomComponent(panel),
      mCompX(x),
      mCompY(y),
      mRelativeToCombobox(relative),
      mChangeCompPos(changePosition)
{
}

// mCompX and mCompY stay at -1 until UpdateAfterChildrenLoading computes them from the code. There
// is no argument for mChangeCompPos, which Create sets afterwards.
ComboboxCustom::ComboboxCustom(const std::string& name, IParameterControllerGenerator* generator,
                               std::int32_t paramId, SmartComponent* panel, std::int32_t placement,
                               std::int32_t padding)
    : Combobox(name, generator, paramId),
      ISmartComponentListener(name + "_Listener"),
      mCustomComponent(panel),
      mPlacement(placement),
      mPaddingAroundComp(padding)
{
}

ComboboxCustom::~ComboboxCustom()
{
    // The panel and its buttons can outlive this object and hold it as a listener, and a running
    // close timer would call it too; both ties are cut here. The null argument exempts no
    // component.
    stopTimer();
    StopListening(nullptr);
}

// Leaves out the component given as except, which is the one being destroyed when
// onSmartComponentDestroyed calls this. Components already gone read as null from their
// SafePointer and are skipped.
void ComboboxCustom::StopListening(SmartComponent* except)
{
    const auto stop = [this, except](SmartComponent* component) {
        if (component != nullptr && component != except)
            component->RemoveListener(this);
    };
    for (const auto& item : mItems)
        stop(item.getComponent());
    stop(mCustomComponent.getComponent());
    stop(mCloseButton.getComponent());
}

ComboboxCustom* ComboboxCustom::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* attr) { return UIBuilderUtils::GetAttribute(attr, node, style); };
    const auto raw = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    const auto text = [&](const XmlAttribute* a) { return ApplyStringAliases(raw(a), context.mStringConstants); };
    const auto number = [&](const XmlAttribute* a) {
        return ArithmeticExpression::evaluate(raw(a), context.mNumberConstants);
    };
    // The value is cut to a whole number before the test, so 0.5 and negative values give false
    // and 1 gives true; a missing attribute gives the default.
    const auto flag = [&](const char* attr, bool defaultValue) {
        const XmlAttribute* a = attribute(attr);
        return a == nullptr ? defaultValue : static_cast<std::int64_t>(number(a)) > 0;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

    const ParametersAttributes parameters(node, name, context);
    const XmlAttribute* panelAttribute = attribute("custom-comp");
    if (panelAttribute == nullptr)
        throw CException("Attribute (custom-comp) required not defined", kSource, __LINE__);
    const std::string panelName = text(panelAttribute);
    // Tells a panel that cannot be found yet, because the root has no children so far, from one
    // that does not exist, which the check after the search reports.
    if (context.mRootComponent == nullptr || context.mRootComponent->GetOwnedChildCount() == 0)
        throw CException("The RootComponent has not yet loaded its children so the custom component " + panelName
                             + " cannot be found. \nPlease move the custom component definition outside of this "
                               "component",
                         kSource, __LINE__);
    SmartComponent* panel = context.FindComponent(panelName);
    if (panel == nullptr)
        throw CException("The custom component " + panelName + " has not been found.", kSource, __LINE__);

    // -1 marks a coordinate as unset. Values are cut to whole pixels, so 12.7 becomes 12.
    float x = -1.0f;
    float y = -1.0f;
    bool relative = false;
    if (const XmlAttribute* a = attribute("custom-comp-x-rel"))
    {
        x = static_cast<float>(static_cast<std::int32_t>(number(a)));
        relative = true;
    }
    if (const XmlAttribute* a = attribute("custom-comp-x"))
        x = static_cast<float>(static_cast<std::int32_t>(number(a)));
    if (const XmlAttribute* a = attribute("custom-comp-y-rel"))
    {
        y = static_cast<float>(static_cast<std::int32_t>(number(a)));
        relative = true;
    }
    if (const XmlAttribute* a = attribute("custom-comp-y"))
        y = static_cast<float>(static_cast<std::int32_t>(number(a)));

    std::int32_t placement = kExplicitPlacement;
    std::int32_t padding = 0;
    if (const XmlAttribute* a = attribute("custom-comp-placement"))
    {
        placement = ParsePlacement(text(a));
        // The placement "0" may stand beside coordinates, since it parses to kExplicitPlacement
        // and leaves them in charge. A real code computes both coordinates itself, so a given one
        // would be lost without notice.
        if (placement != kExplicitPlacement && (x != -1.0f || y != -1.0f))
            throw CException(name + " : custom-comp-placement is not compatible with custom-comp-{x|y}[-rel]",
                             kSource, __LINE__);
        padding = UIBuilderUtils::GetOptionalIntAttribute("padding-around-comp", node, style, 0, context, kMax);
    }
    const XmlAttribute* change = attribute("change-comp-pos");
    const bool changePosition =
        change == nullptr || GetBoolAttributeWithConstants(change, name, context.mNumberConstants);

    // Held by a unique_ptr because the steps below can throw after listeners have been added; the
    // destructor then removes them again. The caller gets ownership only through the release at
    // the end.
    std::unique_ptr<ComboboxCustom> combobox(
        placement == kExplicitPlacement
            ? new ComboboxCustom(name, context.mBuilder, parameters.id, panel, x, y, relative, changePosition)
            : new ComboboxCustom(name, context.mBuilder, parameters.id, panel, placement, padding));
    // Needed for the placement constructor, which has no argument for it.
    combobox->mChangeCompPos = changePosition;
    combobox->InitCustomComponent();
    combobox->SetComboboxAttributes(node, context, parameters);
    combobox->mCloseOnClick = flag("close-on-click", true);
    if (const XmlAttribute* a = attribute("set-item-text"))
        combobox->mSetItemText = GetBoolAttributeWithConstants(a, name, context.mNumberConstants);
    if (const XmlAttribute* a = attribute("custom-comp-text"))
        combobox->mCustomCompText = text(a);
    combobox->mCloseOnDoubleClick = flag("close-on-double-click", false);
    // -1 stands for a missing attribute and keeps the default of 300 ms. 0 is accepted, and
    // ChooseItemOf raises it to 1 ms when it starts the timer.
    const std::int32_t closeTimer = UIBuilderUtils::GetOptionalIntAttribute("close-timer", node, style, -1, context, kMax);
    if (closeTimer >= 0)
        combobox->mCloseTimerMs = closeTimer;
    return combobox.release();
}

// The low three bits hold the vertical part and the next three the horizontal one, so that one
// code of each can be or'ed and ComputePlacement can mask them apart. A mode other than 'O'
// selects the second code of the side.
std::int32_t ComboboxCustom::ParsePlacementPair(char side, char mode)
{
    const bool outside = mode == 'O';
    switch (side)
    {
    case 'T':
        return outside ? 1 : 2;
    case 'B':
        return outside ? 3 : 4;
    case 'L':
        return outside ? 8 : 16;
    case 'R':
        return outside ? 32 : 24;
    default:
        throw BadPlacement(std::string{side, mode});
    }
}

// "BORI" reads "BO" as 3 and "RI" as 24, which gives 27. "C" adds no bits, and a part with no bits
// means centred, so "C" alone gives 0, centred both ways. This is why explicit placement needs a
// value of its own, 128, which lies outside both bit groups.
std::int32_t ComboboxCustom::ParsePlacement(const std::string& text)
{
    if (text == "0")
        return kExplicitPlacement;
    if (text.empty())
        throw BadPlacement(text);
    std::int32_t code = 0;
    std::size_t at = 0;
    for (int part = 0; part < 2 && at < text.size(); ++part)
    {
        if (text[at] == 'C')
        {
            ++at;
            if (part == 1)
                break;
            continue;
        }
        // A side letter without its mode letter, as in "TOB", fails here before the pair is read.
        if (at + 1 >= text.size())
            throw BadPlacement(text);
        code |= ParsePlacementPair(text[at], text[at + 1]);
        at += 2;
    }
    return code;
}

void ComboboxCustom::InitCustomComponent()
{
    SmartComponent* panel = mCustomComponent.getComponent();
    if (panel == nullptr)
        throw CException("The window associated to ComboboxCustom " + getName().toStdString()
                             + " has not been found. It needs to be defined in the root XML",
                         kSource, __LINE__);
    // From here on the panel reports its clicks, hiding and destruction to this combobox, and
    // StopListening has to undo it.
    panel->AddListener(this);
    // Open, it lies in front of the controls and nothing behind shows through.
    panel->SetPopup(true);
    // The close button is optional. It is searched through the whole depth of the panel, and a
    // component of that name that is no Button is ignored.
    if (auto* close = dynamic_cast<Button*>(panel->GetChildByName(panel->getName().toStdString() + "_Close", true)))
    {
        mCloseButton = close;
        close->AddListener(this);
    }
    // Errors are logged here so that they do not reach whoever triggers the slot.
    RegisterSlot<void(const std::string&)>("OpenCustomComp", [this](const std::string&) {
        try
        {
            OpenCustomComponent();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "OpenCustomComp failed: ", e.what());
        }
    });
    // mIsOpen is not touched here; canSmartComponentChangeVisibility clears it when the panel asks
    // whether it may hide.
    RegisterSlot<void()>("CloseCustomComp", [this] {
        if (mCustomComponent != nullptr)
            mCustomComponent->Hide(std::string());
    });
    CollectItems();
}

// Rebuilds the list from the present item count. The old buttons are released first, so that a
// button found again is not registered on top of its earlier registration.
void ComboboxCustom::CollectItems()
{
    for (const auto& item : mItems)
        if (SmartComponent* button = item.getComponent())
            button->RemoveListener(this);
    mItems.clear();
    SmartComponent* panel = mCustomComponent.getComponent();
    if (panel == nullptr)
        return;
    const std::string prefix = panel->getName().toStdString() + "_Item";
    const std::int32_t n = ItemCount();
    for (std::int32_t k = 1; k <= n; ++k)
    {
        // Names count from 1 and the list from 0: "_Item3" ends up in mItems[2].
        auto* button = dynamic_cast<Button*>(panel->GetChildByName(prefix + Integer(k), true));
        if (button != nullptr)
            button->AddListener(this);
        // A missing button is stored as null instead of being left out. The index in mItems is the
        // value ChooseItemOf sets, so a gap that closed up would shift all later items to a wrong
        // value.
        mItems.emplace_back(button);
    }
}

// The buttons are brought up to date before the panel is shown, and the panel is placed only after
// Show, when its parent for the time it is open is settled.
void ComboboxCustom::OpenCustomComponent()
{
    SmartComponent* panel = mCustomComponent.getComponent();
    if (panel == nullptr)
        return;
    mIsOpen = true;
    // The item count can have changed since the last collection. A negative count is raised to 0,
    // because cast to size_t it would become huge, never match and force a new collection on each
    // opening.
    if (mItems.size() != static_cast<std::size_t>(std::max(0, ItemCount())))
        CollectItems();
    RefreshItems();
    // Show can run code that deletes this combobox, so its members are read afterwards only if it
    // still exists.
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    panel->Show(std::string());
    if (self != nullptr && mChangeCompPos)
        PlacePanel();
}

juce::Component* ComboboxCustom::PanelHome() const
{
    SmartComponent* panel = mCustomComponent.getComponent();
    if (panel == nullptr)
        return nullptr;
    if (SmartComponent* home = panel->GetPopupHome())
        return home;
    return panel->getParentComponent();
}

void ComboboxCustom::PlacePanel()
{
    SmartComponent* panel = mCustomComponent.getComponent();
    juce::Component* home = PanelHome();
    if (panel == nullptr || home == nullptr)
        return;
    // Rounded: a truncated fraction of the parent puts the panel a pixel off where it was placed.
    const juce::Rectangle<int> area(juce::roundToInt(static_cast<float>(home->getWidth()) * mCompX),
                                    juce::roundToInt(static_cast<float>(home->getHeight()) * mCompY),
                                    panel->getWidth(), panel->getHeight());
    // The area is in the home's coordinates. While the panel hangs under another parent it must be
    // converted, since setBounds counts from the actual parent.
    juce::Component* parent = panel->getParentComponent();
    panel->setBounds(parent != nullptr && parent != home ? parent->getLocalArea(home, area) : area);
}

void ComboboxCustom::RefreshItems()
{
    SmartComponent* panel = mCustomComponent.getComponent();
    if (panel == nullptr)
        return;
    if (!mCustomCompText.empty())
        panel->SetText(mCustomCompText);
    const std::int32_t current = GetParamIdxDisplayed();
    IParameterController* controller = Controller();
    // Without a controller the list is empty and the buttons keep their texts.
    const std::vector<std::string> list = controller != nullptr ? controller->GetItemList() : std::vector<std::string>();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        auto* button = dynamic_cast<Button*>(mItems[i].getComponent());
        if (button == nullptr)
            continue;
        button->SetToggleState(static_cast<std::int32_t>(i) == current, false);
        // Both lists may be shorter than mItems: an item beyond their end counts as enabled and
        // visible.
        button->setEnabled(!(i < mDisabledItems.size() && mDisabledItems[i]));
        button->setVisible(i >= mParamToDisplay.size() || mParamToDisplay[i] != kNotDisplayed);
        if (mSetItemText && i < list.size())
            button->SetText(list[i]);
    }
    // Switched on once more after the loop, so that the current button ends up on whatever
    // switching the later ones did to it. A negative index leaves all buttons off, and it must be
    // ruled out before the cast to size_t.
    if (current >= 0 && static_cast<std::size_t>(current) < mItems.size())
        if (auto* button = dynamic_cast<Button*>(mItems[static_cast<std::size_t>(current)].getComponent()))
            button->SetToggleState(true, false);
}

// Example with a combobox at (100, 50) of 80 x 20, a panel of 120 x 200 and padding 5: code 27
// gives y = 50 + 20 - 5 = 65, under the combobox, and x = 100 - 5 = 95, left edges in line but for
// the padding. Code 0 centres the panel, so x = 100 + 40 - 60 = 80.
juce::Point<float> ComboboxCustom::ComputePlacement(std::int32_t code, float padding, juce::Rectangle<float> combobox,
                                                    juce::Point<float> panelSize, juce::Point<float> parentSize)
{
    const float cx = combobox.getX();
    const float cy = combobox.getY();
    const float cw = combobox.getWidth();
    const float ch = combobox.getHeight();
    const float w = panelSize.x;
    const float h = panelSize.y;
    float y = 0.0f;
    switch (code & 0x7)
    {
    // Codes 1 and 3 put the panel above or below the combobox. Codes 2 and 4 line up the bottom or
    // the top edges, so the panel covers the combobox and extends up or down from it. The
    // horizontal codes below work alike with left and right.
    case 1: y = cy - h + padding; break;
    case 2: y = cy + ch - h + padding; break;
    case 3: y = cy + ch - padding; break;
    case 4: y = cy - padding; break;
    default: y = cy + ch / 2.0f - h / 2.0f; break;
    }
    float x = 0.0f;
    switch (code & 0x38)
    {
    case 8: x = cx - w + padding; break;
    case 16: x = cx + cw - w + padding; break;
    case 24: x = cx - padding; break;
    case 32: x = cx + cw - padding; break;
    default: x = cx + cw / 2.0f - w / 2.0f; break;
    }
    // A panel larger than its parent cannot be clamped: with a height of 200 in a parent of 180, y
    // = 65 becomes -20. UpdateAfterChildrenLoading then rejects the result.
    y = y < 0.0f ? 0.0f : std::min(y, parentSize.y - h);
    x = x < 0.0f ? 0.0f : std::min(x, parentSize.x - w);
    return {x, y};
}

// Needs the final sizes of the combobox, the panel and its home, so it cannot be done in Create.
// It throws when the panel would not fit into its home, or when a displayed item has no button.
void ComboboxCustom::UpdateAfterChildrenLoading()
{
    Combobox::UpdateAfterChildrenLoading();
    SmartComponent* panel = mCustomComponent.getComponent();
    juce::Component* home = PanelHome();
    const std::string name = getName().toStdString();
    if (mChangeCompPos && panel != nullptr && home != nullptr)
    {
        // The combobox and the panel may sit in different branches of the component tree, so the
        // combobox's corner is converted to the coordinates the panel is placed in.
        const juce::Point<int> origin = home->getLocalPoint(this, juce::Point<int>());
        const auto cx = static_cast<float>(origin.x);
        const auto cy = static_cast<float>(origin.y);
        const auto w = static_cast<float>(panel->getWidth());
        const auto h = static_cast<float>(panel->getHeight());
        const auto pw = static_cast<float>(home->getWidth());
        const auto ph = static_cast<float>(home->getHeight());
        float x = mCompX;
        float y = mCompY;
        if (mPlacement == kExplicitPlacement)
        {
            // With neither coordinate given, the panel stands directly above the combobox with
            // left edges in line: a combobox at (100, 250) and a panel 200 high give (100, 50).
            if (x == -1.0f && y == -1.0f)
            {
                x = cx;
                y = cy - h;
            }
            else if (mRelativeToCombobox)
            {
                x = cx + x;
                y = cy + y;
            }
        }
        else
        {
            const juce::Point<float> at =
                ComputePlacement(mPlacement, static_cast<float>(mPaddingAroundComp),
                                 {cx, cy, static_cast<float>(getWidth()), static_cast<float>(getHeight())}, {w, h},
                                 {pw, ph});
            x = at.x;
            y = at.y;
        }
        if (x < 0.0f)
            throw CException("Custom Component not well positionned - x:" + SixDecimals(x), kLayoutSource, __LINE__);
        // Touching the far edge still fits; only a panel that reaches beyond it is refused.
        if (x + w > pw)
            throw CException("Custom Component too large - x:" + SixDecimals(x) + " w:" + Integer(w)
                                 + " pw:" + Integer(pw) + " for component " + name,
                             kLayoutSource, __LINE__);
        if (y < 0.0f)
            throw CException("Custom Component not well positionned - y:" + SixDecimals(y), kLayoutSource, __LINE__);
        if (y + h > ph)
            throw CException("Custom Component too high - y:" + SixDecimals(y) + " h:" + Integer(h)
                                 + " ph:" + Integer(ph) + " for component " + name,
                             kLayoutSource, __LINE__);
        // From here on both members are fractions, not pixels: (100, 50) in a home of 800 x 400 is
        // stored as 0.125 and 0.125. PlacePanel relies on this, and it lets the panel follow a
        // resize. A home of size 0 gives 0 instead of a division by zero.
        mCompX = pw > 0.0f ? x / pw : 0.0f;
        mCompY = ph > 0.0f ? y / ph : 0.0f;
    }
    const std::string panelName = panel != nullptr ? panel->getName().toStdString() : std::string();
    for (std::size_t i = 0; i < mParamToDisplay.size(); ++i)
    {
        // An item marked kNotDisplayed may lack its button; for any other entry of mParamToDisplay
        // it is an error, reported with the name looked for, which counts from 1.
        const bool hasButton = i < mItems.size() && mItems[i] != nullptr;
        if (!hasButton && mParamToDisplay[i] != kNotDisplayed)
            throw CException("The item has not been defined " + panelName + "_Item" + Integer(static_cast<double>(i + 1))
                                 + " for component " + name,
                             kSource, __LINE__);
    }
}

// Only an open panel is moved along; a closed one gets its position at the next opening.
void ComboboxCustom::UpdateChildrenBounds()
{
    Combobox::UpdateChildrenBounds();
    // The panel may have gone meanwhile.
    if (mIsOpen && mChangeCompPos && mCustomComponent != nullptr)
        PlacePanel();
}

void ComboboxCustom::OpenChoice()
{
    OpenCustomComponent();
}

void ComboboxCustom::RefuseClick(bool takenByLearn, bool validController)
{
    if (!takenByLearn)
        VLOG(LogChannel::kParameters, CLog::kError, VLOG_NAMED("isEnabled()", isEnabled() ? 1 : 0),
             VLOG_NAMED("GetParameterController().IsValid()", validController ? 1 : 0));
}

// Returns true as soon as the component is an item button, even if there is no controller to set.
bool ComboboxCustom::ChooseItemOf(SmartComponent* component, bool keepOpen)
{
    // The null test matters because mItems holds null for missing buttons, which a null component
    // would otherwise match.
    const auto found = std::find_if(mItems.begin(), mItems.end(), [component](const auto& item) {
        return component != nullptr && item.getComponent() == component;
    });
    if (found == mItems.end())
        return false;
    const auto item = static_cast<std::int32_t>(found - mItems.begin());
    IParameterController* controller = Controller();
    if (controller == nullptr)
        return true;
    const juce::Component::SafePointer<ComboboxCustom> self(this);
    // One edit gesture, closed whatever the value does.
    const std::int32_t id = controller->GetParamId();
    controller->BeginEdit();
    try
    {
        SetParamIdx(item);
    }
    catch (...)
    {
        // The controller is looked up again by its id, since the pointer fetched before
        // SetParamIdx may no longer be current. The edit begun above has to be ended on this path
        // too before the error goes on to the click handler, which logs it.
        GetParameterController(id)->EndEdit();
        throw;
    }
    GetParameterController(id)->EndEdit();
    // Setting the parameter can run code that deletes this combobox, and then no member may be
    // used below.
    if (self == nullptr)
        return true;
    if (keepOpen)
        RefreshItems();
    else
    {
        // The panel stays visible for the delay, but mIsOpen is cleared at once, so further clicks
        // in that time are ignored. The delay is at least 1 ms.
        startTimer(std::max(1, mCloseTimerMs));
        mIsOpen = false;
    }
    // Called last, so that no member is used after it, whatever the callback does to the combobox.
    if (mClickOnItem)
        (*mClickOnItem)(item);
    return true;
}

// Hides at once, without the delay that follows the choice of an item.
void ComboboxCustom::ClosePanel()
{
    mIsOpen = false;
    if (mCustomComponent != nullptr)
        mCustomComponent->Hide(std::string());
}

void ComboboxCustom::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsOpen)
        return;
    try
    {
        // The close button works whatever mCloseOnClick says; that flag only covers clicks on the
        // panel itself. Anything else is offered to ChooseItemOf, which ignores what is no item
        // button. With mCloseOnDoubleClick a single click sets the value but leaves the panel open
        // for the double click.
        if ((mCloseOnClick && component == mCustomComponent.getComponent())
            || (component != nullptr && component == mCloseButton.getComponent()))
            ClosePanel();
        else
            ChooseItemOf(component, mCloseOnDoubleClick);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "custom combobox click ignored: ", e.what());
    }
}

void ComboboxCustom::onSmartComponentDoubleClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mIsOpen || !mCloseOnDoubleClick)
        return;
    try
    {
        ChooseItemOf(component, false);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "custom combobox double click ignored: ", e.what());
    }
}

// Used to learn that the panel is being hidden, also by others; it never forbids the change.
bool ComboboxCustom::canSmartComponentChangeVisibility(SmartComponent* component, bool visible)
{
    if (mIsOpen && component == mCustomComponent.getComponent() && !visible)
        mIsOpen = false;
    return true;
}

void ComboboxCustom::onSmartComponentDestroyed(SmartComponent* component)
{
    // The others may live on: they must not call a combobox that forgot them.
    StopListening(component);
    // Cleared only after StopListening, which needs these pointers to reach the components that
    // live on. Losing a single button is enough to drop the whole panel.
    mCustomComponent = nullptr;
    mCloseButton = nullptr;
    mItems.clear();
    mIsOpen = false;
    stopTimer();
}

void ComboboxCustom::timerCallback()
{
    // JUCE timers repeat until stopped, and this one has to fire once per choice.
    stopTimer();
    // The panel may have gone meanwhile.
    if (mCustomComponent != nullptr)
        mCustomComponent->Hide(std::string());
}

} // namespace Velquin::JuceVelquinLib
