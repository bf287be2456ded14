/*
 * Turns the bitmaps of a folder into a row of keys and turns mouse presses and drags on them into
 * velocities written to one parameter per key. The constructor only reads file names into a map
 * ordered by note; the key components are made later, by InitAsynchronouslyAtTheEnd, and
 * LayoutKeys then sizes them to the keyboard's height. The keys make no sound decision themselves:
 * the keyboard listens to each of them and picks note and velocity. The notes held by the mouse
 * are kept by the key where the press began, so a drag can change the note and the release still
 * finds it.
 */
#include "jucevelquinlib/src/widgets/Keyboard.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/Keyboard";
constexpr char kImgOn[] = "img-on";
constexpr char kImgOff[] = "img-off";
constexpr char kImgHoverOn[] = "img-hover-on";
constexpr char kImgHoverOff[] = "img-hover-off";

// Returns a reference, so callers can pass its address on without a null check of their own; a
// missing attribute ends in an exception here.
const XmlAttribute& Required(XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    if (attribute == nullptr)
        throw CException(std::string("Attribute (") + name + ") required not defined", kSource, __LINE__);
    return *attribute;
}

// The non-empty pieces of the text between underscores.
std::vector<std::string> Pieces(const std::string& text)
{
    // "key_up_60_bounds_120" gives five pieces, and doubled, leading or trailing underscores add
    // none. Without a further underscore find gives npos, min turns it into the text's size, and
    // start then passes the size and ends the loop.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find('_', start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The step back from a white note to the white note below it; 0 for black notes.
std::int32_t PreviousWhiteStep(std::int32_t note)
{
    // Indexed by the note within the octave, C first: C and F step back 1 to B and E, the other
    // white notes 2, and the five zeros are the black notes.
    static constexpr std::int32_t kSteps[12] = {1, 0, 2, 0, 2, 1, 0, 2, 0, 2, 0, 2};
    // The remainder of a negative note is negative in C++, so 12 is added before the second
    // modulo: note -1 gives index 11 and a step of 2.
    return kSteps[((note % 12) + 12) % 12];
}

// A size times a scale, truncated; 0 when the result has no integer value.
std::int32_t Scaled(std::int32_t size, float scale)
{
    // Computed as double and range-checked before the cast, since converting an out-of-range
    // floating value to an integer is undefined. A size of 25 at scale 0.5 gives 12.5, so 12.
    const double value = static_cast<double>(size) * static_cast<double>(scale);
    return FitsInt32(value) && std::isfinite(value) ? static_cast<std::int32_t>(value) : 0;
}

// The pixel size of the key's image file, 0 x 0 when it cannot be read.
void ImageFileSize(const SmartComponent& key, const char* image, std::int32_t& width, std::int32_t& height)
{
    const std::string path = VelquinImageManager::Instance().ResolveImagePath(key.GetImageName(image));
    if (!VelquinImageManager::ReadImageSize(path, width, height))
        width = height = 0;
}

} // namespace

// ---- IKeyboard ----

std::int32_t IKeyboard::VelocityFromRatio(float ratio)
{
    if (!(ratio >= kVelocityToValue)) // NaN from a key of no height too
        ratio = kVelocityToValue;
    // A positive y over a height of 0 gives infinity, which is cut to 1 here and so becomes 127.
    // Inside the range the product below is truncated: 0.5 gives 63.5, so 63.
    if (ratio > 1.0f)
        ratio = 1.0f;
    return static_cast<std::int32_t>(ratio * 127.0f);
}

// Rests on the step table: only black notes have no step. Note 61 has index 1 and step 0, so it is
// black.
bool IKeyboard::IsBlackNote(std::int32_t note)
{
    return PreviousWhiteStep(note) == 0;
}

// ---- KeyboardKey ----

KeyboardKey::KeyboardKey(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId,
                         std::int32_t note)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
}

// Sends one velocity as a complete gesture, so a press and its release are two separate gestures;
// velocity 0 is the release. The value goes through the button's SetValueOnActive, while
// ReleaseAllNotes writes to the controller directly.
void KeyboardKey::SendVelocity(std::int32_t velocity)
{
    IParameterController* controller = GetParameterController(-1);
    const float value = static_cast<float>(velocity) * kVelocityToValue;
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Keyboard key clicked, param:", controller->GetName(),
         " velocity:", FormatNumber(value, NumberFormat::kGeneral, 6));
    controller->BeginEdit();
    SetValueOnActive(value, true);
    controller->EndEdit();
}

// Names the SmartComponent version explicitly, so no press handling from ButtonControlled runs
// here; the note is started by the keyboard, which knows where on the key the mouse is. mouseUp
// does the same for the release.
void KeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
}

void KeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

// ---- Keyboard ----

Keyboard* Keyboard::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::string folder = ApplyStringAliases(
        AttributeText(&Required(node, "img-path")), context.mStringConstants);
    // Runs on the text after alias replacement, so a size macro brought in by an alias is replaced
    // as well.
    folder = ReplaceAll(folder, kSizeMacro, VelquinImageManager::Instance().GetSize());
    // Both numbers are kept in 64 bits until their ranges are checked, so a value too large for 32
    // bits is reported instead of being cut to another note or count.
    const std::int64_t first =
        ParseLeadingInteger(AttributeText(&Required(node, "midi-first")));
    const std::int64_t count =
        ParseLeadingInteger(AttributeText(&Required(node, "nb-keys")));
    // No key at all leaves the layout without its first key.
    if (count < 1 || count > std::numeric_limits<std::int32_t>::max())
      throw CException("Keyboard " + name + ": nb-keys must be 1 or more (" +
                           AttributeText(node->first_attribute("nb-keys")) +
                           ")",
                       kSource, __LINE__);
    if (!FitsInt32(static_cast<double>(first)))
      throw CException("Keyboard " + name + ": midi-first out of range (" +
                           AttributeText(node->first_attribute("midi-first")) +
                           ")",
                       kSource, __LINE__);
    float scale = 1.0f;
    if (const XmlAttribute* a = node->first_attribute("scale-keys-pos-x"))
    {
      const double value = ParseLeadingDouble(AttributeText(a));
      if (!FitsFloat(value))
        throw CException("Keyboard " + name +
                             ": scale-keys-pos-x out of range (" +
                             AttributeText(a) + ")",
                         kSource, __LINE__);
      scale = static_cast<float>(value);
    }
    // An absent attribute, zero and negative numbers all count as off; only a number above zero
    // switches the option on.
    const auto flag = [&](const char* attribute) {
        const XmlAttribute* a = node->first_attribute(attribute);
        return a != nullptr && ParseLeadingInteger(AttributeText(a)) > 0;
    };
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const std::int32_t minimalSpacing =
        UIBuilderUtils::GetOptionalIntAttribute("minimal-spacing", node, style, 0, context);
    // The checks above make both narrowing casts lossless.
    return new Keyboard(name, folder, parameters.id, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count),
                        scale, context.mBuilder, flag("fit"), flag("transparency"), flag("adjust-spacing"),
                        minimalSpacing);
}

// Reads the key files but makes no key component. The member list must set mKeyXScale and
// mImageFolder before the body runs, because ReadKeyImagesFolder uses both.
Keyboard::Keyboard(const std::string& name, const std::string& imageFolder, std::int32_t firstParamId,
                   std::int32_t firstNote, std::int32_t nbKeys, float keyXScale, IParameterControllerGenerator* generator,
                   bool fit, bool transparency, bool adjustSpacing, std::int32_t minimalSpacing)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mGenerator(generator), mFit(fit),
      mFirstParamId(firstParamId), mFirstNote(firstNote), mTransparency(transparency), mAdjustSpacing(adjustSpacing),
      mMinimalSpacing(minimalSpacing), mKeyXScale(keyXScale), mImageFolder(imageFolder)
{
    std::string found;
    std::string folder;
    // info.txt serves to locate the folder; its content is not read here. If it is not found,
    // folder stays empty and the directory iteration throws.
    if (Resources::Instance().FindFile(imageFolder + "/info.txt", found, true))
        folder = std::filesystem::path(found + imageFolder + "/info.txt").parent_path().string();
    ReadKeyImagesFolder(folder, nbKeys, firstNote);
    mMouseNotes.clear();
    // The map holds one entry per note, so 50 up and down files for 25 notes count as 25. Since
    // only notes from firstNote to firstNote + nbKeys - 1 are kept, a matching count also means
    // that no note is missing, which the parameter numbering in LoadKeysImages relies on.
    if (static_cast<std::int32_t>(mKeys.size()) != nbKeys)
        throw CException("Nb keys in xml (" + FormatNumber(nbKeys, NumberFormat::kFixed, 0) +
                             ") is different of nb resources files (" +
                             FormatNumber(static_cast<double>(mKeys.size()), NumberFormat::kFixed, 0) + ")",
                         kSource, __LINE__);
    if (!mKeys.empty() && mKeys.begin()->first != firstNote)
        throw CException("Midi Note found in xml (" + FormatNumber(firstNote, NumberFormat::kFixed, 0) +
                             ") is not in the file (" + FormatNumber(mKeys.begin()->first, NumberFormat::kFixed, 0) +
                             ")",
                         kSource, __LINE__);
}

// The listener goes first, so the final releases cannot call back into a keyboard that is being
// destroyed; the notes are released while the keys still exist.
Keyboard::~Keyboard()
{
    for (auto& [note, info] : mKeys)
        if (info.key != nullptr)
            info.key->RemoveListener(this);
    ReleaseAllNotes();
}

// Fills mKeys from the file names alone. With a scale of 0.5, "key_up_60_bounds_120_139" gives
// note 60 a released x of 60; the sixth piece is not read, as the width later comes from the image
// itself.
void Keyboard::ReadKeyImagesFolder(const std::string& folder, std::int32_t nbKeys, std::int32_t firstNote)
{
    mKeys.clear();
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.is_directory())
            continue;
        const std::string stem = entry.path().stem().string();
        const std::vector<std::string> pieces = Pieces(stem);
        if (pieces.empty())
            throw std::out_of_range("Keyboard bitmap name has no piece : " + entry.path().string());
        if (pieces[0] == "info")
            continue;
        // Any other file in the folder, apart from those starting with "info", stops the
        // construction, even when its note would lie outside the keyboard.
        if (pieces.size() < 5 || pieces[0] != "key" || pieces[3] != "bounds" ||
            (pieces[1] != "up" && pieces[1] != "down"))
            throw CException("Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND " +
                                 entry.path().string(),
                             kSource, __LINE__);
        const std::int32_t note = ParseDecimalInt(pieces[2]);
        // One folder may hold more notes than the keyboard shows: with first note 36 and 25 keys,
        // 36 to 60 are kept. The sum is made in 64 bits because a first note near the 32-bit limit
        // would overflow.
        if (note < firstNote || static_cast<std::int64_t>(note) >= static_cast<std::int64_t>(firstNote) + nbKeys)
            continue;
        const std::int32_t x = Scaled(ParseDecimalInt(pieces[4]), mKeyXScale);
        // Directory order is unspecified, so whichever of the two files comes first creates the
        // entry and the other completes it.
        KeyInfo& info = mKeys[note];
        // Named as the resource folders find it: the image cache resolves names through them.
        const std::string path = mImageFolder + "/" + entry.path().filename().string();
        if (pieces[1] == "up")
        {
            info.releasedPath = path;
            info.releasedX = x;
        }
        else
        {
            info.pressedPath = path;
            info.pressedX = x;
        }
    }
}

// Null has two meanings: the note is not on this keyboard, or its component has not been made yet.
KeyboardKey* Keyboard::GetKey(std::int32_t note) const
{
    const auto found = mKeys.find(note);
    return found == mKeys.end() ? nullptr : found->second.key;
}

// The order matters: ReleaseAllNotes reaches the controllers through the key pointers, so these
// are cleared only after it, and before the components they point to are deleted.
void Keyboard::InitAsynchronouslyAtTheEnd()
{
    // A rebuild: the notes of the old keys go silent before their keys go.
    for (auto& [note, info] : mKeys)
        if (info.key != nullptr)
            info.key->RemoveListener(this);
    ReleaseAllNotes();
    for (auto& [note, info] : mKeys)
        info.key = nullptr;
    DeleteOwnedChildren();
    LoadKeysImages();
}

// Works in two passes: the first makes and checks every key, the second hands them to the
// keyboard. If the first throws, the key pointers in mKeys are still null.
void Keyboard::LoadKeysImages()
{
    const std::string name = getName().toStdString();
    // Held here until every key is made: a key that fails takes the others with it.
    std::vector<std::unique_ptr<KeyboardKey>> made;
    std::int32_t index = 0;
    for (auto& [note, info] : mKeys)
    {
        // The map is ordered and has no gaps, so index equals note minus first note: with first
        // parameter 100 and first note 36, note 38 drives parameter 102.
        auto key = std::make_unique<KeyboardKey>(name + "_" + FormatNumber(note, NumberFormat::kFixed, 0), mGenerator,
                                                 mFirstParamId + index, note);
        key->SetHoverColour(juce::Colour(0x00FFFFFFu));
        key->SetClickOnMouseDown(true);
        if (key->GetParameterController(-1)->IsDiscrete() != 0)
            throw CException("Do not use a discrete parameter for Keyboard keys - it makes the top part of the keys "
                             "inactive due to a velocity < 0.5",
                             "Velquin::JuceVelquinLib::KeyboardKey::KeyboardKey", __LINE__);
        // The hover state uses the same picture as the normal one. Only the normal image is
        // required; the result for the hover image is ignored.
        const auto image = [&](const char* keyName, const char* hoverName, const std::string& path) {
            if (!key->AddImage(keyName, path, true))
                throw CException("Can't find image " + path + " for keyboard " + name,
                                 "Velquin::JuceVelquinLib::Keyboard::LoadKeysImages", __LINE__);
            key->AddImage(hoverName, path, false);
        };
        image(kImgOn, kImgHoverOn, info.pressedPath);
        image(kImgOff, kImgHoverOff, info.releasedPath);
        made.push_back(std::move(key));
        ++index;
    }
    const KeyInfo& first = mKeys.at(mFirstNote);
    // Shifts the row so that the leftmost edge of the first key is at 0: pressed 118 and released
    // 120 become 0 and 2. On a rebuild the stored positions are already shifted, the minimum is 0
    // and nothing moves twice.
    mLeftOffset = std::min(first.pressedX, first.releasedX);
    const std::int32_t half = static_cast<std::int32_t>(mKeys.size()) / 2;
    index = 0;
    for (auto& [note, info] : mKeys)
    {
        info.key = made[static_cast<std::size_t>(index)].release();
        info.pressedX -= mLeftOffset;
        info.releasedX -= mLeftOffset;
        info.key->AddListener(this);
        info.key->setVisible(true);
        addAndMakeVisible(info.key);
        // With transparency the stack is highest in the middle: of 25 keys, 0 to 11 each go above
        // the one before, and 12 to 24 each go behind it. Without it every key goes behind its
        // lower neighbour, leaving the first on top.
        if (mTransparency && index < half)
            info.key->toFront(false);
        else
            info.key->toBack();
        std::int32_t width = 0;
        std::int32_t height = 0;
        ImageFileSize(*info.key, kImgOff, width, height);
        info.key->setBounds(info.releasedX, 0, width, height);
        AddOwnedChild(info.key);
        ++index;
    }
    // Must come before the view update below, since it fills the bounds that
    // onSmartComponentStateChanged applies to a key whose state changes.
    LayoutKeys();
    // Keys held by the host before they existed show pressed.
    for (auto& [note, info] : mKeys)
        info.key->UpdateViewFromModel(-1);
}

// Scales each key's pressed and released image to the keyboard's height, then optionally evens out
// the gaps between white keys. The horizontal positions are taken as they are; only widths and
// heights change.
void Keyboard::LayoutKeys()
{
    // Before the keyboard has its size the keys keep their images' sizes, to be scaled once it has one.
    if (getHeight() <= 0)
        return;
    const float height = static_cast<float>(getHeight());
    for (auto& entry : mKeys)
    {
        KeyInfo& info = entry.second;
        if (info.key == nullptr || info.key->getWidth() <= 0)
            continue;
        info.pressedKeyX = info.releasedKeyX = info.key->getX();
        const auto size = [&](const char* image, std::int32_t& w, std::int32_t& h) {
            std::int32_t iw = 0;
            std::int32_t ih = 0;
            ImageFileSize(*info.key, image, iw, ih);
            // The width follows the same factor: an image of 30 x 200 on a keyboard 100 high gets
            // 0.5 and becomes 15 x 100. An unreadable image gives 0 x 0.
            const float s = ih > 0 ? height / static_cast<float>(ih) : 0.0f;
            w = Scaled(iw, s);
            h = Scaled(ih, s);
        };
        size(kImgOn, info.pressedWidth, info.pressedHeight);
        size(kImgOff, info.releasedWidth, info.releasedHeight);
        info.key->setBounds(info.releasedKeyX, 0, info.releasedWidth, info.releasedHeight);
    }
    if (!mAdjustSpacing)
        return;
    // Finds the next white key below a white one, skipping the black key between. Null for black
    // notes and when the lower key is not on the keyboard, so those take no part in the spacing.
    const auto previous = [&](std::int32_t note) -> KeyInfo* {
        const std::int32_t step = PreviousWhiteStep(note);
        if (step == 0)
            return nullptr;
        const auto found = mKeys.find(note - step);
        return found == mKeys.end() || found->second.key == nullptr ? nullptr : &found->second;
    };
    std::int32_t minimum = 1000;
    for (auto& [note, info] : mKeys)
        if (const KeyInfo* before = previous(note))
            minimum = std::min(minimum, info.pressedKeyX - (before->pressedKeyX + before->pressedWidth));
    // The common gap is the smallest one found, but not less than mMinimalSpacing: gaps of 3, 5
    // and 2 with a minimum of 0 give 2. The starting value of 1000 remains only when no pair has a
    // smaller gap.
    const std::int32_t target = std::max(minimum, mMinimalSpacing);
    for (auto& [note, info] : mKeys)
    {
        KeyInfo* before = previous(note);
        if (before == nullptr)
            continue;
        // The lower key absorbs the difference and no key moves: at gap 5 and target 2, a width of
        // 20 becomes 23. Each white key is the lower one of at most one pair, so correcting one
        // gap does not alter another.
        const std::int32_t gap = info.pressedKeyX - (before->pressedKeyX + before->pressedWidth);
        if (gap == target)
            continue;
        // A spacing wider than the key leaves it no width rather than a negative one.
        before->pressedWidth = std::max(0, before->pressedWidth + gap - target);
        before->releasedWidth = std::max(0, before->releasedWidth + gap - target);
        before->key->setBounds(before->releasedKeyX, 0, before->releasedWidth, before->releasedHeight);
    }
}

void Keyboard::UpdateChildrenBounds()
{
    // The base class goes first because LayoutKeys reads the keys' x positions as it leaves them,
    // then replaces their sizes.
    SmartComponent::UpdateChildrenBounds();
    LayoutKeys();
}

void Keyboard::enablementChanged()
{
    SmartComponent::enablementChanged();
    // A key disabled under the mouse gets no mouse up: its note would stay held.
    if (!isEnabled())
        ReleaseAllNotes();
}

// Lower on the key is louder. A pressed black key counts double, reaching full velocity at half
// its height: y 30 of 100 gives 76, against 38 on a white key. With plain set, black keys are not
// doubled.
std::int32_t Keyboard::GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y, std::int32_t height)
{
    const float ratio = static_cast<float>(y) / static_cast<float>(height);
    return VelocityFromRatio(blackKey && !plain ? 2.0f * ratio : ratio);
}

void Keyboard::LogDragReleaseNote(std::int64_t note)
{
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Drag kbd - release note ",
         FormatNumber(static_cast<double>(note), NumberFormat::kFixed, 0));
}

// fromNote is the key where the drag began, which after several moves is not the note just
// released.
void Keyboard::LogDragEvent(std::int64_t fromNote, std::int64_t toNote, std::int32_t velocity)
{
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Drag event from ",
         FormatNumber(static_cast<double>(fromNote), NumberFormat::kFixed, 0), " to ",
         FormatNumber(static_cast<double>(toNote), NumberFormat::kFixed, 0), "(velo:",
         FormatNumber(velocity, NumberFormat::kFixed, 0), ")");
}

void Keyboard::NoteOnMouse(std::int32_t note, std::int32_t velocity, std::int32_t parentKey)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.key == nullptr)
    {
        VLOG(LogChannel::kMidi, CLog::kError, "Midi Note sent not enabled on Keyboard", VLOG_NAMED("inKeyNum", note),
             VLOG_NAMED("inParentKey", parentKey));
        return;
    }
    // parentKey is the key that received the press, note the one now sounding; they differ after a
    // drag. The entry is made before the send, so anything run by the send already finds the note
    // held.
    mMouseNotes[parentKey] = note;
    found->second.key->SendVelocity(velocity);
}

void Keyboard::NoteOffMouse(std::int32_t parentKey)
{
    const auto sounding = mMouseNotes.find(parentKey);
    KeyboardKey* key = sounding == mMouseNotes.end() ? nullptr : GetKey(sounding->second);
    if (key == nullptr)
    {
        VLOG(LogChannel::kMidi, CLog::kError, "Midi Note sent not enabled on Keyboard",
             VLOG_NAMED("inParentKey", parentKey));
        return;
    }
    // Erased before the send, so a release triggered from within it does not end the same note
    // twice. The key was looked up earlier because the iterator is no longer valid after this
    // line.
    mMouseNotes.erase(sounding);
    key->SendVelocity(0);
}

void Keyboard::ReleaseAllNotes()
{
    std::map<std::int32_t, std::int32_t> sounding;
    // Empties the shared map before any controller is called: a nested call finds nothing left to
    // release, and changes to the map cannot disturb the loop.
    sounding.swap(mMouseNotes);
    for (const auto& [parent, note] : sounding)
        if (KeyboardKey* key = GetKey(note))
        {
            IParameterController* controller = key->GetParameterController(-1);
            controller->BeginEdit();
            controller->SetValue(0.0f, true);
            controller->EndEdit();
        }
}

void Keyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr || !key->isEnabled() || !isEnabled())
        return;
    const std::int32_t note = key->GetNote();
    // A press starts with the note as its own parent. The event's y is relative to the key, as the
    // velocity calculation needs.
    NoteOnMouse(note, GetVelocityFromPosition(IsBlackNote(note & 0xFF), false, event.y, key->getHeight()), note);
}

// JUCE sends the mouse up to the component that got the mouse down, so after a drag this is still
// the starting key, and its entry leads to the note that sounds now.
void Keyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    // A gesture already released (the keyboard was disabled meanwhile) has nothing left to end.
    if (key == nullptr || mMouseNotes.count(key->GetNote()) == 0)
        return;
    NoteOffMouse(key->GetNote());
}

void Keyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* start = dynamic_cast<KeyboardKey*>(component);
    if (start == nullptr || !isEnabled())
        return;
    // Drag events are relative to the key where the drag began, even outside it, so its position
    // is added to get keyboard coordinates.
    const juce::Point<int> point = event.getPosition() + start->getPosition();
    auto* under = dynamic_cast<KeyboardKey*>(getComponentAt(point));
    // Between keys or outside the keyboard the last note simply goes on sounding.
    if (under == nullptr)
        return;
    const std::int32_t startNote = start->GetNote();
    const auto sounding = mMouseNotes.find(startNote);
    // Moving within the sounding key does not retrigger it. After a release caused by disabling,
    // there is no entry and the drag stays silent until a new press.
    if (sounding == mMouseNotes.end() || under->GetNote() == sounding->second)
        return;
    LogDragReleaseNote(sounding->second);
    // The old note must end before the new one starts, because both use the same map entry. Press
    // 60 and drag to 62: the entry for 60 is erased, then set to 62, and the mouse up on key 60
    // releases 62.
    NoteOffMouse(startNote);
    const std::int32_t y = event.getPosition().y + start->getY() - under->getY();
    // Plain, so a black key entered by dragging gets half the velocity that a press at the same
    // height would give, until the press reaches its maximum.
    const std::int32_t velocity = GetVelocityFromPosition(false, true, y, under->getHeight());
    LogDragEvent(startNote, under->GetNote(), velocity);
    NoteOnMouse(under->GetNote(), velocity, startNote);
}

// The two images can differ in position and size, so the bounds computed by LayoutKeys are swapped
// with each toggle, whether the mouse or the parameter caused it.
void Keyboard::onSmartComponentStateChanged(SmartComponent* component)
{
    auto* key = dynamic_cast<KeyboardKey*>(component);
    if (key == nullptr)
        return;
    const auto found = mKeys.find(key->GetNote());
    if (found == mKeys.end())
        return;
    const KeyInfo& info = found->second;
    if (key->GetToggleState())
        key->setBounds(info.pressedKeyX, 0, info.pressedWidth, info.pressedHeight);
    else
        key->setBounds(info.releasedKeyX, 0, info.releasedWidth, info.releasedHeight);
}

} // namespace Velquin::JuceVelquinLib
