/*
 * Wraps a named control and shows the state of a highlighted region on it, on its label and on a
 * small edit button. Four parameter roles drive the view: on, edit, hover and the region itself,
 * which holds two floats. Create reads the attributes and registers with the overlay,
 * UpdateAfterChildrenLoading finds the control, and InitAfterAllGUILoaded finds the label. From
 * then on UpdateViewFromModel refreshes the view for a changed parameter, while a press of the
 * edit button writes the region through a controller gesture. Mouse tracking has one purpose,
 * which is to offer the edit button while there is no region yet.
 */
#include "jucevelquinlib/src/widgets/HighlightContainer.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/Highlightable.h"
#include "jucevelquinlib/src/widgets/HighlightOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kEditGlyph[] = "\xEE\xA5\xBD"; // U+E97D
// RoleId looks ids up by position, so the order here has to agree with the values of Role.
const std::vector<std::string> kRoles = {"highlight-on", "highlight-edit", "highlight-hover", "highlighted-region"};

// Maps a word to the enum value at the same index, so each caller must list its words in the order
// of the enum. An empty word, which is what a missing attribute gives, selects the first entry;
// any other unknown word throws.
template <typename Method>
Method MethodFromWord(const std::string& word, const std::array<const char*, 3>& words, const std::string& name)
{
    if (word.empty())
        return Method(0);
    for (std::size_t i = 0; i < words.size(); ++i)
        if (word == words[i])
            return Method(static_cast<std::int32_t>(i));
    VTHROW(name + ": highlight-method unknown: " + word);
}

// Tests against the area without its outermost pixel on each side. For a width of 10, x from 1 to
// 8 is inside while 0 and 9 are not; a width of 2 or less has no inside.
bool InsetInside(juce::Point<int> p, int w, int h)
{
    return p.x >= 1 && p.y >= 1 && p.x < std::max(w - 2, 0) + 1 && p.y < std::max(h - 2, 0) + 1;
}

} // namespace

HighlightContainer* HighlightContainer::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                  context.mPredefinedStyles, context.mStringConstants);
    // With a predefined style, the parameters come from the style's node unless the element has a
    // multiple_params child of its own.
    XmlNode* paramsNode = node->first_node("multiple_params") != nullptr || style == nullptr ? node : style;
    ParametersAttributes parameters(paramsNode, name, context);
    // By default the names follow from the container's own: "Cutoff bg" looks for the control
    // "Cutoff" and the label "Cutoff Text".
    const std::string compName = UIBuilderUtils::GetStringAttribute("comp", node, style, ReplaceAll(name, " bg", ""),
                                                                    context.mStringConstants);
    const std::string labelName =
        UIBuilderUtils::GetStringAttribute("label", node, style, compName + " Text", context.mStringConstants);
    // ReadAttributes can throw, and until release the pointer destroys the half-configured
    // container. The caller receives a raw pointer.
    auto container = std::make_unique<HighlightContainer>(name, compName, labelName, context.mBuilder,
                                                          ParamListSpec(std::move(parameters)));
    container->ReadAttributes(node, style, name, context);
    return container.release();
}

HighlightContainer::HighlightContainer(const std::string& name, const std::string& compName,
                                       const std::string& labelName, IParameterControllerGenerator* generator,
                                       ParamListSpec&& spec)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, ParamListSpec::CopyAppendingNames(spec, kRoles)),
      ISmartComponentListener(name), mCompName(compName), mLabelName(labelName)
{
    // The roles were appended to the parameter list above, and each of them is required.
    CheckRequiredParams(kRoles.size());
    mEditButton = new Button(name + " Edit", true);
    // These colours come from the default highlight colour. ReadAttributes repeats the setup if
    // the element names another one.
    Button::ToggleAttribute toggle;
    toggle.textColourOn = mHighlightColour;
    toggle.textColourHover = juce::Colours::white;
    Button::SetToggleAttributes(mEditButton, toggle);
    mEditButton->SetText(kEditGlyph);
    mEditButton->SetFont(ALookAndFeel::Instance().GetBrandFont());
    mEditButton->SetTextColourInactive(mHighlightColour.withAlpha(mHighlightColour.getFloatAlpha() * 0.5f));
    // It has neither image nor background for a hit test by alpha to find: its whole area takes the press.
    mEditButton->SetAttribute("alpha-hit-test", false);
    // Added without being made visible: the button stays hidden until UpdateEditButton shows it.
    addChildComponent(mEditButton);
    // The owned list is also what ListenTo walks, so this is how presses of the button reach
    // onSmartComponentClicked.
    AddOwnedChild(mEditButton);
}

HighlightContainer::~HighlightContainer()
{
    // Neither the overlay nor the desktop may reach a container that went.
    if (mOverlay != nullptr)
        mOverlay->Unregister(this);
    // Done without asking whether the container is listening, since JUCE ignores the removal of an
    // unknown listener.
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // The owned children outlive this destructor body, so they must drop their pointer to the
    // container first.
    ListenTo(*this, false);
}

// Clears the pointer if it still refers to the given overlay, after which the destructor no longer
// calls Unregister. Another overlay's call changes nothing.
void HighlightContainer::ForgetOverlay(HighlightOverlay* overlay)
{
    if (mOverlay == overlay)
        mOverlay = nullptr;
}

void HighlightContainer::ReadAttributes(XmlNode* node, const XmlNode* style, const std::string& name,
                                        XmlBuildContext& context)
{
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("highlight-color", node, style))
    {
        mHighlightColour = AColour::GetColourFromAttribute(colour, context);
        Button::ToggleAttribute toggle;
        toggle.textColourOn = mHighlightColour;
        toggle.textColourHover = juce::Colours::white;
        Button::SetToggleAttributes(mEditButton, toggle);
        mEditButton->SetTextColourInactive(mHighlightColour.withAlpha(mHighlightColour.getFloatAlpha() * 0.5f));
        mEditButton->SetToggleState(mEditButton->GetToggleState(), false);
    }
    const auto& aliases = context.mStringConstants;
    mMethod = MethodFromWord<HighlightMethod>(
        UIBuilderUtils::GetStringAttribute("highlight-method", node, style, "", aliases), {"knob", "border", "none"},
        name);
    mLabelMethod = MethodFromWord<LabelHighlightMethod>(
        UIBuilderUtils::GetStringAttribute("label-highlight-method", node, style, "", aliases),
        {"text-colour", "toggle", "open-close"}, name);
    if (const XmlAttribute* hover = UIBuilderUtils::GetAttribute("hover-only", node, style))
        mHoverOnly = GetBoolAttributeWithConstants(hover, "hover-only", context.mNumberConstants);
    // -1 stands for a bound that wasn't given; SetEditButtonBounds puts the default in its place.
    std::array<int, 4> bounds{};
    const std::array<const char*, 4> names = {"enable-x", "enable-y", "enable-w", "enable-h"};
    for (std::size_t i = 0; i < names.size(); ++i)
        bounds[i] = UIBuilderUtils::GetOptionalIntAttribute(names[i], node, style, -1, context);
    SetEditButtonBounds(bounds[0], bounds[1], bounds[2], bounds[3]);

    // The overlay is looked up while the container is being created, so it must already be known
    // to the context. A second name is tried before giving up.
    SmartComponent* found = context.FindComponent(HighlightOverlay::kName);
    if (found == nullptr)
        found = context.FindComponent(HighlightOverlay::kOtherName);
    if (found == nullptr)
        VTHROW(std::string("highlightcontainer: can't find component \"") + HighlightOverlay::kName + "\"");
    auto* overlay = dynamic_cast<HighlightOverlay*>(found);
    if (overlay == nullptr)
        VTHROW(std::string("highlightcontainer: component \"") + HighlightOverlay::kName +
               "\" doesn't have the right type.");
    // Registration comes after the checks that can throw. A container dropped earlier has no
    // overlay pointer and so nothing to unregister.
    overlay->Register(this);
    mOverlay = overlay;
}

// An id of -1 means that the role has no parameter. A role outside the list makes at() throw.
std::int32_t HighlightContainer::RoleId(Role role) const
{
    return GetRoleIds().at(role);
}

// A role without a controller reads as 0, which the callers treat as switched off.
float HighlightContainer::RoleValue(Role role)
{
    const std::int32_t id = RoleId(role);
    IParameterController* controller = RoleController(*this, id);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

// There is a tip unless both floats are exactly -1, the pair that RemoveHighlight writes. A pair
// such as -1 and 0.5 still counts as one.
bool HighlightContainer::HasTip()
{
    const std::int32_t id = RoleId(kRegion);
    IParameterController* controller = RoleController(*this, id);
    if (controller == nullptr)
        return false;
    const ParamDataBlock block = controller->GetData();
    // A block of another size holds no tip.
    if (block.data == nullptr || block.size != static_cast<std::size_t>(kRegionBytes))
        return false;
    float bounds[2];
    std::memcpy(bounds, block.data, sizeof(bounds));
    return !(bounds[0] == -1.0f && bounds[1] == -1.0f);
}

// With hover-only set and edit mode off, the on parameter is ignored: on = 1, hover = 0 gives
// false. Once edit goes above 0.5, or without hover-only, either on or hover is enough.
bool HighlightContainer::TipsActive()
{
    if (mHoverOnly && !(RoleValue(kEdit) > 0.5f))
        return RoleValue(kHover) > 0.5f;
    return RoleValue(kOn) > 0.5f || RoleValue(kHover) > 0.5f;
}

// A highlighted label keeps a fifth of its own colour: for opaque colours, a channel of 255 in the
// highlight and 155 in the label gives about 235.
juce::Colour HighlightContainer::GetLabelColour()
{
    return IsHighlighted() ? mHighlightColour.interpolatedWith(mSavedLabelColour, 0.2f) : mSavedLabelColour;
}

// Adds or removes the container as listener on every owned descendant, but not on the component
// passed in. A child added after the call isn't covered.
void HighlightContainer::ListenTo(SmartComponent& component, bool listen)
{
    for (std::size_t i = 0; i < component.GetOwnedChildCount(); ++i)
    {
        SmartComponent* child = component.GetOwnedChild(i);
        if (child == nullptr)
            continue;
        if (listen)
            child->AddListener(this);
        else
            child->RemoveListener(this);
        ListenTo(*child, listen);
    }
}

void HighlightContainer::UpdateAfterChildrenLoading()
{
    SmartComponent* control = GetChildByName(mCompName, true);
    // The edit button is an owned child too, so a name that happens to match it must not make it
    // the control.
    if (control == nullptr || control == mEditButton)
        VTHROW("HighlightContainer: can't find component '" + mCompName + "'");
    mControl = control;
    switch (mMethod)
    {
    case HighlightMethod::kKnob:
        // A control that can't be highlighted is refused here, at load, and not at the first press
        // of the edit button.
        mHighlightable = dynamic_cast<Highlightable*>(control);
        if (mHighlightable == nullptr)
            VTHROW("HighlightContainer: comp '" + mCompName + "' is not highlightable.");
        // Container and control share one tip.
        SetParamIdForIndex(static_cast<std::int32_t>(GetRoleEntries().at(kRegion)),
                           static_cast<std::int32_t>(mHighlightable->GetHighlightParamId()));
        break;
    case HighlightMethod::kBorder:
        // A control with a border lends its colour for the unhighlighted state. One without gets a
        // fully transparent border, so that highlighting is a mere change of colour later and the
        // thickness stays the same.
        if (control->GetAttribute("border").ToBool())
            mSavedBorderColour = control->GetAttribute("border-color").ToColour();
        else
        {
            control->SetAttribute("border", true);
            // A thickness that is already set is kept.
            if (!(control->GetBorderThicknessPixels() > 0.0f))
                control->SetBorderThicknessPixels(2.0f);
            control->SetAttribute("border-color", juce::Colour(0x00FFFFFFu));
            mSavedBorderColour = juce::Colour(0x00FFFFFFu);
        }
        break;
    case HighlightMethod::kNone:
        break;
    }
    // Applies the bounds stored by ReadAttributes, which may have run before the container had a
    // size.
    SetEditButtonBounds(mEditBounds[0], mEditBounds[1], mEditBounds[2], mEditBounds[3]);
    mEditButton->UpdateAfterChildrenLoading();
    mEditButton->SetTextColourInactive(mHighlightColour.withAlpha(mHighlightColour.getFloatAlpha() * 0.5f));
    // Raises the button above the loaded children without taking the keyboard focus.
    mEditButton->toFront(false);
    ListenTo(*this, true);
    // First refresh of button, border and background. The label isn't known yet, so
    // UpdateHighlight leaves it out and InitAfterAllGUILoaded colours it.
    UpdateViewFromModel(RoleId(kRegion));
}

void HighlightContainer::InitAfterAllGUILoaded(juce::Component* root)
{
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    if (mLabelName.empty() || smartRoot == nullptr)
        return;
    // The search starts at the root because the label may lie outside the container. Unlike the
    // control, a missing label is accepted.
    SmartComponent* label = smartRoot->GetChildByName(mLabelName, true);
    if (label == nullptr)
        return;
    mLabel = label;
    if (auto* button = dynamic_cast<Button*>(label))
    {
        // The label's own colour must be saved before the first write, since GetLabelColour blends
        // from it and returns to it.
        mSavedLabelColour = button->GetTextColourOff();
        button->SetTextColourInactive(GetLabelColour());
    }
    else
    {
        mSavedLabelColour = label->GetTextColour();
        label->SetForegroundColour(GetLabelColour());
    }
}

void HighlightContainer::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == -1)
        return;
    if (paramId == RoleId(kOn) || paramId == RoleId(kHover) || paramId == RoleId(kEdit))
    {
        // Roles can share one parameter. This is true only for an id that serves edit alone; such
        // a change matters to the highlight just with hover-only, where TipsActive depends on
        // edit.
        const bool edit = paramId == RoleId(kEdit) && paramId != RoleId(kOn) && paramId != RoleId(kHover);
        // Forgets the pointer, so that an edit button without a tip stays hidden until the mouse
        // is noticed again. The global listener is left as it is.
        mMouseOver = false;
        UpdateBackground();
        UpdateEditButton();
        if (!edit || mHoverOnly)
            UpdateHighlight();
        UpdateHasHighlight();
    }
    else if (paramId == RoleId(kRegion))
    {
        UpdateBackground();
        UpdateEditButton();
        // The toggle mirrors the presence of a tip, which is what lets a press mean either add or
        // remove.
        mEditButton->SetToggleState(HasTip(), false);
        UpdateHighlight();
        UpdateHasHighlight();
    }
}

// Brings the control's border and the label in line with IsHighlighted. With the knob and none
// methods the control itself isn't touched here. Either component may be gone, in which case its
// part is skipped.
void HighlightContainer::UpdateHighlight()
{
    const bool highlighted = IsHighlighted();
    auto* control = dynamic_cast<SmartComponent*>(mControl.getComponent());
    if (mMethod == HighlightMethod::kBorder && control != nullptr)
    {
        control->SetAttribute("border-color", highlighted ? mHighlightColour : mSavedBorderColour);
        control->repaint();
    }
    auto* label = dynamic_cast<SmartComponent*>(mLabel.getComponent());
    if (label == nullptr)
        return;
    // A button supports the three label methods. For other components the toggle method has no
    // effect beyond the repaint.
    if (auto* button = dynamic_cast<Button*>(label))
    {
        if (mLabelMethod == LabelHighlightMethod::kTextColour)
            button->SetTextColourInactive(GetLabelColour());
        else if (mLabelMethod == LabelHighlightMethod::kToggle)
            button->SetToggleState(highlighted, false);
        else
            button->OpenOrClose(highlighted ? 1 : 0);
    }
    else if (mLabelMethod == LabelHighlightMethod::kTextColour)
        label->SetForegroundColour(GetLabelColour());
    else if (mLabelMethod == LabelHighlightMethod::kOpenClose)
        label->OpenOrClose(highlighted ? 1 : 0);
    label->repaint();
}

void HighlightContainer::UpdateHasHighlight()
{
    // The size is checked first because RoleId throws for a role that the list doesn't hold.
    const bool hovered = GetRoleIds().size() >= 3 && RoleId(kHover) != -1 && RoleValue(kHover) != 0.0f;
    // Nothing is reported without a tip. With one and on = 1, the value is 0 while edit and hover
    // are 0 and becomes 1 as soon as either is 1.
    const bool value = HasTip() && ((TipsActive() && RoleValue(kEdit) > 0.5f) || hovered);
    if (value == mHasHighlight)
        return;
    // Stored before the signal fires, so a slot that leads back here finds no change and the
    // recursion ends. It is also kept up to date while there is no signal.
    mHasHighlight = value;
    if (mHasHighlightSignal != nullptr)
        (*mHasHighlightSignal)(value ? 1 : 0);
}

void HighlightContainer::UpdateBackground()
{
    // The hover background needs a tip as well; otherwise the container is transparent.
    const bool box = RoleValue(kHover) > 0.0f && HasTip();
    mBackgroundColour = juce::Colour(box ? kHoverBackground : 0x00000000u);
    mCornerFlags = box ? 0 : kCornerAll;
    repaint();
}

void HighlightContainer::UpdateEditButton()
{
    // With a tip the button stays up as long as edit mode and tips are active. Without one it
    // appears just under the pointer, as the means to add a tip.
    const bool visible = TipsActive() && RoleValue(kEdit) > 0.5f && (HasTip() || mMouseOver);
    mEditButton->setVisible(visible);
    repaint();
}

void HighlightContainer::SetMouseOver(bool over)
{
    if (over == mMouseOver)
        return;
    mMouseOver = over;
    // While the pointer is over it, the container hears every component's events, to see it leave.
    if (over && !mGlobalListener)
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    else if (!over && mGlobalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // Kept apart from mMouseOver, which UpdateViewFromModel can clear alone. The next entry then
    // sees that the listener is still registered and doesn't add it again.
    mGlobalListener = over;
    UpdateEditButton();
}

bool HighlightContainer::CreateSignal(const std::string& name)
{
    if (name == "HasHighlight")
    {
        // The signal is built on the first request and belongs to the container. Further requests
        // succeed without registering it twice.
        if (mHasHighlightSignal == nullptr)
        {
            mHasHighlightSignal = std::make_unique<boost::signals2::signal<void(int)>>();
            RegisterSignal<void(int)>(name, mHasHighlightSignal.get());
        }
        return true;
    }
    return SmartComponent::CreateSignal(name);
}

bool HighlightContainer::CreateSlot(const std::string& name)
{
    if (name == "RemoveHighlight")
    {
        // The slot captures the container itself, so it is valid only as long as the container
        // lives.
        RegisterSlot<void()>(name, [this] { RemoveHighlight(); });
        return true;
    }
    return SmartComponent::CreateSlot(name);
}

namespace {

// Begin, write, end on the controller of the parameter, when there is one.
template <typename Write>
void InGesture(IViewControlled& view, std::int32_t id, Write write)
{
    IParameterController* controller = HighlightContainer::RoleController(view, id);
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    write(*controller);
    controller->EndEdit();
}

} // namespace

IParameterController* HighlightContainer::RoleController(IViewControlled& view, std::int32_t id)
{
    // An id of -1 yields null without asking the view, so callers can pass an unassigned role.
    return id != -1 ? view.GetParameterController(id) : nullptr;
}

void HighlightContainer::WriteValue(IViewControlled& view, std::int32_t id, float value)
{
    InGesture(view, id, [value](IParameterController& controller) { controller.SetValue(value, true); });
}

void HighlightContainer::WriteData(IViewControlled& view, std::int32_t id, const void* data, std::size_t size)
{
    InGesture(view, id, [data, size](IParameterController& controller) { controller.SetData(data, size, true); });
}

void HighlightContainer::RemoveHighlight()
{
    // This pair is the mark for "no tip" that HasTip tests. It is written as data, so the
    // parameter's size stays that of a range.
    const float none[2] = {-1.0f, -1.0f};
    WriteData(*this, RoleId(kRegion), none, sizeof(none));
    repaint();
}

void HighlightContainer::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The container listens to every owned descendant, so presses of the wrapped control arrive
    // here too and are ignored.
    if (component != mEditButton)
        return;
    // A button that is off after the press asks for the tip to go; one that is on asks for a new
    // one.
    if (!mEditButton->GetToggleState())
    {
        RemoveHighlight();
        return;
    }
    if (mMethod == HighlightMethod::kKnob && mHighlightable != nullptr)
    {
        // The control writes the range itself: one gesture around it.
        InGesture(*this, RoleId(kRegion), [this](IParameterController&) { mHighlightable->AddHighlight(); });
    }
    else
    {
        // Without a control that can supply its own range, the tip starts as the full range from 0
        // to 1.
        const float full[2] = {0.0f, 1.0f};
        WriteData(*this, RoleId(kRegion), full, sizeof(full));
    }
    repaint();
}

void HighlightContainer::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    // Entering any owned descendant counts as entering the container.
    SetMouseOver(true);
}

void HighlightContainer::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent& event)
{
    juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // A different highlight container under the pointer takes over at once, even where the two
    // overlap. Otherwise the position decides, so moving from a child onto the container's own
    // area doesn't count as leaving.
    if (under != this && dynamic_cast<HighlightContainer*>(under) != nullptr)
    {
        SetMouseOver(false);
        return;
    }
    SetMouseOver(InsetInside(event.getEventRelativeTo(this).getPosition(), getWidth(), getHeight()));
}

void HighlightContainer::mouseEnter(const juce::MouseEvent& event)
{
    // Events of other components arrive too while the container listens globally: where the pointer is
    // counts in the container's own coordinates.
    if (!mMouseOver)
        SetMouseOver(true);
    else
        SetMouseOver(getLocalBounds().contains(event.getEventRelativeTo(this).getPosition()));
    // The base class must see the container's own events only; those of other components come from
    // the global listener.
    if (event.eventComponent == this)
        SmartComponent::mouseEnter(event);
}

void HighlightContainer::mouseExit(const juce::MouseEvent& event)
{
    const juce::Point<int> p = event.getEventRelativeTo(this).getPosition();
    // While the pointer counts as inside, the whole area keeps it there. Otherwise the outermost
    // pixel doesn't count: at a width of 10, x = 0 passes the first test and fails the second.
    SetMouseOver(mMouseOver ? getLocalBounds().contains(p) : InsetInside(p, getWidth(), getHeight()));
    if (event.eventComponent == this)
        SmartComponent::mouseExit(event);
}

// This handler and those below filter out what the global listener delivers for other components,
// which would otherwise be handled as if it had happened here.
void HighlightContainer::mouseMove(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseMove(event);
}

void HighlightContainer::mouseDown(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseDown(event);
}

void HighlightContainer::mouseDrag(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseDrag(event);
}

void HighlightContainer::mouseUp(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseUp(event);
}

void HighlightContainer::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        SmartComponent::mouseDoubleClick(event);
}

void HighlightContainer::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The wheel goes to the parent instead of the base class, with the position converted to the
    // parent's coordinates. Without a parent it is dropped.
    if (event.eventComponent == this && getParentComponent() != nullptr)
        getParentComponent()->mouseWheelMove(event.getEventRelativeTo(getParentComponent()), wheel);
}

void HighlightContainer::SetEditButtonBounds(int x, int y, int w, int h)
{
    // The raw values are kept, -1 included, so that a call made before the container has a size
    // can be repeated later.
    mEditBounds = {x, y, w, h};
    if (getWidth() < 1 || getHeight() < 1)
        return;
    // Each bound falls back on its own: -1, 10, -1, -1 becomes 6, 10, 24, 34. A real coordinate of
    // -1 can't be expressed.
    x = x == -1 ? 6 : x;
    y = y == -1 ? 6 : y;
    w = w == -1 ? 24 : w;
    h = h == -1 ? 34 : h;
    mEditButton->setBounds(x, y, w, h);
    // The font follows the height, 34 giving 40.8 points, and must be set before the glyph is
    // measured below.
    mEditButton->SetFont(mEditButton->GetFont().withPointHeight(1.2f * static_cast<float>(h)));
    // The glyph's box is twice the button, centred on it, and never smaller than the glyph: a glyph wider
    // than its box is left out of the drawing altogether.
    const juce::Font font = mEditButton->GetEffectiveFont();
    const int boxW = std::max(2 * w, static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String::fromUTF8(kEditGlyph)))));
    const int boxH = std::max(2 * h, static_cast<int>(std::ceil(font.getHeight())));
    // Half of the excess goes to each side. For a button of 24 by 34 the box is 48 by 68 at -12,
    // -17; a glyph 60 wide would widen it to 60 and move it to -18.
    mEditButton->SetTextBoxPixels(0, -((boxW - w) / 2));
    mEditButton->SetTextBoxPixels(1, -((boxH - h) / 2));
    mEditButton->SetTextBoxPixels(2, boxW);
    mEditButton->SetTextBoxPixels(3, boxH);
    SetChildRelativeBounds(mEditButton, x, y, w, h);
}

} // namespace Velquin::JuceVelquinLib
