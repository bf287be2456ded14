/*
 * Runs guided tours over the GUI with two cooperating classes. The overlay dims everything but the
 * zones of the current step and lets clicks through there; the action holds the tutorials read
 * from XML and walks their steps. Starting a tutorial copies its steps and shows the overlay, then
 * GoToNextStep releases the previous step and ShowStep applies the next one's preset, parameters,
 * signals, zones and texts. A step ends through the Next button, a mouse event on a listened
 * component, a parameter change or a connected signal, often by way of a one-shot timer. Entry
 * points reached from events wrap their work in Guarded, so an exception closes the tutorial. The
 * release of a step reads that step, so it must run before the counter or the step list changes.
 */
#include "jucevelquinlib/src/actions/TutorialAction.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IUndoSystem.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ZoomableComponent.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SignalConnector;
using DeclarativeUI::SignalSlotEntry;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::XmlBuildContext;

namespace {

// The position of a word is the numeric value of its SignalType: CreateSignal casts the index to
// the enum and EmitTyped indexes with the slot's type. The order must therefore follow the enum,
// and kParts in SendSignal must keep the same order and length.
constexpr std::array<const char*, 11> kTypeWords = {"void",   "int",    "int_int",       "int_float",
                                                    "string", "string_string", "string_int", "string_int_int",
                                                    "double", "double_double", "double_int"};

// Name of the action's own slot. The constructor registers it, a step that waits for a signal
// connects to it, and DisconnectStepSignal names it again to undo that connection, so all three
// must agree.
constexpr char kGoToNext[] = "__Internal_GoToNext";
constexpr char kFirstStartPopup[] = "First Start MessagePopup";
constexpr char kWarning[] = "Launching tutorial will override your current preset. Make sure you have saved your "
                            "modifications before continuing.";
constexpr char kWelcome[] = "Thank you for installing TESSARIN-Q! Would you like to take a quick tour of some of its "
                            "features? It will not take long.\n\nYou can also find the tutorial in the main menu.";

// Yellow surrounds the ordinary zones, white the single highlighted one; Draw chooses between
// them.
const juce::Colour kGlow{static_cast<std::uint8_t>(255), 255, 0};
const juce::Colour kHighlightGlow{static_cast<std::uint8_t>(255), 255, 255};

// std::stoi's reading without the locale: blanks, a sign, digits; the rest is ignored.
int ToInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    // from_chars accepts a minus but neither leading blanks nor a plus, so both are skipped by
    // hand. " +12px" reads as 12.
    if (i < text.size() && text[i] == '+')
        ++i;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Nothing readable, as in "abc", and a number too large for an int are told apart by exception
    // type. Both derive from std::exception, so a bad number in a step's signal value ends up as a
    // logged message when the step runs under Guarded.
    if (error == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stoi argument");
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("stoi argument out of range");
    (void)end;
    return value;
}

std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    SplitString(text, names, ";", false);
    return names;
}

juce::Rectangle<int> Bounding(const std::vector<juce::Rectangle<int>>& areas)
{
    // The union of an empty rectangle with another is the other one, so starting from an empty box
    // doesn't pull the result towards the origin. Areas (10, 10, 20, 20) and (50, 10, 10, 10) give
    // (10, 10, 50, 20). Without areas the box stays empty, and AddZone then drops it.
    juce::Rectangle<int> box;
    for (const juce::Rectangle<int>& area : areas)
        box = box.getUnion(area);
    return box;
}

// The band between two outlines as quads, each filled with a gradient from the inner to the outer colour.
void PaintBand(juce::Graphics& g, const GLDraw::PointList& inner, const GLDraw::PointList& outer, juce::Colour in,
               juce::Colour out)
{
    const std::size_t n = std::min(inner.size(), outer.size());
    // Each pair of neighbouring points gives one quad, so n points give n - 1 quads. Nothing joins
    // the last point to the first: a closed ring needs outlines that end on their starting point.
    // Writing i + 1 < n rather than i < n - 1 keeps the unsigned count from wrapping when an
    // outline is empty.
    for (std::size_t i = 0; i + 1 < n; ++i)
    {
        juce::Path quad;
        quad.startNewSubPath(inner[i]);
        quad.lineTo(inner[i + 1]);
        quad.lineTo(outer[i + 1]);
        quad.lineTo(outer[i]);
        quad.closeSubPath();
        // The gradient runs between the midpoints of the inner and the outer edge, so it goes
        // across the band and not along it.
        const juce::Point<float> from = (inner[i] + inner[i + 1]) * 0.5f;
        const juce::Point<float> to = (outer[i] + outer[i + 1]) * 0.5f;
        g.setGradientFill(juce::ColourGradient(in, from, out, to, false));
        g.fillPath(quad);
    }
}

} // namespace

// ==== TutoFocusComp ====

TutoFocusComp* TutoFocusComp::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    // The unique_ptr owns the overlay until release(), so a throw on a bad viewport frees it. The
    // caller takes ownership of the returned raw pointer.
    auto overlay = std::make_unique<TutoFocusComp>(name);
    std::string viewport;
    if (node != nullptr)
    {
        const XmlAttribute* attribute = ActionXml::Find(node, "viewport");
        // The node's own "viewport" wins; its style is consulted only when the node has no such
        // attribute at all.
        if (attribute == nullptr)
            if (const XmlAttribute* style = ActionXml::Find(node, "style"))
            {
                const auto found = context.mPredefinedStyles.find(std::string(style->value(), style->value_size()));
                if (found != context.mPredefinedStyles.end() && found->second != nullptr)
                    attribute = ActionXml::Find(found->second, "viewport");
            }
        if (attribute != nullptr)
            viewport = ApplyStringAliases(std::string(attribute->value(), attribute->value_size()),
                                          context.mStringConstants);
    }
    if (!viewport.empty())
    {
        SmartComponent* found = context.FindComponent(viewport);
        if (found == nullptr)
            VTHROW(name + ": viewport comp " + viewport + " not found.");
        auto* zoomable = dynamic_cast<ZoomableComponent*>(found);
        if (zoomable == nullptr)
            VTHROW(name + ": viewport comp " + viewport + " is not a ZoomableComponent.");
        // Scrolling moves the focused components under a still overlay, so the zones must be
        // measured again each time. The slot used here is registered by the constructor, which has
        // already run.
        if (!SignalConnector(zoomable, overlay.get()).Connect("IsScrolling", "ViewportScrolled"))
            VTHROW(name + ": can't connect to signal IsScrolling of zoomable " + viewport);
        overlay->SetViewport(zoomable);
    }
    return overlay.release();
}

// An empty geometry is in place from the start, because hitTest and Draw dereference the snapshot
// without a null check and may run before the first UpdateGeometry.
TutoFocusComp::TutoFocusComp(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name), mGeometry(std::make_shared<const TutoGeometry>())
{
    RegisterSlot<void(int)>("ViewportScrolled", [this](int) { UpdateGeometry(); });
}

TutoFocusComp::~TutoFocusComp()
{
    for (Button* button : {mRestart, mNext, mClose})
        if (button != nullptr)
            button->RemoveListener(this);
}

SmartComponent* TutoFocusComp::GetChild(const std::string& name) const
{
    return const_cast<TutoFocusComp*>(this)->GetChildByName(name, true);
}

// Resolves the overlay's parts by name once its children exist. The text box, its Close and Next
// buttons and the box are required; Restart is optional, which is why later code checks it for
// null. A part of the wrong type counts as missing, since the button lookup casts to Button. The
// check comes before the listeners are added, so a failed load leaves none behind.
void TutoFocusComp::UpdateAfterChildrenLoading()
{
    mTextBox = GetChildByName("tuto_TextBox", true);
    mBox = GetChildByName("tuto_OpenGLSmartComp", true);
    const auto inBox = [this](const char* name) {
        return mTextBox != nullptr ? dynamic_cast<Button*>(mTextBox->GetChildByName(name, true)) : nullptr;
    };
    mRestart = inBox("tuto_TextBox_Restart");
    mClose = inBox("tuto_TextBox_Close");
    mNext = inBox("tuto_TextBox_Next");
    for (const auto& [part, name] : {std::pair<const void*, const char*>{mTextBox, "tuto_TextBox"},
                                     {mClose, "tuto_TextBox_Close"},
                                     {mNext, "tuto_TextBox_Next"},
                                     {mBox, "tuto_OpenGLSmartComp"}})
        if (part == nullptr)
            VTHROW(GetName() + ": missing " + name + " in the tutorial overlay");
    for (Button* button : {mRestart, mClose, mNext})
        if (button != nullptr)
            button->AddListener(this);
    // Kept because SetNextButtonIsLast replaces the label by "Close" on the last step and must be
    // able to bring the original back for the next run.
    mNextLabel = mNext->GetText();
}

// The zones and the dimmed area are stored in the overlay's own coordinates, so they're stale
// after a layout change.
void TutoFocusComp::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    UpdateGeometry();
    repaint();
}

void TutoFocusComp::SetViewport(ZoomableComponent* viewport)
{
    mViewport = viewport;
}

// A single focus takes precedence over the zone list, which is left as it is, and so are the
// margins. GoToNextStep calls ResetFocus before each step, so margins from an earlier SetZones
// don't widen this focus.
void TutoFocusComp::SetFocus(SmartComponent* component, bool clip)
{
    mFocus = component;
    mClip = clip;
    mSplit = false;
    UpdateGeometry();
}

// Clears the focus, which would otherwise hide the zone list from UpdateGeometry. The margins
// arrive in unscaled units and are truncated after scaling: 3 at a scale of 1.5 becomes 4. With
// split each component gets its own opening, otherwise one box encloses them all.
void TutoFocusComp::SetZones(const std::vector<SmartComponent*>& components, bool clip, bool split, int top,
                             int bottom, int left, int right)
{
    const float s = GetScale();
    mFocus = nullptr;
    mExtendTop = static_cast<int>(static_cast<float>(top) * s);
    mExtendBottom = static_cast<int>(static_cast<float>(bottom) * s);
    mExtendLeft = static_cast<int>(static_cast<float>(left) * s);
    mExtendRight = static_cast<int>(static_cast<float>(right) * s);
    mZones.assign(components.begin(), components.end());
    mClip = clip;
    mSplit = split;
    UpdateGeometry();
}

// Leaves the highlight alone; GoToNextStep clears that separately through SetHighlight(nullptr).
void TutoFocusComp::ResetFocus()
{
    mFocus = nullptr;
    mClip = false;
    mSplit = false;
    mExtendTop = mExtendBottom = mExtendLeft = mExtendRight = 0;
    mZones.clear();
    UpdateGeometry();
}

// Converts from the component's coordinates to the overlay's, which works wherever the component
// sits in the hierarchy, so a zone needn't be a sibling or child of the overlay.
juce::Rectangle<int> TutoFocusComp::AreaOf(juce::Component& component) const
{
    return getLocalArea(&component, component.getLocalBounds());
}

void TutoFocusComp::AddZone(TutoGeometry& geometry, juce::Rectangle<int> area, bool highlight) const
{
    // Tested before the margins are added, so that an empty area doesn't turn into an opening made
    // of margins alone.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    // An ordinary zone grows by the margins, a highlight keeps its exact area. Area (100, 50, 80,
    // 20) with 5 above, 5 below, 10 left and 0 right becomes (90, 45, 90, 30).
    const juce::Rectangle<int> zone =
        highlight ? area
                  : juce::Rectangle<int>(area.getX() - mExtendLeft, area.getY() - mExtendTop,
                                         area.getWidth() + mExtendLeft + mExtendRight,
                                         area.getHeight() + mExtendTop + mExtendBottom);
    // The three lists grow together, since Draw uses one index for all of them.
    geometry.zones.push_back(zone);
    geometry.inner.push_back(GLDraw::RoundedRectOutline(zone.toFloat(), 5.0f));
    geometry.outer.push_back(GLDraw::RoundedRectOutline(zone.expanded(5).toFloat(), 10.0f));
    // Every added zone overwrites this flag, and Draw takes the last zone for the highlight. The
    // highlight must therefore be the last one added; if its area is empty, the flag keeps the
    // value of the zones before it.
    geometry.hasHighlight = highlight;
}

// Builds a complete new geometry and swaps it in at the end, so a reader holding the previous one
// never sees it half changed. It must be called after any change to focus, zones, highlight,
// margins or the size of the overlay.
void TutoFocusComp::UpdateGeometry()
{
    auto geometry = std::make_shared<TutoGeometry>();
    geometry->width = getWidth();
    geometry->height = getHeight();
    std::vector<juce::Rectangle<int>> sources;
    // The component pointers become null when their component is destroyed. A lost focus falls
    // back to the zone list, and lost zones are simply left out.
    if (SmartComponent* focus = mFocus.getComponent())
        sources.push_back(AreaOf(*focus));
    else
        for (const SafeComponent& zone : mZones)
            if (SmartComponent* component = zone.getComponent();
                component != nullptr && !(mSplit && component == mHighlight.getComponent()))
                sources.push_back(AreaOf(*component));
    if (mSplit)
        for (const juce::Rectangle<int>& area : sources)
            AddZone(*geometry, area, false);
    else
        AddZone(*geometry, Bounding(sources), false);
    if (SmartComponent* highlight = mHighlight.getComponent())
        AddZone(*geometry, AreaOf(*highlight), true);
    // The dimmed area is the overlay minus every zone, cut into rectangles that don't overlap.
    // That matters because Draw fills them with a translucent colour, and an overlap would come
    // out darker. A 400 by 300 overlay with one 50 by 50 zone inside leaves 120000 - 2500 = 117500
    // dimmed pixels.
    if (geometry->width > 0 && geometry->height > 0)
    {
        juce::RectangleList<int> dimmed(getLocalBounds());
        for (auto zone = geometry->zones.rbegin(); zone != geometry->zones.rend() && !dimmed.isEmpty(); ++zone)
            dimmed.subtract(*zone);
        geometry->dimmed.assign(dimmed.begin(), dimmed.end());
    }
    // An empty clip means no clipping to both hitTest and Draw, so it's filled only when the step
    // asks for it and a viewport exists.
    if (ZoomableComponent* viewport = mViewport.getComponent(); viewport != nullptr && mClip)
        geometry->clip = AreaOf(*viewport);
    Publish(std::move(geometry));
    repaint();
}

// Pairs with the atomic_load in GetGeometry: a reader gets its own reference to one whole
// snapshot, which stays alive even if a new one is published meanwhile. Other accesses to
// mGeometry after construction must use the same atomic functions, and null must not be published.
void TutoFocusComp::Publish(std::shared_ptr<const TutoGeometry> geometry)
{
    std::atomic_store(&mGeometry, std::move(geometry));
}

std::shared_ptr<const TutoGeometry> TutoFocusComp::GetGeometry() const
{
    return std::atomic_load(&mGeometry);
}

// True makes the overlay take the mouse, false lets it reach the component below. The clip is
// tested first, so the part of a zone that has been scrolled out of the viewport stays blocked.
// Zones let the mouse through, and so does the viewport's vertical scroll bar while it's visible,
// which keeps the page scrollable during a step.
bool TutoFocusComp::hitTest(int x, int y)
{
    const std::shared_ptr<const TutoGeometry> geometry = GetGeometry();
    if (!geometry->clip.isEmpty() && !geometry->clip.contains(x, y))
        return true;
    for (const juce::Rectangle<int>& zone : geometry->zones)
        if (zone.contains(x, y))
            return false;
    ZoomableComponent* viewport = mViewport.getComponent();
    if (viewport == nullptr)
        return true;
    juce::ScrollBar& bar = viewport->GetViewport().getVerticalScrollBar();
    return !(bar.isVisible() && getLocalArea(&bar, bar.getLocalBounds()).contains(x, y));
}

void TutoFocusComp::TrackHover(Button* button, bool& hovered, bool counts, const juce::MouseEvent& event)
{
    if (button == nullptr)
        return;
    // Compared in screen coordinates, because the event is relative to the component that received
    // it while the button lies deeper in the text box.
    const juce::Point<int> at = event.getScreenPosition();
    const bool inside = counts && button->getScreenBounds().contains(at);
    // Only a change of state reaches the button, so moving the mouse within it causes no repaints.
    // With counts false the pointer is treated as outside, which ends a running hover.
    if (inside == hovered)
        return;
    hovered = inside;
    button->SetForcedHover(inside);
    button->repaint();
}

void TutoFocusComp::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    // The hover slots are 0 for Restart, 1 for Close and 2 for Next; ShowNextButton clears slot 2
    // by that number.
    TrackHover(mClose, mHover[1], true, event);
    TrackHover(mNext, mHover[2], mNext != nullptr && mNext->isShowing(), event);
    TrackHover(mRestart, mHover[0], true, event);
    // If something hides the focused component during a step that insists on it, the next mouse
    // move over the overlay shows it again.
    const TutorialStepInfo* step = mTutorial != nullptr ? mTutorial->GetCurrentStep() : nullptr;
    if (SmartComponent* focus = mFocus.getComponent(); step != nullptr && step->forceFocusVisible && focus != nullptr
                                                       && !focus->isVisible())
        focus->setVisible(true);
}

void TutoFocusComp::mouseDown(const juce::MouseEvent& event)
{
    // The overlay swallows clicks outside the zones; its buttons take their own.
    SmartComponent::mouseDown(event);
}

void TutoFocusComp::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

void TutoFocusComp::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The overlay lies above the page and would otherwise catch the wheel, so the event is passed
    // on in the coordinates of the viewport's attached component. Without one it goes to the
    // parent.
    if (ZoomableComponent* viewport = mViewport.getComponent())
        if (SmartComponent* attached = viewport->GetAttached(); attached != nullptr)
        {
            attached->mouseWheelMove(event.getEventRelativeTo(attached), wheel);
            return;
        }
    if (juce::Component* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}

void TutoFocusComp::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    TutorialAction* tutorial = mTutorial;
    if (tutorial == nullptr)
        return;
    // The null test on mRestart matters because that button is optional: without it a null
    // component would match a missing button. Restart begins the same tutorial again from its
    // first step. After the action's destructor has reset mTutorial, clicks end at the check
    // above.
    if (component == mRestart && mRestart != nullptr)
        tutorial->Guarded("Restart", [tutorial] { tutorial->StartTutorial(tutorial->GetCurrentTutorialIndex()); });
    else if (component == mClose)
        tutorial->Guarded("Close", [tutorial] { tutorial->CloseTutorial(); });
    else if (component == mNext)
        tutorial->Guarded("Next", [tutorial] { tutorial->OnNextPressed(); });
}

void TutoFocusComp::ShowNextButton(bool show)
{
    if (mNext == nullptr)
        return;
    // A hidden button keeps no hover.
    if (!show && mHover[2])
    {
        mHover[2] = false;
        mNext->SetForcedHover(false);
    }
    mNext->setEnabled(show);
    mNext->setVisible(show);
}

void TutoFocusComp::SetNextButtonIsLast(bool last)
{
    if (mNext == nullptr)
        return;
    mNext->SetText(last ? std::string("Close") : mNextLabel);
    mNext->repaint();
}

void TutoFocusComp::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const std::shared_ptr<const TutoGeometry> geometry = GetGeometry();
    const juce::Colour dim = juce::Colours::black.withAlpha(kDimAlpha);
    juce::Graphics::ScopedSaveState state(g);
    // Everything outside the clip is dimmed in one go, then drawing is confined to the clip, so
    // zones scrolled out of the viewport show neither opening nor glow there. The saved state
    // undoes the confinement on return.
    if (!geometry->clip.isEmpty())
    {
        juce::RectangleList<int> outside(getLocalBounds());
        outside.subtract(geometry->clip);
        g.setColour(dim);
        g.fillRectList(outside);
        g.reduceClipRegion(geometry->clip);
    }
    g.setColour(dim);
    for (const juce::Rectangle<int>& r : geometry->dimmed)
        g.fillRect(r);
    for (std::size_t i = 0; i < geometry->zones.size(); ++i)
    {
        const bool highlight = geometry->hasHighlight && i + 1 == geometry->zones.size();
        const juce::Colour colour = highlight ? kHighlightGlow : kGlow;
        // The glow fades to the same colour at zero alpha. The cast is needed because withAlpha
        // has overloads for an 8-bit and a float alpha, and a plain 0 would be ambiguous between
        // them.
        PaintBand(g, geometry->inner[i], geometry->outer[i], colour.withAlpha(kGlowAlpha),
                  colour.withAlpha(static_cast<std::uint8_t>(0)));
    }
}

// ==== TutorialAction ====

std::unique_ptr<TutorialAction> TutorialAction::Create(XmlNode* node, const std::string& name,
                                                       DeclarativeUI::UIBuilder& builder)
{
    XmlBuildContext& context = builder.GetContext();
    std::vector<std::int32_t> ids;
    // Fills ids alongside the tutorials. They go to the IViewControlled base in the constructor,
    // which ties the action to the parameters its steps name.
    std::vector<TutorialInfo> tutorials = GetTutosAndParams(ReadTutorialList(node, context), context, ids);
    IPresetManager* presets = builder.GetPresetManager();
    std::int32_t stored = 0;
    // The default is written only while no value is stored. InitAfterAllGUILoaded stores 0 once
    // the invitation has shown, and overwriting that here would bring it back at each start. Only
    // the presence of "launch-first-time" counts, not its value.
    if (presets != nullptr && !presets->GetStoredPreferenceInt(kStartPreference, stored))
        presets->SetPreferenceFloat(kStartPreference, ActionXml::Find(node, "launch-first-time") != nullptr ? 1.0f : 0.0f,
                                    false);
    return std::make_unique<TutorialAction>(name, context, presets, std::move(tutorials), ids);
}

TutorialAction::TutorialAction(const std::string& name, XmlBuildContext& context, IPresetManager* presets,
                               std::vector<TutorialInfo> tutorials, const std::vector<std::int32_t>& ids)
    : ISmartComponentListener(name), IViewControlled(context.mBuilder, ids, nullptr), mContext(context),
      mPresets(presets), mTutorials(std::move(tutorials))
{
    // Toolbars, preset button and overlay may be absent, and their uses check for null. Only the
    // message popup is mandatory, since OnLoadTuto asks for confirmation through it.
    mTopToolbar = context.FindComponent("Toolbar_BG");
    mBottomToolbar = context.FindComponent("Toolbar_bottom_BG");
    mPresetLibrary = dynamic_cast<Button*>(context.FindComponent("Toolbar_Preset_Lib"));
    mMessagePopup = dynamic_cast<MessagePopup*>(context.FindComponent("MessagePopup"));
    if (mMessagePopup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    RegisterSlot<void(int)>("LoadTuto", [this](int index) { Guarded("LoadTuto", [&] { OnLoadTuto(index); }); });
    RegisterSignal<void(const std::string&, int)>("LoadPreset", &mLoadPreset);
    RegisterSignal<void(int)>("TutoLaunched", &mTutoLaunched);
    // The slot that a step's awaited signal is connected to. It starts the timer instead of moving
    // on directly, because GoToNextStep disconnects this very connection and would do so inside
    // the sender's emission. A waiting time of 0 becomes 5 ms. A signal that arrives while the
    // current step waits for something else is ignored.
    RegisterSlot<void()>(kGoToNext, [this] {
        Guarded(kGoToNext, [this] {
            const TutorialStepInfo* step = GetCurrentStep();
            if (step != nullptr && step->condition == kTutoSignal)
                StartStepTimer(step->waitingTime == 0 ? 5 : step->waitingTime);
        });
    });
    mOverlay = dynamic_cast<TutoFocusComp*>(context.FindComponent("tuto"));
}

TutorialAction::~TutorialAction()
{
    // Nothing may call back into the action from here on: the timer stops, the undo system gets
    // its transactions back, and the overlay, which can outlive this object, drops its raw
    // pointer.
    stopTimer();
    *mAlive = false;
    SetUndoTransactions(true);
    if (TutoFocusComp* overlay = mOverlay.getComponent())
    {
        overlay->SetTutorial(nullptr);
        overlay->setVisible(false);
    }
}

// Null before the first step, after closing and once the counter has passed the end. The pointer
// refers into mSteps, so it's invalid as soon as a tutorial is started or closed; callers read
// what they need, such as the waiting time, before they move on.
const TutorialStepInfo* TutorialAction::GetCurrentStep() const
{
    return mHasStep && mCounter < mSteps.size() ? &mSteps[mCounter] : nullptr;
}

std::vector<std::string> TutorialAction::GetTutorialNames() const
{
    std::vector<std::string> names;
    for (const TutorialInfo& tutorial : mTutorials)
        names.push_back(tutorial.name);
    return names;
}

// Plays a whole tutorial without waiting, so that a wrong component, parameter, signal or slot
// name throws. Starting shows the first step and the loop the others: for 4 steps it runs 3 times.
// It doesn't use Guarded, because the exception is meant to reach the caller, after the tutorial
// has been closed. The presets, parameters and signals of the steps are really applied on the way.
void TutorialAction::CheckTutorial(std::size_t index)
{
    try
    {
        StartTutorial(static_cast<std::int32_t>(index));
        for (std::size_t i = 1; i < mSteps.size() && mHasStep; ++i)
            GoToNextStep();
    }
    catch (...)
    {
        CloseTutorial();
        throw;
    }
    CloseTutorial();
}

// Callbacks from the timer, the mouse, signals and popups have no caller that could handle a
// failed step, so the exception stops here. Closing the tutorial releases the undo system and
// hides the overlay, which would otherwise keep blocking the GUI.
void TutorialAction::Guarded(const char* where, const std::function<void()>& step)
{
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[Tutorials] ", where, " failed, the tutorial closes: ", e.what());
        CloseTutorial();
    }
    catch (...)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[Tutorials] ", where, " failed, the tutorial closes");
        CloseTutorial();
    }
}

// Used as a one-shot, since timerCallback stops it. Starting it again before it fires restarts the
// wait. A negative waiting time, possible on the signal path, becomes 1 ms.
void TutorialAction::StartStepTimer(int ms)
{
    startTimer(std::max(1, ms));
}

// mUndoHeld remembers which undo system this action has blocked. The release goes to that same
// one, and a second release, or one without a block, does nothing. Blocking also clears the undo
// history.
void TutorialAction::SetUndoTransactions(bool allowed)
{
    if (allowed)
    {
        if (mUndoHeld != nullptr)
            mUndoHeld->SetNewTransactionsAllowed(true);
        mUndoHeld = nullptr;
        return;
    }
    IUndoSystem* undo = mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
    if (undo == nullptr)
        return;
    undo->SetNewTransactionsAllowed(false);
    undo->Clear();
    mUndoHeld = undo;
}

void TutorialAction::StartTutorial(std::int32_t index)
{
    // Checked before anything is touched, so a bad index leaves a running tutorial as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= mTutorials.size())
    {
        VLOG(LogChannel::kGui, CLog::kError, "[Tutorials] no tutorial of index ", index);
        return;
    }
    // A running tutorial lets go of its step before its steps are replaced.
    stopTimer();
    // Must precede the reset of mHasStep and the new step list, because it finds the signal to
    // disconnect through the current step.
    DisconnectStepSignal();
    LeaveListened();
    mHasStep = false;
    mCounter = 0;
    // Sent on a restart as well, without a 0 in between, so receivers may see 1 several times
    // before the 0 that CloseTutorial sends.
    mTutoLaunched(1);
    const TutorialInfo& tutorial = mTutorials[static_cast<std::size_t>(index)];
    mCurrentIndex = index;
    mSteps = tutorial.steps;
    if (!tutorial.presetPath.empty())
        mLoadPreset(tutorial.presetPath, 0);
    if (TutoFocusComp* overlay = mOverlay.getComponent())
    {
        SmartComponent* box = overlay->GetBox();
        if (SmartComponent* root = mContext.mRootComponent; root != nullptr && box != nullptr)
        {
            // Centres the box on the root component: with the root at 0, 1000 wide, and a box of
            // 300, x is 500 - 150 = 350. A step with its own x or y moves it afterwards.
            const int x = root->getX() + root->getWidth() / 2 - box->getWidth() / 2;
            const int y = root->getY() + root->getHeight() / 2 - box->getHeight() / 2;
            box->setTopLeftPosition(x, y);
            box->UpdateRelativeBoundsInParent();
        }
        overlay->setVisible(true);
        overlay->toFront(false);
        overlay->setWantsKeyboardFocus(true);
        overlay->SetTutorial(this);
    }
    // On a restart the undo system is still held from the first start, so it's neither blocked nor
    // cleared a second time.
    if (mUndoHeld == nullptr)
        SetUndoTransactions(false);
    GoToNextStep();
}

// The drag state goes with the listeners, so a drag begun in one step can't complete the next one.
void TutorialAction::LeaveListened()
{
    mListening.LeaveAll();
    mDragged = false;
    mLastDragParam = -1;
}

// Releases the old step, then shows the following one or closes. Disconnecting comes first because
// it still needs the old counter. For 3 steps, successive calls show counters 0, 1 and 2, with the
// button reading "Close" at 2; the fourth call reaches 3 and closes the tutorial.
void TutorialAction::GoToNextStep()
{
    TutoFocusComp* overlay = mOverlay.getComponent();
    if (overlay == nullptr)
        return;
    DisconnectStepSignal();
    overlay->SetHighlight(nullptr);
    LeaveListened();
    if (mSteps.empty())
    {
        CloseTutorial();
        return;
    }
    overlay->ResetFocus();
    const std::size_t count = mSteps.size();
    if (mHasStep)
    {
        ++mCounter;
        if (mCounter + 1 == count)
            overlay->SetNextButtonIsLast(true);
    }
    else
    {
        mHasStep = true;
        mCounter = 0;
        // Passing false is as important as true here, as it restores the label that an earlier run
        // left at "Close".
        overlay->SetNextButtonIsLast(count == 1);
    }
    if (mCounter >= count)
    {
        CloseTutorial();
        return;
    }
    ShowStep(mSteps[mCounter]);
}

// ShowStep doesn't clip to the viewport for such components: a toolbar outside the viewport would
// be dimmed and blocked along with everything else beyond the clip.
bool TutorialAction::IsToolbarOrInside(SmartComponent* component) const
{
    for (const auto& toolbar : {mTopToolbar, mBottomToolbar})
        if (SmartComponent* bar = toolbar.getComponent();
            bar != nullptr && (bar == component || bar->isParentOf(component)))
            return true;
    return false;
}

void TutorialAction::ShowStep(const TutorialStepInfo& step)
{
    TutoFocusComp& overlay = *mOverlay.getComponent();
    // Runs before any component is measured, so a page switched by the step's parameters or
    // signals is already in place when the zones are computed.
    ApplyStepSettings(step);
    if (!step.highlightName.empty())
    {
        SmartComponent* highlight = mContext.FindComponent(step.highlightName);
        if (highlight == nullptr)
            VTHROW("Tutorials : Highlight comp  " + step.highlightName + " does not exists.");
        overlay.SetHighlight(highlight);
    }
    // A focus takes priority over the zone names, which are then ignored. It's also listened to
    // itself, unless the step names its own listeners. An unknown focus or highlight throws.
    if (!step.focusName.empty())
    {
        SmartComponent* focus = mContext.FindComponent(step.focusName);
        if (focus == nullptr)
            VTHROW("Tutorials : Focused component " + step.focusName + " does not exists.");
        overlay.SetFocus(focus, !IsToolbarOrInside(focus));
        if (step.listenerNames.empty())
            mListening.Listen(focus);
        if (step.forceFocusVisible)
            focus->setVisible(true);
    }
    else if (!step.listenerNames.empty() || !step.zoneNames.empty())
    {
        std::vector<SmartComponent*> zones;
        bool clip = true;
        // Listened components become zones too, as the user could not reach them through the
        // overlay otherwise. Names that aren't found are skipped here, and a single toolbar
        // component among them turns clipping off for all.
        for (const std::string& name : SplitNames(step.listenerNames + ";" + step.zoneNames))
            if (SmartComponent* component = mContext.FindComponent(name))
            {
                zones.push_back(component);
                clip = clip && !IsToolbarOrInside(component);
            }
        overlay.SetZones(zones, clip, step.splitZones, step.extendTop, step.extendBottom, step.extendLeft,
                         step.extendRight);
    }
    // Next is offered at once only when pressing it is what the step waits for. For other
    // conditions OnTutorialEvent may reveal it later.
    overlay.ShowNextButton(step.condition == kTutoNext);
    if (SmartComponent* box = overlay.GetBox(); box != nullptr && (step.x != -1 || step.y != -1))
    {
        const float s = box->GetScale();
        // -1 keeps the current coordinate; other values are scaled and held at 0 or above. The
        // minimum below then keeps the box within the right and bottom edges: x = 400 at scale 1.5
        // is 600, but an 800 wide overlay and a 300 wide box limit it to 500.
        const auto place = [s](std::int32_t value, int current) {
            return value == -1 ? current : std::max(0, static_cast<int>(static_cast<float>(value) * s));
        };
        const int x = std::min(place(step.x, box->getX()), overlay.getWidth() - box->getWidth());
        const int y = std::min(place(step.y, box->getY()), overlay.getHeight() - box->getHeight());
        box->setTopLeftPosition(x, y);
        box->UpdateRelativeBoundsInParent();
    }
    for (const std::string& name : SplitNames(step.listenerNames))
        mListening.Listen(mContext.FindComponent(name));
    if (SmartComponent* textBox = overlay.GetTextBox())
    {
        textBox->Hide(std::string());
        if (SmartComponent* title = overlay.GetChild("tuto_TextBox_Title"))
            title->SetText(step.title);
        if (SmartComponent* text = overlay.GetChild("tuto_TextBox_Text"))
        {
            // An appended text continues what the previous step left in the box, on a new line.
            text->SetText(step.appendText ? text->GetText() + "\n" + step.text : step.text);
            text->SetAttribute("text-justify", DeclarativeUI::AttributeValue(static_cast<std::int32_t>(
                                                   step.alignTextToTop ? juce::Justification::topLeft
                                                                       : juce::Justification::centredLeft)));
            text->repaint();
        }
        textBox->Show(std::string());
    }
    if (SmartComponent* steps = overlay.GetChild("tuto_TextBox_Steps"))
        steps->SetText(ActionXml::IntText(static_cast<std::int64_t>(mCounter + 1)) + "/"
                       + ActionXml::IntText(static_cast<std::int64_t>(mSteps.size())));
}

// Serves both the steps and a tutorial's closing settings. The preset is loaded first, so that the
// parameters below are set on top of it. The awaited signal is connected before the parameters and
// sends, so an emission they cause already counts.
void TutorialAction::ApplyStepSettings(const TutorialStepInfo& step)
{
    if (!step.presetPath.empty())
        mLoadPreset(step.presetPath, 0);
    if (step.condition == kTutoSignal)
    {
        DeclarativeUI::Signals& source = mContext.GetSignalSource(step.source);
        if (!SignalConnector(&source, this).Connect(step.signal, kGoToNext))
            VTHROW("Tutorial signal " + step.signal + " does not exist for the source " + step.source);
        // Set only after a successful connection; DisconnectStepSignal relies on it to leave alone
        // what was never connected.
        mStepSignalConnected = true;
    }
    for (const TutorialParamSetting& setting : step.params)
    {
        const auto id = static_cast<std::int32_t>(setting.paramId);
        float value = setting.value;
        // A mapped value is in the parameter's own units and is normalised here, an unmapped one
        // is written as it stands. For a discrete parameter it's an item index: index 3 of 5 items
        // gives 3 / 4 = 0.75, and 2.7 counts as 2. A single item gives 0, which avoids dividing by
        // zero.
        if (setting.mapped)
        {
            DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, id);
            if (controller == nullptr)
                VTHROW("Tutorials : parameter " + ActionXml::IntText(id) + " has no controller");
            const std::int32_t items = controller->GetNbDiscreteValues();
            if (controller->IsDiscrete() != 0 && items > 0)
                value = items - 1 == 0 ? 0.0f : std::trunc(value) / static_cast<float>(items - 1);
            else
                value = controller->GetMapping().ValueToNormalized(value);
        }
        ParamWrites::WriteValue(*this, id, value, false);
    }
    for (const TutorialSignalSend& send : step.signals)
        SendSignal(send);
}

void TutorialAction::DisconnectStepSignal()
{
    const TutorialStepInfo* step = GetCurrentStep();
    if (step == nullptr || step->condition != kTutoSignal || !mStepSignalConnected)
        return;
    // Cleared before the attempt, so a failed disconnect isn't tried again.
    mStepSignalConnected = false;
    // The connection also ends with this action; a source gone meanwhile is only logged.
    try
    {
        DeclarativeUI::Signals& source = mContext.GetSignalSource(step->source);
        if (!SignalConnector(&source, this).Disconnect(step->signal, kGoToNext))
            VLOG(LogChannel::kGui, CLog::kError, "Tutorial : error when disconnecting signal  ", step->signal,
                 " for source ", step->source);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[Tutorials] ", e.what());
    }
}

void TutorialAction::CloseTutorial()
{
    stopTimer();
    if (mCurrentIndex >= 0)
    {
        // A failure in the closing settings is only logged, so that the cleanup below still runs.
        // They're applied while undo transactions are still held back.
        try
        {
            ApplyStepSettings(mTutorials[static_cast<std::size_t>(mCurrentIndex)].onClose);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, "[Tutorials] closing settings failed: ", e.what());
        }
    }
    SetUndoTransactions(true);
    // Has to come before the step list is cleared, since the signal and its source are read from
    // the current step.
    DisconnectStepSignal();
    mTutoLaunched(0);
    mHasStep = false;
    mSteps.clear();
    if (TutoFocusComp* overlay = mOverlay.getComponent())
    {
        overlay->setVisible(false);
        overlay->setWantsKeyboardFocus(false);
    }
    LeaveListened();
}

// A positive waiting time delays the change by that many milliseconds. With 0 and forceToNext it
// goes through a 1 ms timer; in the remaining cases, 0 without forceToNext or a negative time, the
// next step shows at once.
void TutorialAction::OnNextPressed()
{
    const TutorialStepInfo* step = GetCurrentStep();
    if (step == nullptr)
        return;
    const std::int32_t wait = step->waitingTime;
    if (step->forceToNext && wait == 0)
        StartStepTimer(1);
    else if (wait > 0)
        StartStepTimer(wait);
    else
        GoToNextStep();
}

void TutorialAction::timerCallback()
{
    // JUCE timers repeat, so this one is stopped to fire once. Doing it before the step also
    // spares a timer that the new step itself starts, for instance when its settings set off the
    // signal it waits for.
    stopTimer();
    Guarded("step timer", [this] { GoToNextStep(); });
}

// Both the event code and the parameter must match the step. Plain mouse events pass -1, so they
// match only steps that name no parameter.
void TutorialAction::OnTutorialEvent(std::int32_t code, std::int32_t paramId)
{
    const TutorialStepInfo* step = GetCurrentStep();
    if (step == nullptr || step->condition != code || step->paramId != paramId)
        return;
    // Without forceToNext the fulfilled condition only reveals the Next button, and the user
    // decides when to go on.
    if (!step->forceToNext)
    {
        if (TutoFocusComp* overlay = mOverlay.getComponent())
            overlay->ShowNextButton(true);
        return;
    }
    const std::int32_t wait = step->waitingTime;
    // 0 leaves the current callback through a 1 ms timer, a negative time changes the step within
    // it. With a positive time each further matching event restarts the wait: at 500, a parameter
    // that keeps moving advances the tutorial 500 ms after its last change.
    if (wait == 0)
        StartStepTimer(1);
    else if (wait < 0)
        GoToNextStep();
    else
        StartStepTimer(wait);
}

void TutorialAction::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component != nullptr && component->isShowing())
        Guarded("mouseClick", [this] { OnTutorialEvent(kTutoMouseClick, -1); });
}

void TutorialAction::onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&)
{
    Guarded("mouseDown", [this] { OnTutorialEvent(kTutoMouseDown, -1); });
}

void TutorialAction::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    // One release can mean two things: a plain mouse-up, then the end of a drag, reported with the
    // parameter that changed last during it. The step is fetched again because the first event may
    // have moved on; in that case LeaveListened has cleared mDragged, and the same release doesn't
    // count for the new step.
    Guarded("mouseUp", [this] {
        OnTutorialEvent(kTutoMouseUp, -1);
        const TutorialStepInfo* step = GetCurrentStep();
        if (mDragged && step != nullptr && (step->paramId == -1 || step->paramId == mLastDragParam))
            OnTutorialEvent(kTutoMouseDragged, mLastDragParam);
    });
    // Outside the guarded part, so the drag state is reset even when the step failed.
    mDragged = false;
    mLastDragParam = -1;
}

void TutorialAction::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&)
{
    Guarded("mouseDrag", [this] { OnTutorialEvent(kTutoMouseDrag, -1); });
    // From now until the release, UpdateViewFromModel notes which parameter changes, and the
    // release passes it on.
    mDragged = true;
}

void TutorialAction::onSmartComponentDestroyed(SmartComponent* component)
{
    mListening.Forget(component);
}

void TutorialAction::UpdateViewFromModel(std::int32_t paramId)
{
    if (mDragged)
        mLastDragParam = paramId;
    Guarded("paramChangedOnly", [this, paramId] { OnTutorialEvent(kTutoParamChangedOnly, paramId); });
}

// ---- Invitation and confirmation ----

void TutorialAction::SwitchOffPresetLibrary()
{
    if (auto* button = dynamic_cast<Button*>(mPresetLibrary.getComponent()))
        button->SetToggleState(false);
}

void TutorialAction::OnLoadTuto(std::int32_t index)
{
    auto* popup = dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
    // Confirmation is asked only when there are changes to lose and a popup to ask with. Otherwise
    // the tutorial starts straight away.
    if (mPresets == nullptr || !mPresets->IsModified() || popup == nullptr)
    {
        SwitchOffPresetLibrary();
        StartTutorial(index);
        return;
    }
    // The popup keeps its button callbacks and may outlive this action. The weak pointer expires
    // with mAlive, so the callback checks it before it touches any member.
    std::weak_ptr<bool> alive = mAlive;
    popup->Reset();
    popup->SetTitle("Warning");
    popup->SetMessage(kWarning);
    popup->SetButton(
        0, "Ok",
        [this, alive, index] {
            if (alive.expired())
                return true;
            SwitchOffPresetLibrary();
            // Needs its own guard: by the time the button is pressed, the one around the LoadTuto
            // slot has long returned.
            Guarded("LoadTuto", [this, index] { StartTutorial(index); });
            return true;
        },
        true);
    popup->SetButton(1, "Cancel", [] { return true; }, true);
    popup->Show(std::string());
}

void TutorialAction::InitAfterAllGUILoaded()
{
    std::int32_t due = 0;
    // Another instance may have shown it since this one read its preferences.
    if (mPresets == nullptr || mPresets->IsTutorialStartVetoed()
        || !mPresets->GetStoredPreferenceInt(kStartPreference, due) || due <= 0)
        return;
    auto* popup = dynamic_cast<MessagePopup*>(mContext.FindComponent(kFirstStartPopup));
    if (popup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kFirstStartPopup + " not found");
    std::weak_ptr<bool> alive = mAlive;
    popup->Reset();
    popup->SetTitle("Welcome");
    popup->SetMessage(kWelcome);
    popup->SetButton(
        0, "Yes",
        [this, alive] {
            if (alive.expired())
                return true;
            // Looked up anew, now that the whole GUI is loaded, as the constructor's search may
            // have come too early to find it.
            mPresetLibrary = dynamic_cast<Button*>(mContext.FindComponent("Toolbar_Preset_Lib"));
            SwitchOffPresetLibrary();
            Guarded("Yes", [this] { StartTutorial(0); });
            return true;
        },
        true);
    popup->SetButton(1, "No", [] { return true; }, true);
    // The nearest SmartComponent above the popup provides the size for centring and keeps the
    // relative bounds. If there is none, the method returns before the preference is cleared, so
    // the invitation remains due.
    SmartComponent* ancestor = nullptr;
    for (juce::Component* parent = popup->getParentComponent(); parent != nullptr && ancestor == nullptr;
         parent = parent->getParentComponent())
        ancestor = dynamic_cast<SmartComponent*>(parent);
    if (ancestor == nullptr)
        return;
    // Cleared as the popup shows and not when it's answered, so "No" or leaving it open also
    // counts as shown.
    mPresets->SetPreferenceFloat(kStartPreference, 0.0f, true);
    VLOG(LogChannel::kGui, CLog::kNotice, "The first-start invitation shows");
    const int x = (ancestor->getWidth() - popup->getWidth()) / 2;
    const int y = (ancestor->getHeight() - popup->getHeight()) / 2;
    popup->setTopLeftPosition(x, y);
    ancestor->SetChildRelativeBounds(popup, x, y, popup->getWidth(), popup->getHeight());
    popup->Show(std::string());
}

// ---- Typed one-shot sends ----

template <typename Sig>
static void MakeTypedSignal(std::shared_ptr<void>& holder, DeclarativeUI::Signals& owner, const std::string& name)
{
    // The owner registers only the raw pointer, so the holder has to keep the signal alive. A
    // shared_ptr<void> made from a typed one still destroys the object with its real type, which
    // lets one array hold signals of all signatures.
    auto signal = std::make_shared<boost::signals2::signal<Sig>>();
    owner.RegisterSignal<Sig>(name, signal.get());
    holder = signal;
}

// Makes the action's outgoing signals on first request. The name is the prefix followed by a type
// word, and the word's index selects the signature; any other name gives false.
bool TutorialAction::CreateSignal(const std::string& name)
{
    for (std::size_t i = 0; i < kTypeWords.size(); ++i)
    {
        if (name != std::string(kSignalPrefix) + kTypeWords[i])
            continue;
        std::shared_ptr<void>& holder = mTypedSignals[i];
        // A name is registered once, so its signal is made once.
        if (holder != nullptr)
            return true;
        switch (static_cast<DeclarativeUI::SignalType>(i))
        {
        case DeclarativeUI::e_void_void: MakeTypedSignal<void()>(holder, *this, name); break;
        case DeclarativeUI::e_void_int: MakeTypedSignal<void(int)>(holder, *this, name); break;
        case DeclarativeUI::e_void_int_int: MakeTypedSignal<void(int, int)>(holder, *this, name); break;
        case DeclarativeUI::e_void_int_float: MakeTypedSignal<void(int, float)>(holder, *this, name); break;
        case DeclarativeUI::e_void_string: MakeTypedSignal<void(const std::string&)>(holder, *this, name); break;
        case DeclarativeUI::e_void_string_string:
            MakeTypedSignal<void(const std::string&, const std::string&)>(holder, *this, name);
            break;
        case DeclarativeUI::e_void_string_int: MakeTypedSignal<void(const std::string&, int)>(holder, *this, name); break;
        case DeclarativeUI::e_void_string_int_int:
            MakeTypedSignal<void(const std::string&, int, int)>(holder, *this, name);
            break;
        case DeclarativeUI::e_void_double: MakeTypedSignal<void(double)>(holder, *this, name); break;
        case DeclarativeUI::e_void_double_double: MakeTypedSignal<void(double, double)>(holder, *this, name); break;
        case DeclarativeUI::e_void_double_int: MakeTypedSignal<void(double, int)>(holder, *this, name); break;
        }
        return true;
    }
    return false;
}

template <typename Sig, typename... Args>
void TutorialAction::EmitTyped(DeclarativeUI::Slots& destination, const std::string& slot, std::int32_t type,
                               Args... args)
{
    // There is one signal per signature, shared by all sends of that type. A connection left over
    // would deliver the next send to the earlier destination as well, so it lasts for a single
    // emission.
    const std::string name = std::string(kSignalPrefix) + kTypeWords[static_cast<std::size_t>(type)];
    SignalConnector connector(this, &destination);
    if (!connector.Connect(name, slot))
        VTHROW("Tutorials : can't connect to slot " + slot);
    // Disconnects in its destructor, so also when a slot throws. It refers to the connector and
    // the name above and must be declared after them, to be destroyed before them.
    struct Disconnect
    {
        SignalConnector& connector;
        const std::string& name;
        const std::string& slot;
        ~Disconnect() { connector.Disconnect(name, slot); }
    } disconnect{connector, name, slot};
    SignalSlotEntry entry;
    // The cast must name exactly the registered signal type; Sig therefore has to fit the type
    // word, which the switch in SendSignal ensures.
    if (GetSignal(name, entry))
        (*boost::any_cast<boost::signals2::signal<Sig>*>(entry.value))(args...);
}

// Delivers a text value to a slot of a component or, if no component has that name, of an action.
// The slot's registered type decides how the value is read: for a string and an int, "Name|3" is
// sent as "Name" and 3.
void TutorialAction::SendSignal(const TutorialSignalSend& send)
{
    DeclarativeUI::Slots* destination = mContext.FindComponent(send.dest);
    if (destination == nullptr)
    {
        DeclarativeUI::ISmartComponentListener* action = mContext.FindAction(send.dest);
        if (action == nullptr)
            VTHROW("'" + send.dest + "' not found in components and actions.");
        destination = dynamic_cast<DeclarativeUI::Slots*>(action);
        if (destination == nullptr)
            VTHROW("Action '" + send.dest + "' can't receive signals.");
    }
    std::vector<std::string> parts;
    SplitString(send.value, parts, "|", false);
    SignalSlotEntry slot;
    if (!destination->GetSlot(send.slot, slot))
        VTHROW("this slot is not registered: " + send.slot);
    // Smallest number of parts per SignalType, in the order of kTypeWords. The single string needs
    // 0, because it receives the whole value unsplit, separators included. Surplus parts are
    // ignored.
    static constexpr std::array<std::size_t, 11> kParts = {0, 1, 2, 2, 0, 2, 2, 3, 1, 2, 2};
    if (parts.size() < kParts[static_cast<std::size_t>(slot.type)])
        VTHROW("Tutorials : the value '" + send.value + "' has too few parts for the slot " + send.slot);
    const auto f = [&](std::size_t i) { return ParseNumber<float>(parts[i]); };
    const auto d = [&](std::size_t i) { return ParseNumber<double>(parts[i]); };
    const auto n = [&](std::size_t i) { return ToInt(parts[i]); };
    using S = const std::string&;
    DeclarativeUI::Slots& to = *destination;
    switch (slot.type)
    {
    case DeclarativeUI::e_void_void: EmitTyped<void()>(to, send.slot, slot.type); break;
    case DeclarativeUI::e_void_int: EmitTyped<void(int)>(to, send.slot, slot.type, n(0)); break;
    case DeclarativeUI::e_void_int_int: EmitTyped<void(int, int)>(to, send.slot, slot.type, n(0), n(1)); break;
    case DeclarativeUI::e_void_int_float:
    {
        // Read into a local first because C++ leaves the order of evaluating call arguments open.
        // With two bad parts, the error reported is then that of the first. The other cases with a
        // local do the same.
        const int a = n(0);
        EmitTyped<void(int, float)>(to, send.slot, slot.type, a, f(1));
        break;
    }
    case DeclarativeUI::e_void_string: EmitTyped<void(S)>(to, send.slot, slot.type, send.value); break;
    case DeclarativeUI::e_void_string_string:
        EmitTyped<void(S, S)>(to, send.slot, slot.type, parts[0], parts[1]);
        break;
    case DeclarativeUI::e_void_string_int: EmitTyped<void(S, int)>(to, send.slot, slot.type, parts[0], n(1)); break;
    case DeclarativeUI::e_void_string_int_int:
    {
        const int b = n(1);
        EmitTyped<void(S, int, int)>(to, send.slot, slot.type, parts[0], b, n(2));
        break;
    }
    case DeclarativeUI::e_void_double: EmitTyped<void(double)>(to, send.slot, slot.type, d(0)); break;
    case DeclarativeUI::e_void_double_double:
    {
        const double a = d(0);
        EmitTyped<void(double, double)>(to, send.slot, slot.type, a, d(1));
        break;
    }
    case DeclarativeUI::e_void_double_int:
    {
        const double a = d(0);
        EmitTyped<void(double, int)>(to, send.slot, slot.type, a, n(1));
        break;
    }
    }
}

} // namespace Velquin::JuceVelquinLib
