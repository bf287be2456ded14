/*
 * Builds a piano keyboard from XML, computes where its keys lie, and turns mouse gestures into
 * edits of one parameter per key. Layout fills the key spans that hit testing and drawing share,
 * so it has to run again whenever the size changes. The mouse handlers keep the held notes in a
 * map and send values through SetKey, but do not mark a key as pressed. That happens in
 * UpdateViewFromModel, which reads the value back from the key's controller and repaints the key.
 */
#include "jucevelquinlib/src/widgets/SoftKeyboard.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/SoftKeyboard";
constexpr char kWhitePressed[] = "WhitePressed";
constexpr char kWhiteReleased[] = "WhiteReleased";
constexpr char kBlackPressed[] = "BlackPressed";
constexpr char kBlackReleased[] = "BlackReleased";

// A real value truncated toward zero; 0 when it has no integer value.
std::int32_t Truncated(double value)
{
    // The range check comes before the cast because casting a NaN or a double outside the int32
    // range is undefined.
    return std::isfinite(value) && FitsInt32(value) ? static_cast<std::int32_t>(value) : 0;
}

} // namespace

SoftKeyboard* SoftKeyboard::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const auto text = [&](const char* attribute) -> std::string {
        const XmlAttribute* a = node->first_attribute(attribute);
        if (a == nullptr)
            throw CException(std::string("Attribute (") + attribute + ") required not defined", kSource, __LINE__);
        return std::string(a->value(), a->value_size());
    };
    const std::int32_t nbKeys = ParseDecimalInt(text("nb-keys"));
    // No key, or a negative count, leaves nothing to lay out or bind.
    if (nbKeys < 1)
        throw CException("soft-keyboard " + name + ": nb-keys must be 1 or more (" + text("nb-keys") + ")", kSource,
                         __LINE__);
    std::vector<std::int32_t> ids;
    // The ids are consecutive, so that UpdateViewFromModel can turn an id back into a key by
    // subtracting the first.
    for (std::int32_t i = 0; i < nbKeys; ++i)
        ids.push_back(parameters.id + i);
    const std::int32_t firstNote = ParseDecimalInt(text("first-midi-note"));
    std::int32_t firstActive = firstNote;
    // Never below the first note; equal values mean that no key is inactive. With first note 36
    // and first active note 48, keys 0 to 11 are inactive and key 12 is the first to play.
    if (node->first_attribute("first-active-midi-note") != nullptr)
        firstActive = std::max(firstNote, ParseDecimalInt(text("first-active-midi-note")));
    const std::int32_t margin = ParseDecimalInt(text("white-margin"));
    std::string images[4];
    const char* const names[4] = {"black-released", "black-pressed", "white-released", "white-pressed"};
    for (int i = 0; i < 4; ++i)
    {
        images[i] = ApplyStringAliases(text(names[i]), context.mStringConstants);
        std::string found;
        if (images[i].empty() || !VelquinImageManager::Instance().FindImageFile(images[i], found, false, true))
            throw CException("Can't find image " + images[i] + " for soft-keyboard " + name, kSource, __LINE__);
    }
    return new SoftKeyboard(name, context.mBuilder, ids, images[3], images[2], images[1], images[0], firstNote,
                            firstActive, nbKeys, margin);
}

SoftKeyboard::SoftKeyboard(const std::string& name, IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& keyParamIds, const std::string& whitePressed,
                           const std::string& whiteReleased, const std::string& blackPressed,
                           const std::string& blackReleased, std::int32_t firstNote, std::int32_t firstActiveNote,
                           std::int32_t nbKeys, std::int32_t whiteMargin)
    : SmartComponent(name), IViewControlled(generator, keyParamIds, this), mKeyParamIds(keyParamIds),
      mFirstNote(firstNote), mFirstActiveNote(firstActiveNote), mWhiteMargin(whiteMargin)
{
    AddImage(kWhitePressed, whitePressed, true);
    AddImage(kWhiteReleased, whiteReleased, true);
    AddImage(kBlackPressed, blackPressed, true);
    AddImage(kBlackReleased, blackReleased, true);
    for (std::int32_t i = 0; i < nbKeys; ++i)
        ++(IsBlack(i) ? mBlackCount : mWhiteCount);
    // Both vectors get one element per key, so one index check serves both; the max keeps a
    // negative count from becoming a huge size.
    mPressed.assign(static_cast<std::size_t>(std::max(nbKeys, 0)), false);
    mSpans.assign(mPressed.size(), Span{});
}

SoftKeyboard::~SoftKeyboard()
{
    // Runs while the members and the parameter bindings of the base class still exist, so a held
    // note can still be set to 0.
    ReleaseAllNotes();
}

// The second modulo brings negative sums into 0 to 11: for -1, the remainder -1 becomes 11.
std::int32_t SoftKeyboard::PitchClass(std::int32_t index) const
{
    // In 64 bits: a first note near the integer limits stays defined.
    return static_cast<std::int32_t>(((static_cast<std::int64_t>(mFirstNote) + index) % 12 + 12) % 12);
}

bool SoftKeyboard::IsBlack(std::int32_t index) const
{
    return IsBlackNote(PitchClass(index));
}

bool SoftKeyboard::IsInactive(std::int32_t index) const
{
    return mFirstActiveNote > mFirstNote && static_cast<std::int64_t>(mFirstNote) + index < mFirstActiveNote;
}

IParameterController* SoftKeyboard::KeyController(std::int32_t index)
{
    // The binding's current entry is the first key's: each key's controller is looked up by its own entry.
    std::vector<ParamControllerEntry>& entries = GetEntries();
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return nullptr;
    return entries[static_cast<std::size_t>(index)].controller.get();
}

// Also refuses -1, the no-key result of GetKeyIndexAt, so callers can pass that result on
// unchecked.
bool SoftKeyboard::Playable(std::int32_t index) const
{
    return index >= 0 && index < static_cast<std::int32_t>(mKeyParamIds.size()) &&
           index < static_cast<std::int32_t>(mSpans.size()) && !IsInactive(index);
}

void SoftKeyboard::SetKey(std::int32_t index, float value)
{
    IParameterController* controller = KeyController(index);
    if (controller == nullptr)
        return;
    controller->BeginEdit();
    controller->SetValue(value, true);
    controller->EndEdit();
}

void SoftKeyboard::ReleaseAllNotes()
{
    std::map<std::int32_t, std::int32_t> sounding;
    // The map is emptied before any value is sent, so that a call back into this class during
    // SetKey finds no held note and cannot disturb the loop. Entries of -1 have nothing to
    // release.
    sounding.swap(mMouseNotes);
    for (const auto& [start, index] : sounding)
        if (index >= 0 && index < static_cast<std::int32_t>(mKeyParamIds.size()))
            SetKey(index, 0.0f);
}

// Layout reads the width factor, and UpdateViewFromModel repaints by the spans Layout sets, hence
// this order.
void SoftKeyboard::UpdateAfterChildrenLoading()
{
    // The margin follows the width from here on; a keyboard of no width keeps its margin in pixels.
    if (getWidth() > 0)
        mWidthFactor = 1.0f / static_cast<float>(getWidth());
    Layout();
    // Keys already held show pressed.
    for (const std::int32_t id : mKeyParamIds)
        UpdateViewFromModel(id);
}

void SoftKeyboard::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    Layout();
}

void SoftKeyboard::Layout()
{
    const int W = getWidth();
    const int H = getHeight();
    const juce::Image white = GetImage(kWhiteReleased);
    const juce::Image black = GetImage(kBlackReleased);
    const int whiteImageWidth = white.getWidth();
    const int whiteImageHeight = white.getHeight();
    const int blackImageWidth = black.getWidth();
    const int blackImageHeight = black.getHeight();
    // The margin scales with the width: 2 pixels at a load width of 512 become 2 / 512 * 1024 = 4
    // at a width of 1024.
    const std::int32_t margin = Truncated(static_cast<double>(static_cast<float>(mWhiteMargin) * mWidthFactor * W));
    const double whiteWidth = mWhiteCount > 0 ? static_cast<double>(W) / mWhiteCount : 0.0;
    // Black keys keep the width ratio of the images: with a black image 60 wide and a white one
    // 100 wide, white keys of 50 pixels give black keys of 30.
    const std::int32_t blackWidth =
        whiteImageWidth > 0 ? Truncated(blackImageWidth * whiteWidth / whiteImageWidth) : 0;
    mBlackKeyHeight =
        whiteImageHeight > 0 ? Truncated(static_cast<double>(H) * blackImageHeight / whiteImageHeight) : 0;
    std::fill(mSpans.begin(), mSpans.end(), Span{});
    std::int32_t whites = 0;
    for (std::size_t i = 0; i < mSpans.size(); ++i)
    {
        const auto index = static_cast<std::int32_t>(i);
        if (IsBlack(index))
            continue;
        // Both edges come from multiples of the unrounded width, so truncation errors do not add
        // up: 100 pixels for 7 white keys without margin give 0 to 14, 14 to 28, 28 to 42 and so
        // on.
        mSpans[i] = {Truncated(whites * whiteWidth), std::min(W, Truncated((whites + 1) * whiteWidth) - margin)};
        ++whites;
        if (i == 0)
            continue;
        double factor = 0.0;
        // A black key is placed when the white key after it is reached, shifted from that key's
        // left edge by a part of the black width. If D (2) starts at 100 and black keys are 60
        // wide, C sharp runs from 100 - 36 = 64 to 124. C and F (0 and 5) have no black key before
        // them.
        switch (PitchClass(index))
        {
        case 2:
        case 7:
            factor = -0.6;
            break;
        case 4:
        case 11:
            factor = -0.4;
            break;
        case 9:
            factor = -0.5;
            break;
        default:
            continue;
        }
        const std::int32_t x = mSpans[i].x + Truncated(blackWidth * factor);
        mSpans[i - 1] = {x, x + blackWidth};
    }
}

std::int32_t SoftKeyboard::GetKeyIndexAt(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || x > getWidth() || y < 0 || y > getHeight())
        return -1;
    // Black keys lie over the white ones, so they are tested first, and only down to their own
    // height. Where two white spans share an edge pixel, the lower key wins.
    for (std::size_t i = 0; i < mSpans.size(); ++i)
        if (IsBlack(static_cast<std::int32_t>(i)) && y <= mBlackKeyHeight && x >= mSpans[i].x && x <= mSpans[i].right)
            return static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < mSpans.size(); ++i)
        if (!IsBlack(static_cast<std::int32_t>(i)) && x >= mSpans[i].x && x <= mSpans[i].right)
            return static_cast<std::int32_t>(i);
    return -1;
}

juce::Image SoftKeyboard::GetKeyImage(std::int32_t index) const
{
    const bool pressed = IsPressed(index);
    if (IsBlack(index))
        return GetImage(pressed ? kBlackPressed : kBlackReleased);
    return GetImage(pressed ? kWhitePressed : kWhiteReleased);
}

std::int32_t SoftKeyboard::GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y, std::int32_t height)
{
    // A press on a black key is measured against the black key's height, a drag against the whole
    // keyboard. With black keys 60 high on a keyboard of 100, y = 30 gives a ratio of 0.5 for the
    // press and 0.3 for the drag.
    const bool blackRule = blackKey && !plain;
    const float divisor = static_cast<float>(blackRule ? mBlackKeyHeight : height);
    return VelocityFromRatio(static_cast<float>(y) / divisor);
}

void SoftKeyboard::mouseDown(const juce::MouseEvent& event)
{
    // The base handler may delete this component; after that no member may be touched.
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDown(event);
    if (alive.shouldBailOut())
        return;
    if (!isEnabled())
        return;
    const juce::Point<int> down = event.getMouseDownPosition();
    const std::int32_t index = GetKeyIndexAt(down.x, down.y);
    if (!Playable(index))
        return;
    const std::int32_t velocity = GetVelocityFromPosition(IsBlack(index), false, down.y, getHeight());
    // The map key is the key first pressed and stays for the whole gesture; the value is the key
    // sounding now, or -1 for none. It is written before the edit, so that a ReleaseAllNotes
    // during the edit finds the note.
    mMouseNotes[index] = index;
    SetKey(index, static_cast<float>(velocity) * kVelocityToValue);
}

void SoftKeyboard::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDrag(event);
    if (alive.shouldBailOut())
        return;
    const juce::Point<int> down = event.getMouseDownPosition();
    const std::int32_t current = GetKeyIndexAt(event.x, event.y);
    const std::int32_t start = GetKeyIndexAt(down.x, down.y);
    const auto entry = mMouseNotes.find(start);
    // No entry means that the press played nothing or that ReleaseAllNotes ended the gesture, so
    // further dragging stays silent.
    if (entry == mMouseNotes.end())
        return;
    // Pressing key 3 and dragging to key 5 sends 0 to key 3, then a velocity to key 5; the entry
    // goes 3, -1, 5. Off the keys or on an inactive one it stays -1, which keeps key 3 from being
    // released twice, until a playable key is reached.
    if (current != entry->second && entry->second != -1)
    {
        const std::int32_t sounding = entry->second;
        entry->second = -1;
        SetKey(sounding, 0.0f);
    }
    if (!isEnabled() || current == entry->second || !Playable(current))
        return;
    const std::int32_t velocity = GetVelocityFromPosition(false, true, event.y, getHeight());
    entry->second = current;
    SetKey(current, static_cast<float>(velocity) * kVelocityToValue);
}

void SoftKeyboard::mouseUp(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseUp(event);
    if (alive.shouldBailOut())
        return;
    const juce::Point<int> down = event.getMouseDownPosition();
    const std::int32_t start = GetKeyIndexAt(down.x, down.y);
    if (!Playable(start))
        return;
    const auto entry = mMouseNotes.find(start);
    if (entry == mMouseNotes.end())
        return;
    const std::int32_t sounding = entry->second;
    // Erased before the release, so that a ReleaseAllNotes running inside SetKey does not send a
    // second 0. The value is -1 when the mouse is let go off the keys.
    mMouseNotes.erase(entry);
    if (sounding >= 0 && sounding < static_cast<std::int32_t>(mKeyParamIds.size()))
        SetKey(sounding, 0.0f);
}

void SoftKeyboard::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled())
        ReleaseAllNotes();
}

void SoftKeyboard::Draw(juce::Graphics& g)
{
    g.fillAll(mBackgroundColour);
    const int H = getHeight();
    const auto drawKey = [&](std::size_t i, int height) {
        const juce::Image image = GetKeyImage(static_cast<std::int32_t>(i));
        const Span& span = mSpans[i];
        if (!image.isValid() || g.getClipBounds().isEmpty() ||
            !g.clipRegionIntersects({span.x, 0, image.getWidth(), image.getHeight()}))
            return;
        g.drawImage(image, span.x, 0, span.right - span.x, height, 0, 0, image.getWidth(), image.getHeight());
    };
    // White keys come first, then the veil that dims them, then the black keys on top, which the
    // veil therefore does not dim.
    for (std::size_t i = 0; i < mSpans.size(); ++i)
        if (!IsBlack(static_cast<std::int32_t>(i)))
            drawKey(i, H);
    if (mFirstActiveNote > mFirstNote && !mSpans.empty())
    {
        // Ends as the right edge of the last white key that cannot play.
        std::int32_t greyRight = 0;
        for (std::size_t i = 0; i < mSpans.size(); ++i)
            if (!IsBlack(static_cast<std::int32_t>(i)) &&
                (IsInactive(static_cast<std::int32_t>(i)) || i >= mKeyParamIds.size()))
                greyRight = mSpans[i].right;
        const juce::Rectangle<int> veil(mSpans[0].x, 0, greyRight - mSpans[0].x, H);
        if (!veil.isEmpty() && g.clipRegionIntersects(veil))
        {
            // The veil's alpha would otherwise carry over to the black keys' images.
            const juce::Graphics::ScopedSaveState state(g);
            g.setColour(juce::Colour(0x7F000000u));
            g.fillRect(veil);
        }
    }
    for (std::size_t i = 0; i < mSpans.size(); ++i)
        if (IsBlack(static_cast<std::int32_t>(i)))
            drawKey(i, mBlackKeyHeight);
}

void SoftKeyboard::UpdateViewFromModel(std::int32_t paramId)
{
    if (mKeyParamIds.empty() || std::find(mKeyParamIds.begin(), mKeyParamIds.end(), paramId) == mKeyParamIds.end())
        return;
    const std::int32_t index = paramId - mKeyParamIds.front();
    if (index < 0 || index >= static_cast<std::int32_t>(mPressed.size()))
        return;
    IParameterController* controller = KeyController(index);
    if (controller == nullptr)
        return;
    const float value = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    const bool pressed = value > 0.0f;
    // Only a change between zero and above zero repaints: going from 0.3 to 0.8 leaves the key as
    // drawn.
    if (pressed == mPressed[static_cast<std::size_t>(index)])
        return;
    mPressed[static_cast<std::size_t>(index)] = pressed;
    const juce::Image image = GetKeyImage(index);
    repaint(mSpans[static_cast<std::size_t>(index)].x, 0, image.getWidth() + 1, getHeight());
}

} // namespace Velquin::JuceVelquinLib
