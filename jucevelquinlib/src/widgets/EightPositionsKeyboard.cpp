/*
 * Shows a piano keyboard made of images, where a key's picture depends on its own state and on the
 * keys to its left. The constructor scans the image folder into mKeys; InitAsynchronouslyAtTheEnd
 * then builds the key parts, listens to them and stacks them inside mTransformed, which works in
 * image pixels and is scaled to fit. Mouse events on a part become velocities written to that
 * key's parameter, with mActiveNotes linking the pressed key to the note it holds. State changes
 * come back through the listener and move the key and one right-hand neighbour to the matching
 * picture.
 */
#include "jucevelquinlib/src/widgets/EightPositionsKeyboard.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlNumbers.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kKeyFunction[] = "Velquin::JuceVelquinLib::EightPositionsKeyboardKey::EightPositionsKeyboardKey";

// The pieces of the text between underscores (empty ones dropped, as the folder names never hold them).
std::vector<std::string> Pieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size())
    {
        // The name lower_pos_3_x_120 gives lower, pos, 3, x and 120. When no underscore is left,
        // end is the text's size and start then passes it, which ends the loop.
        const std::size_t end = std::min(text.find('_', start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The entries of a folder sorted by name: the listing's own order differs between file systems.
std::vector<std::filesystem::directory_entry> SortedEntries(const std::string& folder)
{
    std::vector<std::filesystem::directory_entry> entries;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool IsWhite(std::uint32_t note)
{
    return !IKeyboard::IsBlackNote(static_cast<std::int32_t>(note % 12));
}

// The pixel size of an image file named under the resource folders, 0 x 0 when it cannot be read.
void ImageFileSize(const std::string& name, std::int32_t& width, std::int32_t& height)
{
    if (!VelquinImageManager::ReadImageSize(VelquinImageManager::Instance().ResolveImagePath(name), width, height))
        width = height = 0;
}

} // namespace

// ---- EightPositionsKeyboardKey ----

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& name, IParameterControllerGenerator* generator,
                                                     std::int32_t paramId, std::uint32_t note)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
    SetHoverColour(juce::Colour(0x00FFFFFFu));
    SetClickOnMouseDown(true);
    IParameterController* controller = GetParameterController(-1);
    if (controller != nullptr && controller->IsDiscrete() != 0)
        throw CException("Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part "
                         "of the keys inactive due to a velocity < 0.5",
                         kKeyFunction, __LINE__);
}

std::int32_t EightPositionsKeyboardKey::ComputePositionIndex() const
{
    // One bit per condition: the key itself 1, the black key on its left 2, the white key on its
    // left 4. A pressed D with C held is 1 + 4 = 5, which is the image file numbered 6, since
    // files count from 1.
    return (GetToggleState() ? 1 : 0) + (mLeftBlackKeyDown ? 2 : 0) + (mLeftWhiteKeyDown ? 4 : 0);
}

bool EightPositionsKeyboardKey::RefreshPosition()
{
    const std::int32_t index = ComputePositionIndex();
    // An invalid image is loaded again even when the index is unchanged, so the first call on a
    // new part fetches its picture.
    if (index == mPositionIndex && mImage.isValid())
        return false;
    mPositionIndex = index;
    ReloadPositionImage();
    return true;
}

void EightPositionsKeyboardKey::SetLeftWhiteKeyDown(bool down)
{
    // The exchange returns the old flag, so a repeated report of the same state costs no image
    // load.
    if (std::exchange(mLeftWhiteKeyDown, down) != down)
        RefreshPosition();
}

void EightPositionsKeyboardKey::SetLeftBlackKeyDown(bool down)
{
    if (std::exchange(mLeftBlackKeyDown, down) != down)
        RefreshPosition();
}

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(std::int32_t index) const
{
    // A key may come with fewer than eight images. A position beyond its list yields an empty
    // path, ReloadPositionImage then clears the picture, and hitTest refuses clicks until a
    // position with an image is reached.
    if (index < 0 || static_cast<std::size_t>(index) >= mPositionPaths.size())
    {
        VLOG(LogChannel::kInternal, CLog::kError,
             "[EightPositionsKeyboard] Trying to access an element at an invalid position, mPositionPaths size : ",
                  DecimalText(static_cast<std::int64_t>(mPositionPaths.size())), " , position : ", DecimalText(index));
        return {};
    }
    const std::string& path = mPositionPaths[static_cast<std::size_t>(index)];
    if (path.empty())
        VLOG(LogChannel::kInternal, CLog::kError,
             "[EightPositionsKeyboard] Position path is an empty string");
    return ReplaceAll(path, kSizeMacro, VelquinImageManager::Instance().GetSize());
}

void EightPositionsKeyboardKey::ReloadPositionImage()
{
    const std::string path = GetKeyPositionImagePath(mPositionIndex);
    mImage = path.empty() ? juce::Image() : VelquinImageManager::Instance().LoadImageFromFile(path);
    repaint();
}

void EightPositionsKeyboardKey::SendVelocity(std::int32_t velocity)
{
    IParameterController* controller = GetParameterController(-1);
    if (controller == nullptr)
        return;
    const float value = static_cast<float>(velocity) * kVelocityToValue;
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "EightPositionsKeyboard key clicked, param:", controller->GetName(),
         " velocity:", FormatNumber(value, NumberFormat::kGeneral, 6));
    // Each write is a complete gesture, so a press and its release are two of them; the keyboard's
    // mUndoStep spans both.
    controller->BeginEdit();
    SetValueOnActive(value, true);
    controller->EndEdit();
}

bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    VLOG(LogChannel::kGuiEvent, CLog::kNotice, "Down  on component ", getName().toStdString());
    // Before its first image a part takes no clicks: it shows nothing to click on.
    if (!mImage.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return false;
    // Maps the point from component to image pixels: on a part 20 wide with an image 40 wide, x =
    // 5 reads pixel 10. A pixel below alpha 64 lets the mouse through to the part behind, which is
    // how overlapping keys share an area. The getComponentAt call in the glissando relies on the
    // same test.
    const int px = static_cast<int>(static_cast<float>(mImage.getWidth()) / static_cast<float>(getWidth()) *
                                    static_cast<float>(x));
    const int py = static_cast<int>(static_cast<float>(mImage.getHeight()) / static_cast<float>(getHeight()) *
                                    static_cast<float>(y));
    if (px < 0 || py < 0 || px >= mImage.getWidth() || py >= mImage.getHeight())
        return false;
    return mImage.getPixelAt(px, py).getAlpha() >= 64;
}

void EightPositionsKeyboardKey::Draw(juce::Graphics& g)
{
    if (mImage.isValid())
        g.drawImage(mImage, 0, 0, getWidth(), getHeight(), 0, 0, mImage.getWidth(), mImage.getHeight());
}

// The keyboard writes the velocity; the button's own toggle would write 1 first.
void EightPositionsKeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
}

void EightPositionsKeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

// ---- EightPositionsKeyboard ----

EightPositionsKeyboard* EightPositionsKeyboard::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const XmlAttribute* pathAttribute = node->first_attribute("img-path");
    if (pathAttribute == nullptr)
        VTHROW("Attribute (img-path) required not defined");
    std::string folder = ApplyStringAliases(pathAttribute->value(), context.mStringConstants);
    folder = ReplaceAll(folder, kSizeMacro, VelquinImageManager::Instance().GetSize());
    const std::int32_t first = RequiredAtoiAttribute(node, "midi-first");
    const std::int32_t count = RequiredAtoiAttribute(node, "nb-keys");
    // Notes are MIDI notes: the stacking pass needs a first key, and no note lies past 127.
    if (count < 1 || first < 0 || first > 127 || count > 128 - first)
        VTHROW("EightPositionsKeyboard " + name + ": keys must be in [0,127] and nb-keys 1 or more (midi-first " +
               DecimalText(first) + ", nb-keys " + DecimalText(count) + ")");
    float scale = 1.0f;
    if (const XmlAttribute* a = node->first_attribute("scale-keys-pos-x"))
    {
        const double value = ParseLeadingDouble(a->value());
        // The negated comparison refuses NaN along with zero and negative values.
        if (!(value > 0.0) || !FitsFloat(value))
            VTHROW("EightPositionsKeyboard " + name + ": scale-keys-pos-x must be above 0 (" +
                   std::string(a->value()) + ")");
        scale = static_cast<float>(value);
    }
    const bool transparency = AtoiAttribute(node->first_attribute("transparency"), 0) > 0;
    // The keyboard gets the first parameter id only: key k uses that id plus k, so the parameters
    // must be consecutive in note order.
    auto keyboard = std::make_unique<EightPositionsKeyboard>(name, folder, parameters.id, first, count, context.mBuilder,
                                                             scale, transparency);
    if (const XmlAttribute* height = node->first_attribute("black-key-height"))
        keyboard->SetBlackKeyHeight(AtoiAttribute(height, 0));
    return keyboard.release();
}

EightPositionsKeyboard::EightPositionsKeyboard(const std::string& name, const std::string& imageFolder,
                                               std::int32_t firstParamId, std::int32_t firstNote, std::int32_t nbKeys,
                                               IParameterControllerGenerator* generator, float keyScale,
                                               bool transparency)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mGenerator(generator),
      mFirstParamId(firstParamId), mFirstNote(firstNote), mTransparency(transparency), mKeyScale(keyScale),
      mTransformed(name + "_Transformed"), mImageFolder(imageFolder), mUndoStep(generator)
{
    std::string found;
    std::string folder;
    // The file info.txt serves to locate the folder on disk; its content is not read here. The
    // scan needs the real directory, while mImageFolder keeps the name that the image manager
    // resolves.
    if (Resources::Instance().FindFile(imageFolder + "/info.txt", found, true))
        folder = std::filesystem::path(found + imageFolder + "/info.txt").parent_path().string();
    FillMapKeysInfos(folder, nbKeys, firstNote);
    // Notes outside the range are skipped and a note has one entry, so reaching nbKeys entries
    // means there is no gap. LoadKeysImages depends on this when it numbers the parameters by
    // counting keys.
    if (static_cast<std::int64_t>(mKeys.size()) != nbKeys)
        VTHROW("Nb keys in xml (" + DecimalText(nbKeys) + ") is different of nb resources files (" +
               DecimalText(static_cast<std::int64_t>(mKeys.size())) + ")");
    if (!mKeys.empty() && static_cast<std::int64_t>(mKeys.begin()->first) != firstNote)
        VTHROW("Midi Note found in xml (" + DecimalText(firstNote) + ") is not in the file (" +
               DecimalText(mKeys.begin()->first) + ")");
}

EightPositionsKeyboard::~EightPositionsKeyboard()
{
    // Notes go first, as they need their key parts to send the zero velocity. The parts live on in
    // mTransformed until the members are destroyed, and must no longer hold this object as a
    // listener by then.
    ReleaseAllNotes();
    DetachKeys();
}

void EightPositionsKeyboard::SetBlackKeyHeight(std::int32_t height)
{
    // Only stored here, because the ratio also needs the component's height, which
    // UpdateAfterChildrenLoading looks at.
    mBlackKeyHeight = height;
    mBlackKeyHeightGiven = true;
}

void EightPositionsKeyboard::FillMapKeysInfos(const std::string& folder, std::int32_t count, std::int32_t first)
{
    mKeys.clear();
    for (const std::filesystem::directory_entry& keyFolder : SortedEntries(folder))
    {
        if (!keyFolder.is_directory())
            continue;
        const std::string folderName = keyFolder.path().filename().string();
        const std::vector<std::string> pieces = Pieces(folderName);
        if (pieces.empty() || pieces[0] != "key")
        {
            VLOG(LogChannel::kGui, CLog::kError, "Folder found in EightPositionsKeyboard path is not a key : ",
                 folderName);
            // Ends the whole scan, not just this folder: keys that sort later stay unread, and the
            // constructor's count check throws if too few were found.
            break;
        }
        if (pieces.size() < 2)
            throw std::out_of_range("invalid vector subscript");
        const std::int64_t note = ParseDecimalInt(pieces[1]);
        // With first 48 and count 25, notes 48 to 72 are kept and a folder key_73 is skipped. The
        // sum is made in 64 bits so that it cannot overflow.
        if (note < first || note >= static_cast<std::int64_t>(first) + count)
            continue;
        // The entry exists from here on, so a folder without images still counts as a key.
        KeyImagesInfo& info = mKeys[static_cast<std::uint32_t>(note)];
        for (const std::filesystem::directory_entry& file : SortedEntries(keyFolder.path().string()))
        {
            const std::string path = mImageFolder + "/" + folderName + "/" + file.path().filename().string();
            const std::vector<std::string> parts = Pieces(file.path().stem().string());
            std::size_t at = 0; // the piece holding N
            bool lower = false;
            // Two name forms are accepted: lower_pos_3_x_120 has N at piece 2 and pos_3_x_120 at
            // piece 1, with the x offset two pieces later in both. In the longer form, a first
            // word other than lower means the upper part.
            if (parts.size() >= 5 && parts[1] == "pos" && parts[3] == "x")
            {
                at = 2;
                lower = parts[0] == "lower";
            }
            else if (parts.size() >= 4 && parts[0] == "pos" && parts[2] == "x")
                at = 1;
            else
            {
                mKeys.clear();
                VTHROW("EightPositionsKeyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND " +
                       file.path().string());
            }
            const std::int32_t position = ParseDecimalInt(parts[at]);
            // Eight slots per key: a ninth position would be written past them.
            if (position < 1 || position > static_cast<std::int32_t>(kPositions))
            {
                mKeys.clear();
                VTHROW("EightPositionsKeyboard bitmap position not in 1..8 : " + file.path().string());
            }
            const auto slot = static_cast<std::size_t>(position - 1);
            (lower ? info.lowerPaths : info.upperPaths)[slot] = path;
            // Both parts of a key share one x per position, and the last file read sets it. In
            // name order lower_ comes before pos_ and upper_, so the upper part's offset stands.
            info.x[slot] = ParseDecimalInt(parts[at + 2]);
        }
    }
}

void EightPositionsKeyboard::UpdateAfterChildrenLoading()
{
    // A given height of 60 on a keyboard 100 high makes the ratio 0.6. With no component height
    // yet the ratio stays unknown, and ComputeBlackKeyRatio measures it at the first press of a
    // black key.
    if (mBlackKeyHeightGiven && getHeight() > 0)
    {
        mBlackKeyRatio = static_cast<float>(mBlackKeyHeight) / static_cast<float>(getHeight());
        mBlackKeyRatioKnown = true;
    }
}

void EightPositionsKeyboard::DetachKeys()
{
    for (auto& [note, info] : mKeys)
    {
        if (info.upper != nullptr)
            info.upper->RemoveListener(this);
        if (info.lower != nullptr)
            info.lower->RemoveListener(this);
    }
}

void EightPositionsKeyboard::InitAsynchronouslyAtTheEnd()
{
    // A rebuild: the notes of the old keys go silent before their keys go.
    ReleaseAllNotes();
    DetachKeys();
    // The deletion below frees the parts, so the pointers are cleared first and no later lookup
    // can reach a dead one.
    for (auto& [note, info] : mKeys)
        info.lower = info.upper = nullptr;
    mTransformed.DeleteOwnedChildren();
    DeleteOwnedChildren();
    LoadKeysImages();

    removeChildComponent(&mTransformed);
    mTransformed.setVisible(true);
    addAndMakeVisible(mTransformed);
    mTransformed.toFront(false);
    const std::size_t half = mKeys.size() / 2;
    std::size_t k = 0;
    for (auto& [note, info] : mKeys)
    {
        // This is the base order, refined further down. With transparency the lower half is raised
        // key by key and the rest pushed back key by key, which leaves the middle keys on top.
        // Without it each key goes behind the one before, and the first key ends on top.
        const bool front = mTransparency && k < half;
        for (EightPositionsKeyboardKey* part : {info.upper, info.lower})
        {
            if (part == nullptr)
                continue;
            part->AddListener(this);
            part->setVisible(true);
            mTransformed.addAndMakeVisible(part);
            if (front)
                part->toFront(false);
            else
                part->toBack();
        }
        UpdateKeyPosition(note);
        ++k;
    }
    // The width is that of the images before scaling; LayoutKeys sets the transform that fits it
    // to the component.
    mTransformed.setBounds(0, 0, mTotalImageWidth, getHeight());
    LayoutKeys();

    // Neighbours overlap: each key is brought in front of the ones it covers, from both ends inwards.
    const auto f = static_cast<std::uint32_t>(mFirstNote);
    const auto n = static_cast<std::uint32_t>(mKeys.size());
    // The last part raised lies on top, so the order of calls matters. For keys 60 to 64 the first
    // round raises the upper parts of 61 and 63, then the front parts of 60 and 64; the second
    // raises the upper part of 62. Inner keys thus end above outer ones.
    for (std::uint32_t i = 0; i < n / 2; ++i)
    {
        BringToFront(f + i + 1, false);
        if (n >= 2 + i)
            BringToFront(f + n - 2 - i, false);
        BringToFront(f + i, true);
        BringToFront(f + n - 1 - i, true);
        // Between two white neighbours such as E and F, the front part just raised would lie over
        // the inner key, whose upper part is therefore raised once more.
        if (IsWhite(f + i) && IsWhite(f + i + 1))
            BringToFront(f + i + 1, false);
        if (n >= 2 + i && IsWhite(f + n - 1 - i) && IsWhite(f + n - 2 - i))
            BringToFront(f + n - 2 - i, false);
    }
    if (IsWhite(f + n / 2))
        BringToFront(f + n / 2, true);
    // Keys held by the host before they existed show pressed.
    for (auto& [note, info] : mKeys)
        for (EightPositionsKeyboardKey* part : {info.upper, info.lower})
            if (part != nullptr)
                part->UpdateViewFromModel(-1);
}

void EightPositionsKeyboard::BringToFront(std::uint32_t note, bool lower)
{
    // A note outside the keyboard or a missing part is skipped quietly. The stacking pass counts
    // on it, as black keys have no front part.
    const auto found = mKeys.find(note);
    if (found == mKeys.end())
        return;
    if (EightPositionsKeyboardKey* part = lower ? found->second.lower : found->second.upper)
        part->toFront(false);
}

void EightPositionsKeyboard::LoadKeysImages()
{
    const std::string name = getName().toStdString();
    // Held here until every part is made: a part that fails takes the others with it.
    std::vector<std::unique_ptr<EightPositionsKeyboardKey>> made;
    std::vector<std::pair<KeyImagesInfo*, std::pair<EightPositionsKeyboardKey*, EightPositionsKeyboardKey*>>> parts;
    std::int32_t k = 0;
    mTotalImageWidth = 0;
    for (auto& [note, info] : mKeys)
    {
        const std::string prefix = name + "_" + DecimalText(note) + "_";
        std::unique_ptr<EightPositionsKeyboardKey> lower;
        // Only white keys with a front image for the first position have a front part.
        if (IsWhite(note) && !info.lowerPaths[0].empty())
            lower = std::make_unique<EightPositionsKeyboardKey>(prefix + "Lower", mGenerator, mFirstParamId + k, note);
        auto upper = std::make_unique<EightPositionsKeyboardKey>(prefix + "Upper", mGenerator, mFirstParamId + k, note);
        // Stops at the first gap: mPositionPaths is indexed by position, and leaving one out would
        // shift the later pictures. Images 1, 2 and 4 therefore give a list of two.
        for (std::size_t i = 0; i < kPositions && !info.upperPaths[i].empty(); ++i)
        {
            upper->mPositionPaths.push_back(info.upperPaths[i]);
            ImageFileSize(info.upperPaths[i], info.width[i], info.upperHeight[i]);
            // Takes the farthest right edge over all positions, not just the resting one. An image
            // at x = 300 with a width of 40 needs 340.
            mTotalImageWidth = std::max(mTotalImageWidth, info.x[i] + info.width[i]);
            if (lower == nullptr)
                continue;
            // One path per position of the key, so that a missing front image is a logged empty slot.
            lower->mPositionPaths.push_back(info.lowerPaths[i]);
            if (!info.lowerPaths[i].empty())
                ImageFileSize(info.lowerPaths[i], info.width[i], info.lowerHeight[i]);
        }
        parts.push_back({&info, {lower.get(), upper.get()}});
        if (lower != nullptr)
            made.push_back(std::move(lower));
        made.push_back(std::move(upper));
        ++k;
    }
    // The pointers are published once every part exists, and ownership then passes to
    // mTransformed. A throw while parts are being made leaves them null, as the caller set them.
    for (auto& [info, pair] : parts)
        std::tie(info->lower, info->upper) = pair;
    for (auto& part : made)
        mTransformed.AddOwnedChild(part.release());
}

void EightPositionsKeyboard::UpdateKeyPosition(std::uint32_t note)
{
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.upper == nullptr)
        return;
    KeyImagesInfo& info = found->second;
    info.upper->RefreshPosition();
    if (info.lower != nullptr)
        info.lower->RefreshPosition();
    // The upper part's position places both parts, which share x and width and differ in height.
    // The numbers are image pixels; the transform on mTransformed does the scaling.
    const std::int32_t index = info.upper->GetPositionIndex();
    if (index < 0 || index >= static_cast<std::int32_t>(kPositions))
        return;
    const auto i = static_cast<std::size_t>(index);
    info.upper->setBounds(info.x[i], 0, info.width[i], info.upperHeight[i]);
    if (info.lower != nullptr)
        info.lower->setBounds(info.x[i], 0, info.width[i], info.lowerHeight[i]);
}

void EightPositionsKeyboard::LayoutKeys()
{
    for (auto& [note, info] : mKeys)
    {
        UpdateKeyPosition(note);
        // A change of GUI size picks up the images of the new size.
        for (EightPositionsKeyboardKey* part : {info.upper, info.lower})
            if (part != nullptr)
                part->ReloadPositionImage();
    }
    // Images 1800 pixels wide on a component 900 wide give 0.5, which mKeyScale then multiplies.
    mFitScale = mTotalImageWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mTotalImageWidth) : 1.0f;
    const float s = mFitScale * mKeyScale;
    // A component width of zero gives scale 0, a transform with no inverse to map mouse positions
    // back, so the last usable one is kept.
    if (s > 0.0f && std::isfinite(s))
        mTransformed.setTransform(juce::AffineTransform::scale(s, s));
    mTransformed.repaint();
    repaint();
}

void EightPositionsKeyboard::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Bounds can change before InitAsynchronouslyAtTheEnd has attached mTransformed, and until
    // then there are no parts to place.
    if (mTransformed.getParentComponent() == this)
        LayoutKeys();
}

void EightPositionsKeyboard::OnShowingChanged(bool showing)
{
    // A key hidden under the mouse gets no mouse up: its note would stay held.
    if (!showing)
        ReleaseAllNotes();
    SmartComponent::OnShowingChanged(showing);
}

void EightPositionsKeyboard::enablementChanged()
{
    SmartComponent::enablementChanged();
    // Presses and drags are ignored while disabled, so a held note is ended here and does not wait
    // for the mouse.
    if (!isEnabled())
        ReleaseAllNotes();
}

std::int32_t EightPositionsKeyboard::GetVelocityFromPosition(bool blackKey, bool plain, std::int32_t y,
                                                             std::int32_t height)
{
    float ratio = static_cast<float>(y) / static_cast<float>(height);
    // With plain set, a black key's position counts over the full height, like a white one's.
    if (blackKey && !plain)
        ratio /= mBlackKeyRatio;
    return VelocityFromRatio(ratio);
}

std::int32_t EightPositionsKeyboard::VelocityAt(const EightPositionsKeyboardKey& key, float y) const
{
    float ratio = y / static_cast<float>(key.getHeight());
    // A black key's visible part is shorter than its bounds, so the position is stretched to that
    // length: y = 30 on a height of 100 with a ratio of 0.6 counts as 0.5. The height is not zero
    // for a part under the mouse, because hitTest refuses empty ones.
    if (!IsWhite(key.GetNote()))
        ratio /= mBlackKeyRatio;
    return VelocityFromRatio(ratio);
}

void EightPositionsKeyboard::ComputeBlackKeyRatio(const EightPositionsKeyboardKey& key)
{
    // Marked as known before measuring, so an unusable image leaves the ratio at 1 and is not
    // tried again. The first black key pressed decides the ratio for all of them.
    mBlackKeyRatioKnown = true;
    mBlackKeyRatio = 1.0f;
    const juce::Image& image = key.GetPositionImage();
    if (!image.isValid() || image.getHeight() <= 0)
        return;
    bool opaqueSeen = false;
    // Looks for the first fully transparent row after an opaque one. An image 200 high and opaque
    // down to row 119 gives 120 / 200 = 0.6; one that is opaque to the bottom keeps 1.
    for (int row = 10; row < image.getHeight(); ++row)
    {
        bool opaque = false;
        for (int x = 0; x < image.getWidth() && !opaque; ++x)
            opaque = image.getPixelAt(x, row).getAlpha() > 0; // above 0.2 of 255: any alpha
        if (opaque)
            opaqueSeen = true;
        else if (opaqueSeen)
        {
            mBlackKeyRatio = static_cast<float>(row) / static_cast<float>(image.getHeight());
            return;
        }
    }
}

void EightPositionsKeyboard::NoteOnMouse(std::uint32_t keyNumber, std::int32_t velocity, std::uint32_t parentKey)
{
    const auto found = mKeys.find(keyNumber);
    if (found == mKeys.end() || found->second.upper == nullptr)
    {
        VLOG(LogChannel::kMidi, CLog::kError,
             "Midi Note sent not enabled on EightPositionsKeyboard", VLOG_NAMED("inKeyNum", keyNumber),
                  VLOG_NAMED("inParentKey", parentKey));
        return;
    }
    // The map is keyed by the key where the mouse went down, not by the sounding one: JUCE sends
    // drags and the release to the component that got the press, even after a glissando has moved
    // on.
    mActiveNotes[parentKey] = keyNumber;
    found->second.upper->SendVelocity(velocity);
}

void EightPositionsKeyboard::NoteOffMouse(std::uint32_t parentKey)
{
    const auto active = mActiveNotes.find(parentKey);
    // No key has this number, so a parent without a held note takes the same logged exit as an
    // unknown key. A mouse up after ReleaseAllNotes ends here.
    const std::uint32_t note = active == mActiveNotes.end() ? 0xFFFFFFFFu : active->second;
    const auto found = mKeys.find(note);
    if (found == mKeys.end() || found->second.upper == nullptr)
    {
        VLOG(LogChannel::kMidi, CLog::kError,
             "Midi Note sent not enabled on EightPositionsKeyboard", VLOG_NAMED("key", note));
        return;
    }
    // The entry is erased after the zero is sent, so a write that throws leaves the note for
    // ReleaseAllNotes to try again.
    found->second.upper->SendVelocity(0);
    mActiveNotes.erase(parentKey);
}

void EightPositionsKeyboard::ReleaseAllNotes()
{
    // The map is emptied before the first write, so whatever a write sets off finds no held note.
    const std::map<std::uint32_t, std::uint32_t> active = std::exchange(mActiveNotes, {});
    for (const auto& [parent, note] : active)
    {
        const auto found = mKeys.find(note);
        if (found == mKeys.end() || found->second.upper == nullptr)
            continue;
        // The destructor runs this too, and an exception leaving it would end the program.
        // Catching per note also lets the remaining notes be released after one fails.
        try
        {
            found->second.upper->SendVelocity(0);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": releasing a key failed: ", e.what());
        }
    }
    mUndoStep.Close();
}

void EightPositionsKeyboard::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr || !isEnabled())
        return;
    const std::uint32_t note = key->GetNote();
    if (!mBlackKeyRatioKnown && !IsWhite(note))
        ComputeBlackKeyRatio(*key);
    // The first glissando step compares against the press.
    mLastDragX = key->getX() + event.x;
    mLastDragY = key->getY() + event.y;
    // A second press before the release (another mouse button) ends the first.
    if (mActiveNotes.count(note) != 0)
        NoteOffMouse(note);
    // Opened before the first write and closed on mouse up once no note is held, so that press,
    // glissando and release fall into one step.
    mUndoStep.Open();
    NoteOnMouse(note, VelocityAt(*key, static_cast<float>(event.y)), note);
}

void EightPositionsKeyboard::onSmartComponentMouseUp(SmartComponent* component, const juce::MouseEvent&)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr)
        return;
    // This is the key where the press began; NoteOffMouse looks up which note it holds now.
    NoteOffMouse(key->GetNote());
    if (mActiveNotes.empty())
        mUndoStep.Close();
}

void EightPositionsKeyboard::onSmartComponentMouseDrag(SmartComponent* component, const juce::MouseEvent& event)
{
    auto* source = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (source == nullptr || !isEnabled())
        return;
    // These positions are in mTransformed's image pixels, while getComponentAt takes the
    // keyboard's own, hence the scaling: at s = 0.5, 420 becomes 210.
    const std::int32_t gx = source->getX() + event.x;
    const std::int32_t gy = source->getY() + event.y;
    const float s = mFitScale * mKeyScale;
    const juce::Point<int> p(static_cast<int>(static_cast<float>(gx) * s), static_cast<int>(static_cast<float>(gy) * s));
    auto* target = dynamic_cast<EightPositionsKeyboardKey*>(getComponentAt(p));
    if (target == nullptr)
        return;
    const std::uint32_t sourceNote = source->GetNote();
    const auto active = mActiveNotes.find(sourceNote);
    // Once the note was released, for instance by disabling the keyboard, dragging on does not
    // start it again; that takes a new press.
    if (active == mActiveNotes.end())
        return;
    const std::uint32_t held = active->second;
    const std::uint32_t to = target->GetNote();
    const std::int32_t ty = gy - target->getY();
    // The note changes only if the pointer moved towards the target since the last change: right
    // for a higher note, left for a lower one, down from black to white, up from white to black.
    // For the held note itself no case applies, so moving within a key does not strike it again.
    const bool step = (to > held && gx > mLastDragX) || (to < held && gx < mLastDragX) ||
                      (IsWhite(to) && !IsWhite(held) && ty > mLastDragY) ||
                      (!IsWhite(to) && IsWhite(held) && ty < mLastDragY);
    if (!step)
        return;
    // Set on a change only, so the next comparison is with the place of the last change and not
    // with the last event.
    mLastDragX = gx;
    mLastDragY = gy;
    Keyboard::LogDragReleaseNote(held);
    // Off must come before on: a parent has one entry, and NoteOnMouse would overwrite it, leaving
    // the old note without its zero velocity.
    NoteOffMouse(sourceNote);
    const std::int32_t velocity = VelocityAt(*target, static_cast<float>(ty));
    Keyboard::LogDragEvent(sourceNote, to, velocity);
    NoteOnMouse(to, velocity, sourceNote);
}

void EightPositionsKeyboard::onSmartComponentStateChanged(SmartComponent* component)
{
    auto* key = dynamic_cast<EightPositionsKeyboardKey*>(component);
    if (key == nullptr)
        return;
    key->RefreshPosition();
    const std::uint32_t note = key->GetNote();
    UpdateKeyPosition(note);
    const bool down = key->GetToggleState();
    // Finds the next white key, the one whose picture depends on this key. C skips C# and reaches
    // D, E reaches F, and C# reaches D as the black key on its left. Black keys therefore get
    // neither flag here.
    std::uint32_t neighbour = note + 1;
    if (IsWhite(note) && !IsWhite(neighbour) && mKeys.count(neighbour) != 0)
        neighbour = note + 2;
    const auto found = mKeys.find(neighbour);
    if (found == mKeys.end())
        return;
    // Both parts of the neighbour get the same flag, so that they choose the same position. A
    // repeated report is harmless, as the setters ignore an unchanged flag.
    for (EightPositionsKeyboardKey* part : {found->second.upper, found->second.lower})
    {
        if (part == nullptr)
            continue;
        if (IsWhite(note))
            part->SetLeftWhiteKeyDown(down);
        else
            part->SetLeftBlackKeyDown(down);
    }
    // A new position can have its own x and size, so the neighbour's bounds are set again after
    // its flags.
    UpdateKeyPosition(neighbour);
}

} // namespace Velquin::JuceVelquinLib
