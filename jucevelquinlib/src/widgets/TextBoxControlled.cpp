/*
 * Carries text between an edit box and one host parameter, in both directions. A committed change
 * arrives in NotifyTextChanged, which opens an edit gesture if none is open and writes either
 * bytes or a normalised item index. The way back runs through UpdateViewFromModel, which prints
 * the parameter's value and shows it without writing it again. All the paths that finish an edit
 * meet in EndGesture, and the mGestureOpen flag pairs each BeginEdit with one EndEdit.
 */
#include "jucevelquinlib/src/widgets/TextBoxControlled.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

TextBoxControlled::TextBoxControlled(const std::string& name, const TextBoxAttributes& attributes,
                                     IParameterControllerGenerator* generator, std::int32_t paramId)
    : TextBox(name, attributes), IViewControlled(generator, paramId, this)
{
}

TextBoxControlled::~TextBoxControlled()
{
    // The parameter side is a base class and still exists here, so a gesture left open by an
    // unfinished edit can be closed.
    EndGesture();
}

std::string TextBoxControlled::EncodeText(const std::string& text, TextBoxDataType type)
{
    if (type <= TextBoxDataType::LimitedString)
        return text;
    const bool hex = type == TextBoxDataType::Hex;
    const std::optional<std::int32_t> value = ReadTypedInt32(text, hex);
    if (!value)
        return {};
    // Shifting the unsigned pattern gives the same bytes on any platform: 258 becomes 02 01 00 00,
    // and -1 becomes four FF bytes.
    const auto pattern = static_cast<std::uint32_t>(*value);
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((pattern >> (8 * i)) & 0xFFu);
    return bytes;
}

std::string TextBoxControlled::TextOfModel()
{
    IParameterController& controller = *GetParameterController(-1);
    const bool hex = GetDataType() == TextBoxDataType::Hex;
    if (controller.IsDataParameter())
    {
        const ParamDataBlock block = controller.GetData();
        const char* bytes = static_cast<const char*>(block.data);
        // A fixed-size block is padded with zeros, so the text ends at the first zero byte, or at
        // the block's end when it is full.
        if (HoldsText())
            return bytes == nullptr ? std::string() : std::string(bytes, std::find(bytes, bytes + block.size, '\0'));
        // A block shorter than four bytes leaves the high bytes zero, and no data at all reads as
        // 0. The bytes 10 27 00 00 give 0x2710, shown as 10000.
        std::uint32_t pattern = 0;
        for (std::size_t i = 0; i < 4 && i < block.size && bytes != nullptr; ++i)
            pattern |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
        return PrintInt32(static_cast<std::int32_t>(pattern), hex);
    }
    const std::int32_t n = controller.GetNbDiscreteValues();
    std::int32_t index = 0;
    if (n >= 1)
    {
        // WriteDiscrete stores k / (n - 1), and this gets k back: with n = 4, item 2 is stored as
        // 0.667, and 4 * 0.667 = 2.67 floors to 2. The last item is stored as 1.0 and gives 4,
        // hence the clamp to 3.
        const double scaled = std::floor(static_cast<double>(n) * static_cast<double>(controller.GetValue()));
        index = static_cast<std::int32_t>(std::clamp(scaled, 0.0, static_cast<double>(n - 1)));
    }
    return PrintInt32(index + GetDiscreteOffset(), hex);
}

void TextBoxControlled::UpdateViewFromModel(std::int32_t)
{
    ShowModelText(TextOfModel());
}

void TextBoxControlled::NotifyTextChanged()
{
    // A listener called by the base class may delete the box, so no member may be touched before
    // this check.
    const juce::Component::BailOutChecker alive(this);
    TextBox::NotifyTextChanged();
    if (alive.shouldBailOut())
        return;
    IParameterController& controller = *GetParameterController(-1);
    // A change the box makes on its own is written inside a gesture of its own.
    const bool ownGesture = !mGestureOpen && !IsUserChange();
    // The gesture stays open across keystrokes, so a whole typed edit reaches the host as one.
    // BeginEdit has to precede the first write.
    if (!mGestureOpen)
    {
        controller.BeginEdit();
        mGestureOpen = true;
    }
    if (controller.IsDataParameter())
        WriteData(controller);
    else
        WriteDiscrete(controller);
    if (ownGesture && !alive.shouldBailOut())
        EndGesture();
}

void TextBoxControlled::WriteData(IParameterController& controller)
{
    // Reads the committed text; TextBox::GetText would return what the editor holds.
    std::string bytes = EncodeText(SmartComponent::GetText(), GetDataType());
    // A name takes its whole text (the box's "max-length" limits it); a fixed size keeps its size, a text
    // cut at a whole character.
    if (!controller.IsVariableSize())
    {
        // With a size of 4, a three-letter text followed by a two-byte character is cut to three
        // bytes and padded with one zero. An empty encoding becomes all zeros.
        const std::size_t size = controller.GetData().size;
        if (HoldsText())
            bytes.resize(Utf8CutLength(bytes, size));
        bytes.resize(size, '\0');
    }
    controller.SetData(bytes.data(), bytes.size(), true);
}

void TextBoxControlled::WriteDiscrete(IParameterController& controller)
{
    const std::string& text = SmartComponent::GetText();
    std::int32_t value = 0;
    bool tooBig = false;
    // Nine characters keep a decimal number within 32 bits. A text that is empty, longer or
    // without a number writes nothing, and the box returns to the parameter's value.
    if (text.empty() || text.size() > 9 || !ReadInt32(text, GetDataType() == TextBoxDataType::Hex, value, tooBig))
    {
        UpdateViewFromModel(-1);
        return;
    }
    // With an offset of 1 and 8 items, a typed 9 becomes index 8, is clamped to 7 and is sent as 7
    // / 7 = 1.0.
    value -= GetDiscreteOffset();
    const std::int32_t n = controller.GetNbDiscreteValues();
    const bool clamped = value < 0 || value >= n;
    // The upper limit is applied first, so a parameter without items still ends at 0 and not at
    // -1.
    value = std::max(std::min(value, n - 1), 0);
    const float normalised = n > 1 ? static_cast<float>(value) / static_cast<float>(n - 1) : 0.0f;
    SetValueOnActive(normalised, clamped);
}

void TextBoxControlled::NotifyEditFinished(bool validated)
{
    // Listeners hear of the end while the gesture is still open, so a text they set in reply is
    // written before it closes. They may also delete the box.
    const juce::Component::BailOutChecker alive(this);
    TextBox::NotifyEditFinished(validated);
    if (!alive.shouldBailOut())
        EndGesture();
}

void TextBoxControlled::textEditorFocusLost(juce::TextEditor& editor)
{
    const juce::Component::BailOutChecker alive(this);
    TextBox::textEditorFocusLost(editor);
    // However the focus went, the edit is over for the host.
    if (!alive.shouldBailOut())
        EndGesture();
}

void TextBoxControlled::enablementChanged()
{
    TextBox::enablementChanged();
    if (!IsEditable())
        EndGesture();
}

void TextBoxControlled::OnParamIdChanging(std::size_t)
{
    // Has to run while the old parameter is still the current one, because EndGesture asks for the
    // current controller.
    EndGesture();
}

void TextBoxControlled::EndGesture()
{
    // Return followed by the loss of focus comes here twice; the second call finds nothing to
    // close.
    if (!mGestureOpen)
        return;
    // Cleared before the call, so that anything EndEdit sets off that leads back here does not end
    // the gesture a second time.
    mGestureOpen = false;
    GetParameterController(-1)->EndEdit();
}

} // namespace Velquin::JuceVelquinLib
