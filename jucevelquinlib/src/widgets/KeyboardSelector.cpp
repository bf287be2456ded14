// Key geometry: white keys share the width evenly and touch; a black key is centred on the boundary of its
// two white keys, shifted as on a real keyboard (C# and F# to the left, D# and A# to the right). The note
// under the mouse reads x only: a black key wins over the white key below it.
#include "jucevelquinlib/src/widgets/KeyboardSelector.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/IKeyboard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Built on the first call and kept, so the returned reference stays valid. The constructor appends
// these names to the parameter list it hands to its base class.
const std::vector<std::string>& RoleNames()
{
    static const std::vector<std::string> names = {"FirstNote", "LastNote", "RootNote", "NotePressed"};
    return names;
}

bool IsWhite(std::int32_t note)
{
    return !IKeyboard::IsBlackNote(note);
}

// Where a black key's centre sits from the boundary of its two white keys, in white key widths.
float BlackKeyShift(std::int32_t note)
{
    // Shifts are fractions of a white key's width. With white keys 20 px wide, F# (6) sits 2 px
    // left of its boundary and A# (10) 2 px right; G# (8), the middle one of its group of three,
    // falls to the default and stays centred.
    switch (note % 12)
    {
    case 1: return -0.05f;
    case 3: return 0.05f;
    case 6: return -0.1f;
    case 10: return 0.1f;
    default: return 0.0f;
    }
}

juce::Colour RequiredColour(const char* name, XmlNode* node, const XmlNode* style, const XmlBuildContext& context,
                            const std::string& component)
{
    const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        VTHROW(component + ": Attribute (" + name + ") required not defined");
    return AColour::GetColourFromAttribute(attribute, context);
}

juce::Colour OptionalColour(const char* name, XmlNode* node, const XmlNode* style, const XmlBuildContext& context,
                            juce::Colour fallback)
{
    const XmlAttribute* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    return attribute != nullptr ? AColour::GetColourFromAttribute(attribute, context) : fallback;
}

// Shrinks the clip of g and leaves it shrunk: what is drawn later cannot touch the area. The
// effect lasts until the caller's saved graphics state is restored.
void Exclude(juce::Graphics& g, const juce::RectangleList<int>& area)
{
    for (const juce::Rectangle<int>& r : area)
        g.excludeClipRegion(r);
}

} // namespace

// ---- Creation ----

KeyboardSelectorAttributes KeyboardSelector::GetKeyboardSelectorAttributes(XmlNode* node, const std::string& name,
                                                                           XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    KeyboardSelectorAttributes a;
    a.mNbKeys = UIBuilderUtils::GetRequiredUInt8Attribute("nb-keys", node, style, context, name, 128);
    a.mFirstKey = UIBuilderUtils::GetOptionalUInt8Attribute("first-key", node, style, 0, context, 127);
    // ComputeKeyRects places a black key on the right edge of the white key before it, so the
    // range has to start on a white key; ending on one keeps the last black key from hanging over
    // the right border.
    if (!IsWhite(a.mFirstKey))
        VTHROW(name + ": first key must be white");
    const std::int32_t last = a.mFirstKey + a.mNbKeys - 1;
    // last is -1 when the count and the first key are both 0; testing that first keeps a negative
    // note away from IsWhite.
    if (last < 0 || !IsWhite(last))
        VTHROW(name + ": last key must be white");
    // Notes index the key tables, so the range must end by 127. 61 keys from 72 end on 132, a C:
    // that passes the white key test above and is refused here.
    if (a.mFirstKey + a.mNbKeys > 128)
        VTHROW(name + ": keys must be in [0,127]");
    a.mBlackInset = UIBuilderUtils::GetOptionalIntAttribute("black-h-reduc", node, style, 1, context, 255);
    a.mWhiteInactive = RequiredColour("white-inactive", node, style, context, name);
    a.mWhiteActive = RequiredColour("white-active", node, style, context, name);
    a.mBlackInactive = RequiredColour("black-inactive", node, style, context, name);
    a.mBlackActive = RequiredColour("black-active", node, style, context, name);
    // A colour of 0 stands for "no border of its own": DrawWhiteKeysAndFrame then gives the C keys
    // the same divider as the other white keys.
    a.mCBorder = OptionalColour("c-border-color", node, style, context, juce::Colour(0u));
    // The pressed colours default to a mix of the two plain ones, so those four have to be read
    // before this point. A pressed key in the zone is 70% of the way from inactive to active, one
    // outside it 30%, which keeps the two apart while both are held.
    a.mWhitePressedActive = OptionalColour("white-pressed-active", node, style, context,
                                           a.mWhiteInactive.interpolatedWith(a.mWhiteActive, 0.7f));
    a.mWhitePressedInactive = OptionalColour("white-pressed-inactive", node, style, context,
                                             a.mWhiteInactive.interpolatedWith(a.mWhiteActive, 0.3f));
    a.mBlackPressedActive = OptionalColour("black-pressed-active", node, style, context,
                                           a.mBlackInactive.interpolatedWith(a.mBlackActive, 0.7f));
    a.mBlackPressedInactive = OptionalColour("black-pressed-inactive", node, style, context,
                                             a.mBlackInactive.interpolatedWith(a.mBlackActive, 0.3f));
    // The defaults are swapped on purpose of contrast: the marker part over an inactive key takes
    // the active white, the part over an active key the inactive white. With the same colour as
    // its key the marker would vanish.
    a.mRootInactive = OptionalColour("root-inactive", node, style, context, a.mWhiteActive);
    a.mRootActive = OptionalColour("root-active", node, style, context, a.mWhiteInactive);
    a.mBlackHeight = UIBuilderUtils::GetOptionalFloatAttribute("black-height", node, style, 0.5f, context, 1.0f);
    a.mBlackWidth = UIBuilderUtils::GetOptionalFloatAttribute("black-width", node, style, 0.7f, context, 1.0f);
    a.mFillBlackNotes = UIBuilderUtils::GetBoolAttributeWithMax("fill-black-notes", node, style, true, context);
    a.mBlackActiveContour = UIBuilderUtils::GetBoolAttributeWithMax("black-active-contour", node, style, true, context);
    a.mRealKeyboard = UIBuilderUtils::GetBoolAttributeWithMax("is-real-kbd", node, style, false, context);
    // The default is the value of "is-real-kbd", so that attribute must be read first.
    a.mHideWhenAllAvailable = UIBuilderUtils::GetBoolAttributeWithMax("dontDisplayIfAllRangeAvailable", node, style,
                                                                      a.mRealKeyboard, context);
    a.mMouseInteraction = UIBuilderUtils::GetBoolAttributeWithMax("selector-mouse-interaction", node, style, true,
                                                                  context);
    return a;
}

// The unique_ptr frees the selector if the check below throws; once released, the caller owns it.
KeyboardSelector* KeyboardSelector::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    ParametersAttributes parameters(node, name, context);
    const KeyboardSelectorAttributes attributes = GetKeyboardSelectorAttributes(node, name, context);
    auto selector =
        std::make_unique<KeyboardSelector>(name, context.mBuilder, ParamListSpec(std::move(parameters)), attributes);
    // The two ends of the zone are bound together or not at all. The comparison of the two tests
    // is true just when one of them is missing.
    if ((selector->RoleId(kFirstNote) == -1) != (selector->RoleId(kLastNote) == -1))
        VTHROW(name + ": KeyboardSelector require both FirstNote and LastNote parameters, or none of them.");
    return selector.release();
}

KeyboardSelector::KeyboardSelector(const std::string& name, IParameterControllerGenerator* generator,
                                   ParamListSpec&& spec, const KeyboardSelectorAttributes& attributes)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, ParamListSpec::CopyAppendingNames(spec, RoleNames())),
      mAttributes(attributes), mGestures(*this, *this), mUndoStep(generator)
{
    // ComputeKeyRects and the drawing divide the width by this count. It is taken once here, so a
    // change of the first key or the key count would have to recompute it.
    mWhiteKeyCount = CountWhiteKeys(mAttributes.mFirstKey, mAttributes.mNbKeys);
    RegisterSignal("ActiveZoneDragged", &mActiveZoneDragged);
    RegisterSignal("RootNoteDragged", &mRootNoteDragged);
    // The slots take plain ints from outside; SetActiveZone does the reduction to the note range.
    RegisterSlot<void(int, int)>("SetActiveZone", [this](int a, int b) {
        GuardedCall(*this, "SetActiveZone", [&] { SetActiveZone(a, b); });
    });
    RegisterSlot<void(int)>("SetActiveNote", [this](int note) {
        GuardedCall(*this, "SetActiveNote", [&] { SetActiveZone(note, note); });
    });
    using ColourMember = juce::Colour KeyboardSelectorAttributes::*;
    // One slot may set several colours: the list holds pointers to members of the attributes. It
    // is captured by value because the slot is called long after this constructor's locals are
    // gone.
    const auto colourSlot = [this](const char* slot, std::vector<ColourMember> colours) {
        RegisterSlot<void(const std::string&)>(slot, [this, colours](const std::string& text) {
            const juce::Colour colour = ParseHexColour(text);
            for (const ColourMember member : colours)
                mAttributes.*member = colour;
            repaint();
        });
    };
    colourSlot("SetBlackActiveColor", {&KeyboardSelectorAttributes::mBlackActive});
    colourSlot("SetWhiteActiveColor", {&KeyboardSelectorAttributes::mWhiteActive});
    colourSlot("SetAllPressedColor",
               {&KeyboardSelectorAttributes::mWhitePressedActive, &KeyboardSelectorAttributes::mWhitePressedInactive,
                &KeyboardSelectorAttributes::mBlackPressedActive, &KeyboardSelectorAttributes::mBlackPressedInactive});
    const std::int32_t pressed = RoleId(kNotePressed);
    if (mAttributes.mRealKeyboard && pressed == -1)
        VTHROW(name + ": Can't be real kbd if no note linked");
    if (pressed != -1)
    {
        // The keys after the first use the ids that follow NotePressed, one per key, so no listed
        // parameter may come after it. The spec can still be read here because the base class was
        // given a copy.
        if (spec.ids.empty() || spec.ids.back() != pressed)
            VTHROW(name + ": NotePressed must be the last parameter.");
        std::vector<std::int32_t> keys;
        // Starts at 1 since NotePressed itself, the first key, is already in the list. With
        // NotePressed at id 40 and 25 keys, ids 41 to 64 are added.
        for (std::int32_t k = 1; k < mAttributes.mNbKeys; ++k)
            keys.push_back(pressed + k);
        if (!keys.empty())
            Init(keys);
    }
    // The values the parameters hold already, as they are: a preset's zone is shown, never pulled in order.
    const bool outer = std::exchange(mOwnWrite, true);
    // Loads the entries one after the other, so FirstNote is compared with a zone end that may not
    // be loaded yet. Without the flag set around this call, that comparison could overwrite the
    // LastNote parameter.
    UpdateViewFromModel(-1);
    mOwnWrite = outer;
}

KeyboardSelector::~KeyboardSelector()
{
    // A selector destroyed in the middle of a press still sends the held key's 0 and closes its
    // edit, while its members are alive.
    EndGesture();
}

std::int32_t KeyboardSelector::CountWhiteKeys(std::int32_t first, std::int32_t count)
{
    // An octave holds 7 white keys wherever it starts, so just the remainder is tested, from the
    // first note on: whole octaves do not change a key's colour. 61 keys from 36 give 5 * 7 = 35,
    // plus 1 for the one left over, a C: 36.
    std::int32_t whites = 7 * (count / 12);
    for (std::int32_t k = 0; k < count % 12; ++k)
        whites += IsWhite(first + k) ? 1 : 0;
    return whites;
}

// ---- Model ----

void KeyboardSelector::Write(std::int32_t id, float value)
{
    // The selector's own writes may leave no zone on purpose ("SetActiveNote" 200): only the host's
    // values pull the other end along.
    const bool outer = std::exchange(mOwnWrite, true);
    // The flag goes back to its former value rather than to false, since a write can run inside
    // another one. It is restored on a throw as well: left set, it would stop host changes from
    // pulling the other end of the zone.
    try
    {
        mGestures.WriteValue(id, value, true);
    }
    catch (...)
    {
        mOwnWrite = outer;
        throw;
    }
    mOwnWrite = outer;
}

void KeyboardSelector::SetActiveZone(std::int32_t a, std::int32_t b)
{
    // A value with bit 7 set is out of the note range and becomes the far end: 127 for the start,
    // 0 for the end. SetActiveNote with 200 thus gives 127 to 0, a zone with no note in it. Other
    // values keep their low 8 bits, so 256 becomes 0.
    mZoneStart = (a & 0x80) != 0 ? 127 : static_cast<std::uint8_t>(a & 0xFF);
    mZoneEnd = (b & 0x80) != 0 ? 0 : static_cast<std::uint8_t>(b & 0xFF);
    // Copies, because a write can come back through UpdateViewFromModel and change the members
    // before the second value is sent.
    const std::uint8_t start = mZoneStart;
    const std::uint8_t end = mZoneEnd;
    // Lives to the end of the method, so it spans both writes.
    const EditGestures::OneOff oneOff(mGestures);
    Write(RoleId(kFirstNote), static_cast<float>(start) / 127.0f);
    Write(RoleId(kLastNote), static_cast<float>(end) / 127.0f);
    repaint();
}

void KeyboardSelector::UpdateViewFromModel(std::int32_t paramId)
{
    // -1 means "all": the method calls itself for each entry that has a parameter. Past this block
    // paramId is a real id, so it cannot match a role that is unbound (-1).
    if (paramId == -1)
    {
        for (const ParamControllerEntry& entry : GetEntries())
            if (entry.paramId != -1)
                UpdateViewFromModel(entry.paramId);
        return;
    }
    IParameterController* controller = FindBoundController(*this, paramId);
    if (controller == nullptr)
        return;
    const float v = controller->GetValue();
    // Notes are written as note / 127 but read as value * 128, cut to an integer. The pair gives
    // the note back: 60 / 127 * 128 is about 60.47, read as 60. 127 gives 128, which the clamp
    // brings back to 127.
    const auto note = static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(v * 128.0f), 0, 127));
    if (paramId == RoleId(kFirstNote))
    {
        mZoneStart = note;
        // A host value that moves the start past the end takes the end along. With the zone at 40
        // to 60, FirstNote at 0.55 reads as 70 and the same value goes to LastNote, for a zone of
        // 70 to 70. Write sets mOwnWrite, so the update it causes does not pull back in turn.
        if (mZoneStart > mZoneEnd && !mOwnWrite)
            Write(RoleId(kLastNote), v);
    }
    else if (paramId == RoleId(kLastNote))
    {
        mZoneEnd = note;
        // The mirror case: an end moved below the start takes the start down with it.
        if (mZoneEnd < mZoneStart && !mOwnWrite)
            Write(RoleId(kFirstNote), v);
    }
    else if (paramId == RoleId(kRootNote))
    {
        mRootNote = note;
        // The marker's place depends on the root note, so it is computed anew here and not just at
        // a resize.
        ComputeRootMarker();
    }
    else if (RoleId(kNotePressed) != -1)
    {
        // The reverse of the id layout used for writing: with NotePressed at 40 and the first key
        // at 48, id 45 is note 53. Computed in 64 bits so that a far-off id cannot overflow, then
        // checked against the key range before it indexes the set.
        const std::int64_t key = static_cast<std::int64_t>(mAttributes.mFirstKey) + paramId - RoleId(kNotePressed);
        if (key >= mAttributes.mFirstKey && key <= LastKey())
            mPressedNotes.set(static_cast<std::size_t>(key), v > 0.0f);
    }
    repaint();
}

void KeyboardSelector::InitAfterAllGUILoaded(juce::Component*)
{
    // Start 127 above end 0 is the empty zone, the same pair mouseUp sends once a zone drag is
    // over: listeners begin with no drag shown.
    mActiveZoneDragged(127, 0);
}

// ---- Geometry ----

void KeyboardSelector::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The order counts: the root marker is placed from the key rectangles, so these must be up to
    // date first.
    ComputeKeyRects();
    ComputeRootMarker();
    repaint();
}

// Walks the keys from left to right, with x as the exact left edge of the next white key. x stays
// a float and is rounded per key, so rounding errors do not add up over the keyboard.
void KeyboardSelector::ComputeKeyRects()
{
    // Cleared first, so keys left without a place have an empty rectangle instead of an old one.
    mKeyRects.fill({});
    if (mWhiteKeyCount <= 0)
        return;
    const float c = static_cast<float>(getWidth()) / static_cast<float>(mWhiteKeyCount);
    const int h = getHeight();
    const auto bw = static_cast<float>(static_cast<int>(c * mAttributes.mBlackWidth));
    const int blackH = static_cast<int>(std::ceil(static_cast<float>(h) * mAttributes.mBlackHeight));
    float x = 0.0f;
    int previousRight = 0;
    bool first = true;
    for (std::int32_t note = mAttributes.mFirstKey; note <= LastKey(); ++note)
    {
        if (IsWhite(note))
        {
            // With 7 white keys on 700 px, c is 100: C spans 0 to ceil(99) = 99. D would start at
            // 100, one pixel away from C, so the next test moves it back to 99; it ends at 199.
            int left = static_cast<int>(std::floor(x));
            const int right = static_cast<int>(std::ceil(x + c - 1.0f));
            // The white keys touch: a gap left by the rounding goes to the key on its right.
            if (!first && left > previousRight)
                left = previousRight;
            mKeyRects[static_cast<std::size_t>(note)] = {left, 0, right - left, h};
            previousRight = right;
            first = false;
            x += c;
            continue;
        }
        // x is the right edge of the white key below it: the boundary the black key sits on.
        const float centre = x + BlackKeyShift(note) * c;
        // Rounded outwards, so the key covers at least its nominal width. For C# with c = 100 and
        // a black width of 0.5: x is 100, the centre 95 and bw 50, hence 70 to 120.
        const int left = static_cast<int>(std::floor(centre - bw / 2.0f));
        const int right = static_cast<int>(std::ceil(centre - bw / 2.0f + bw));
        mKeyRects[static_cast<std::size_t>(note)] = {left, 0, right - left, blackH};
    }
}

// Places the marker on the part of the root key that can be seen. It is left empty when there is
// no root parameter or the root lies off the keyboard; DrawRootMarker and the hit test in
// HandleZoneMouse then find nothing.
void KeyboardSelector::ComputeRootMarker()
{
    mRootMarker = {};
    if (RoleId(kRootNote) == -1 || !IsKey(mRootNote) || mWhiteKeyCount <= 0)
        return;
    const auto height = static_cast<float>(getHeight());
    const float h = 0.15f * height;
    const float m = 0.7f * static_cast<float>(getWidth()) / static_cast<float>(mWhiteKeyCount);
    const juce::Rectangle<int>& key = mKeyRects[mRootNote];
    float cx = static_cast<float>(key.getX() + key.getWidth() / 2);
    float y = 0.0f;
    // With black keys taller than half the height, the marker is centred vertically within their
    // height, beside them; otherwise it goes in the strip below them.
    if (mAttributes.mBlackHeight > 0.5f)
    {
        y = (mAttributes.mBlackHeight * height - h) / 2.0f;
        if (IsWhite(mRootNote))
        {
            // Beside the black keys, a white key shows just the gap between its neighbours, so the
            // marker is centred in that gap. The end keys use the component's border, as they have
            // no neighbour on that side.
            const float left = mRootNote == mAttributes.mFirstKey ? 0.0f
                                                                   : static_cast<float>(mKeyRects[mRootNote - 1].getRight());
            const float right = mRootNote == LastKey() ? static_cast<float>(getWidth())
                                                       : static_cast<float>(mKeyRects[mRootNote + 1].getX());
            cx = (left + right) / 2.0f;
        }
    }
    else
        y = ((1.0f - mAttributes.mBlackHeight) * height - h) / 2.0f + mAttributes.mBlackHeight * height;
    // Rounded outwards again. At height 100 with a black height of 0.5, h is 15 and y is 17.5 + 50
    // = 67.5, so the marker runs from 67 to 83.
    const int left = static_cast<int>(std::floor(cx - m / 2.0f));
    const int top = static_cast<int>(std::floor(y));
    const int right = static_cast<int>(std::ceil(cx - m / 2.0f + m));
    const int bottom = static_cast<int>(std::ceil(y + h));
    mRootMarker = {left, top, right - left, bottom - top};
}

// A binary search over the right edges, then one look at the next key, which may lie over the one
// found. Valid only for rectangles laid out by ComputeKeyRects.
std::uint8_t KeyboardSelector::NoteAtX(std::int32_t x) const
{
    const std::int32_t first = mAttributes.mFirstKey;
    const std::int32_t last = LastKey();
    // The right edges grow with the notes: the first key whose right edge reaches x.
    std::int32_t lo = first;
    std::int32_t hi = last + 1;
    while (lo < hi)
    {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (mKeyRects[static_cast<std::size_t>(mid)].getRight() >= x)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Right of the last key the result is the note after it, capped at 127; PressRealKey checks
    // the note with IsKey before playing it. An x left of the keyboard gives the first key.
    if (lo > last)
        return static_cast<std::uint8_t>(std::min(last + 1, 127));
    // With C at 0 to 99, C# at 70 to 120 and D at 99 to 199: x = 80 finds C by its right edge, but
    // C# starts at 70, so the answer is C#. At x = 110 the search finds C# by itself.
    if (IsWhite(lo) && lo < last && mKeyRects[static_cast<std::size_t>(lo + 1)].getX() < x)
        return static_cast<std::uint8_t>(lo + 1);
    return static_cast<std::uint8_t>(lo);
}

// ---- Mouse ----

void KeyboardSelector::SetRoleFromNote(Role role, std::int32_t note, bool fromDrag)
{
    const std::int32_t id = RoleId(role);
    IParameterController* controller = FindBoundController(*this, id);
    if (controller == nullptr)
        return;
    // Same scale as in SetActiveZone, so UpdateViewFromModel reads the same note back.
    const float v = static_cast<float>(std::clamp(note, 0, 127)) / 127.0f;
    // An unchanged value is not written again. A press on the current value still sends the signal
    // below, so listeners learn that the gesture has begun; a drag that changes nothing stays
    // silent.
    if (v != controller->GetValue())
        Write(id, v);
    else if (fromDrag)
        return;
    // The signals carry the members, which are refreshed by UpdateViewFromModel and not by this
    // method.
    if (role == kRootNote)
        mRootNoteDragged(mRootNote);
    else
        mActiveZoneDragged(mZoneStart, mZoneEnd);
}

// Picks what the mouse would act on, shows the matching cursor and, with the button down, writes
// the change. Hovering shares the choice with pressing, so the cursor announces what a press will
// do.
void KeyboardSelector::HandleZoneMouse(const juce::MouseEvent& event, bool buttonDown)
{
    if (!mAttributes.mMouseInteraction)
        return;
    const std::int32_t c = NoteAtX(event.x);
    // A root drag or a zone move keeps its mode until EndGesture clears mDragging, wherever the
    // mouse goes.
    const bool frozen = mDragging && (mDragMode == kRoot || mDragMode == kMove);
    if (!frozen)
    {
        if (!mDragging && RoleId(kRootNote) != -1 && mRootMarker.expanded(5).contains(event.getPosition()))
            mDragMode = kRoot;
        else if (c < mZoneStart)
            mDragMode = kStart;
        else if (c > mZoneEnd)
            mDragMode = kEnd;
        else if (!mDragging)
        {
            // a and b are the distances to the two ends. Within 6 notes of just one end, that end
            // is taken; farther than 6 from both, the whole zone moves.
            const std::int32_t a = c - mZoneStart;
            const std::int32_t b = mZoneEnd - c;
            if (a <= 6 && b > 6)
                mDragMode = kStart;
            else if (a > 6 && b <= 6)
                mDragMode = kEnd;
            else if (a > 6 && b > 6)
                mDragMode = kMove;
            else
            {
                // A short zone is near both ends at once, so it is cut in thirds. For 60 to 68, t
                // is 2: note 61 (a = 1) takes the start, 64 (a = 4, b = 4) moves the zone, 66 (b =
                // 2) takes the end.
                const std::int32_t t = (mZoneEnd - mZoneStart) / 3;
                mDragMode = a <= t ? kStart : (t < b ? kMove : kEnd);
            }
        }
    }
    switch (mDragMode)
    {
    case kStart: setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor); break;
    case kEnd: setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor); break;
    // JUCE decodes its dragging hand from a GIF with a loader that reads out of range: the pointing hand
    // stands in.
    case kRoot: setMouseCursor(juce::MouseCursor::PointingHandCursor); break;
    default: setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor); break;
    }
    if (!buttonDown)
        return;
    if (mDragMode == kStart)
        SetRoleFromNote(kFirstNote, c, mDragging);
    else if (mDragMode == kEnd)
        SetRoleFromNote(kLastNote, c, mDragging);
    else if (mDragMode == kRoot)
        SetRoleFromNote(kRootNote, c, mDragging);
    else if (mDragging)
    {
        // Both ends are copied before the first write changes them, and the step is limited so
        // that neither leaves 0 to 127: the zone keeps its width. 100 to 120 moved by 10 moves by
        // 7, to 107 to 127.
        const std::int32_t start = mZoneStart;
        const std::int32_t end = mZoneEnd;
        const std::int32_t d = std::clamp(c - mLastNote, -start, 127 - end);
        if (d != 0)
        {
            // The start may pass the old end for a moment: 60 to 62 moved by 5 writes 65 while the
            // end is still 62. mOwnWrite, set in Write, keeps that from pulling the end along.
            SetRoleFromNote(kFirstNote, start + d, true);
            SetRoleFromNote(kLastNote, end + d, true);
        }
    }
    // The reference for the next step of a zone move. The press that begins the move just stores
    // it, since mDragging is still false then.
    mLastNote = static_cast<std::uint8_t>(c);
}

void KeyboardSelector::PressRealKey(std::uint8_t note)
{
    // Moves within one key stop here, so a drag does not play the same note again and again.
    if (note == mPressedKey)
        return;
    // The old key is released before the new one is tested: at most one key is held, and dragging
    // off the keys silences the last one.
    ReleaseRealKey();
    if (!IsKey(note))
        return;
    // Remembered before the write, so a write that throws still leaves a key for ReleaseRealKey to
    // set back to 0.
    mPressedKey = note;
    Write(RoleId(kNotePressed) + (note - mAttributes.mFirstKey), 1.0f);
}

void KeyboardSelector::ReleaseRealKey()
{
    // Cleared before the write, so a second call, or one made from inside the write, sends nothing
    // more.
    const std::uint8_t key = std::exchange(mPressedKey, kNoNote);
    if (key != kNoNote && RoleId(kNotePressed) != -1)
        Write(RoleId(kNotePressed) + (key - mAttributes.mFirstKey), 0.0f);
}

// The single way out of a press, used by the release, hiding, disabling and destruction. The key's
// 0 is sent while the gesture and the undo step are still open, so it belongs to the same edit as
// its press.
void KeyboardSelector::EndGesture()
{
    GuardedCall(*this, "ending the press", [this] { ReleaseRealKey(); });
    mGestures.Release();
    mUndoStep.Close();
    mDragging = false;
    mPressed = false;
}

void KeyboardSelector::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    if (!mAttributes.mRealKeyboard)
        GuardedCall(*this, "mouse move", [&] { HandleZoneMouse(event, false); });
}

void KeyboardSelector::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (!isEnabled() || (!mAttributes.mRealKeyboard && !mAttributes.mMouseInteraction))
        return;
    GuardedCall(*this, "mouse down", [&] {
        // Set before anything is opened, so mouseUp, hiding or disabling ends the gesture even if
        // the steps below fail.
        mPressed = true;
        mUndoStep.Open();
        mGestures.Hold();
        if (mAttributes.mRealKeyboard)
        {
            PressRealKey(NoteAtX(event.x));
            return;
        }
        // Must be false for the first call: this lets the press choose its mode, and a zone move
        // starts without a jump from an old mLastNote.
        mDragging = false;
        HandleZoneMouse(event, true);
        // A root drag keeps its mode too: leaving the marker must not turn it into a zone edge drag.
        if (mDragMode == kMove || mDragMode == kRoot)
            mDragging = true;
    });
}

void KeyboardSelector::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // Skips the drags of a press that was refused, or whose gesture was already ended by hiding or
    // disabling.
    if (!mPressed)
        return;
    GuardedCall(*this, "mouse drag", [&] {
        if (mAttributes.mRealKeyboard)
            PressRealKey(NoteAtX(event.x));
        else
            HandleZoneMouse(event, true);
    });
}

void KeyboardSelector::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    if (!mPressed)
        return;
    const std::int32_t mode = mDragMode;
    // The edit is closed first, so listeners hear of the end of the drag after the last value is
    // written.
    EndGesture();
    if (mAttributes.mRealKeyboard)
        return;
    if (mode == kRoot)
        mRootNoteDragged(kNoNote);
    else
        mActiveZoneDragged(127, 0);
}

void KeyboardSelector::OnShowingChanged(bool showing)
{
    // Ends the press without waiting for mouseUp, which then finds mPressed false and does
    // nothing.
    if (!showing && mPressed)
        EndGesture();
    SmartComponent::OnShowingChanged(showing);
}

void KeyboardSelector::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled() && mPressed)
        EndGesture();
}

// ---- Drawing ----

void KeyboardSelector::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    if (mAttributes.mHideWhenAllAvailable && mZoneStart <= mAttributes.mFirstKey &&
        mZoneEnd >= mAttributes.mFirstKey + mAttributes.mNbKeys)
        return;
    const juce::Graphics::ScopedSaveState state(g);
    // Drawn from front to back: what is painted is taken out of the clip, so the black keys cannot
    // cover the marker, nor the white keys the black ones. Changing the order changes what lies on
    // top. The saved state gives the full clip back at the end.
    DrawRootMarker(g);
    DrawBlackKeys(g);
    DrawWhiteKeysAndFrame(g);
}

void KeyboardSelector::DrawRootMarker(juce::Graphics& g)
{
    if (mRootMarker.isEmpty())
        return;
    // The marker may reach over the root's neighbours, so the keys on both sides are looked at
    // too, within the range.
    const std::int32_t lo = std::max<std::int32_t>(mRootNote - 1, mAttributes.mFirstKey);
    const std::int32_t hi = std::min<std::int32_t>(mRootNote + 1, LastKey());
    // The keys of one side of the zone, less the black keys of the other side lying over them.
    const auto side = [&](bool inside) {
        juce::RectangleList<int> area;
        for (std::int32_t n = lo; n <= hi; ++n)
            if (IsInZone(n) == inside)
                area.addWithoutMerging(mKeyRects[static_cast<std::size_t>(n)]);
        for (std::int32_t n = lo; n <= hi; ++n)
            if (!IsWhite(n) && IsInZone(n) != inside)
                area.subtract(mKeyRects[static_cast<std::size_t>(n)]);
        return area;
    };
    {
        // Painted in two passes, each with the other side's keys clipped away. A marker that
        // crosses the zone's edge thus changes colour exactly at that edge.
        const juce::Graphics::ScopedSaveState outside(g);
        Exclude(g, side(false));
        g.setColour(mAttributes.mRootActive);
        g.fillRect(mRootMarker);
    }
    {
        const juce::Graphics::ScopedSaveState inside(g);
        Exclude(g, side(true));
        g.setColour(mAttributes.mRootInactive);
        g.fillRect(mRootMarker);
    }
    g.excludeClipRegion(mRootMarker);
}

void KeyboardSelector::DrawBlackKey(juce::Graphics& g, std::uint8_t note, bool active)
{
    const juce::Rectangle<int>& r = mKeyRects[note];
    const KeyboardSelectorAttributes& a = mAttributes;
    const bool pressed = mPressedNotes.test(note);
    const juce::Colour colour = pressed ? (active ? a.mBlackPressedActive : a.mBlackPressedInactive)
                                        : (active ? a.mBlackActive : a.mBlackInactive);
    if (a.mFillBlackNotes)
    {
        g.setColour(colour);
        g.fillRect(r);
    }
    else
    {
        // Unfilled style: a one-pixel frame in the black key colour around an inside in the white
        // key colour. A pressed key has its inside in the pressed colour instead.
        g.setColour(active ? a.mBlackActive : a.mBlackInactive);
        g.drawRect(r, 1);
        g.setColour(pressed ? colour : (active ? a.mWhiteActive : a.mWhiteInactive));
        g.fillRect(r.getX() + 1, r.getY() + a.mBlackInset, std::max(r.getWidth() - 2, 0),
                   std::max(r.getHeight() - 2 * a.mBlackInset, 0));
    }
    g.excludeClipRegion(r);
}

// Outlines half of a black key at the edge of the zone, on the side where the zone changes.
// openTowardsNext drops the half over the next key and keeps the left one; false keeps the right
// one.
void KeyboardSelector::DrawBlackKeyContour(juce::Graphics& g, std::uint8_t note, bool active, bool openTowardsNext)
{
    if (!mAttributes.mBlackActiveContour)
        return;
    const juce::Rectangle<int>& r = mKeyRects[note];
    juce::RectangleList<int> ring(r.expanded(1));
    ring.subtract(r);
    // With C# at 70 to 120 and D at 99 to 199, D moved by 1 cuts the ring from 100 on: what lies
    // between 69 and 100 remains. The shift spares the column of the divider at D's left edge.
    if (openTowardsNext && note < LastKey())
        ring.subtract(mKeyRects[note + 1].translated(1, 0));
    if (!openTowardsNext && note > mAttributes.mFirstKey)
        ring.subtract(mKeyRects[note - 1]);
    g.setColour(active ? mAttributes.mWhiteActive : mAttributes.mWhiteInactive);
    g.fillRectList(ring);
    // Kept out of the clip like the key itself, or the white keys would paint over the ring.
    Exclude(g, ring);
}

void KeyboardSelector::DrawBlackKeys(juce::Graphics& g)
{
    const bool zone = mZoneEnd >= mZoneStart;
    const std::int32_t activeEnd = std::min<std::int32_t>(mZoneEnd, mAttributes.mFirstKey + mAttributes.mNbKeys);
    for (std::int32_t n = mAttributes.mFirstKey; n <= LastKey(); ++n)
    {
        if (IsWhite(n))
            continue;
        const auto note = static_cast<std::uint8_t>(n);
        // With the end below the start there is no zone: the keys are drawn inactive and without
        // contours.
        if (!zone)
        {
            DrawBlackKey(g, note, false);
            continue;
        }
        if (n < mZoneStart)
        {
            DrawBlackKey(g, note, false);
            // Contours are drawn on both sides of the edge: the last black key before the zone on
            // its right, the first one in it on its left, and likewise at the end. A zone of one
            // black key gets both halves.
            if (n + 1 == mZoneStart)
                DrawBlackKeyContour(g, note, false, false);
        }
        else if (n <= activeEnd)
        {
            DrawBlackKey(g, note, true);
            if (n == mZoneStart)
                DrawBlackKeyContour(g, note, true, true);
            if (n == mZoneEnd)
                DrawBlackKeyContour(g, note, true, false);
        }
        else
        {
            DrawBlackKey(g, note, false);
            if (n == mZoneEnd + 1)
                DrawBlackKeyContour(g, note, false, true);
        }
    }
}

void KeyboardSelector::DrawWhiteKeysAndFrame(juce::Graphics& g)
{
    const KeyboardSelectorAttributes& a = mAttributes;
    const int width = getWidth();
    const int height = getHeight();
    if (mWhiteKeyCount <= 0)
        return;
    if (mZoneEnd >= a.mFirstKey && mZoneStart >= a.mFirstKey)
    {
        // s and e are the first and last white keys of the zone, counted in white keys. From C 48
        // with a zone of 50 to 53, they are 1 and 3, so the lines are 3 white keys wide.
        std::int32_t s = -1;
        std::int32_t e = -1;
        std::int32_t index = 0;
        for (std::int32_t n = a.mFirstKey; n <= LastKey(); ++n)
        {
            if (!IsWhite(n))
                continue;
            if (s == -1 && n >= mZoneStart)
                s = index;
            if (n <= mZoneEnd)
                e = index;
            ++index;
        }
        // A zone of one black key has no white key: for 49, s is 1 (D) and e is 0 (C), and no line
        // is drawn.
        if (s != -1 && s <= e)
        {
            const float w = static_cast<float>(width) / static_cast<float>(mWhiteKeyCount);
            const auto line = [&](float y) {
                return juce::Rectangle<float>(static_cast<float>(s) * w, y, static_cast<float>(e - s + 1) * w, 1.0f)
                    .getSmallestIntegerContainer();
            };
            g.setColour(a.mBlackActive);
            for (const juce::Rectangle<int> r : {line(0.0f), line(static_cast<float>(height - 1))})
            {
                g.fillRect(r);
                // Keeps the zone's lines from being covered by the white keys and by the frame
                // drawn at the end.
                g.excludeClipRegion(r);
            }
        }
    }
    bool previousInside = false;
    bool lastInside = false;
    for (std::int32_t n = a.mFirstKey; n <= LastKey(); ++n)
    {
        if (!IsWhite(n))
            continue;
        const juce::Rectangle<int>& r = mKeyRects[static_cast<std::size_t>(n)];
        const bool inside = IsInZone(n);
        const bool pressed = mPressedNotes.test(static_cast<std::size_t>(n));
        g.setColour(pressed ? (inside ? a.mWhitePressedActive : a.mWhitePressedInactive)
                            : (inside ? a.mWhiteActive : a.mWhiteInactive));
        // The leftmost column is left free for the divider painted below.
        g.fillRect(r.getX() + 1, r.getY(), std::max(r.getWidth() - 1, 0), r.getHeight());
        if (n % 12 == 0 && a.mCBorder.getARGB() != 0)
            g.setColour(a.mCBorder);
        else
            g.setColour(inside || previousInside ? a.mBlackActive : a.mBlackInactive);
        g.fillRect(r.getX(), r.getY(), 1, r.getHeight());
        previousInside = inside;
        lastInside = inside;
    }
    // Each white key paints the divider on its left; the right border of the last key is added
    // here.
    g.setColour(lastInside ? a.mBlackActive : a.mBlackInactive);
    g.fillRect(width - 1, 0, 1, height);
    g.setColour(a.mBlackInactive);
    g.fillRect(0, 0, width, 1);
    g.fillRect(0, height - 1, width, 1);
}

} // namespace Velquin::JuceVelquinLib
