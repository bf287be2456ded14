// Applying a resolution: the root size, the drawing scale, the popup-menu font and the image size.
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <cstdlib>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

// The percentage that a text such as "90%" names: the text without its last character, read as a
// decimal integer. Absent (no digits, or not above 0) gives false.
bool ReadPercentage(const std::string& text, int& percentage)
{
    if (text.size() < 2)
        return false;
    const std::string number = text.substr(0, text.size() - 1);
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
    if (end == number.c_str() || value <= 0 || value > 100000)
        return false;
    percentage = static_cast<int>(value);
    return true;
}

const ResolutionEntry* FindEntry(const std::vector<ResolutionEntry>& entries, const std::string& name)
{
    for (const ResolutionEntry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Clears the busy flag on every way out.
struct BusyScope
{
    explicit BusyScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~BusyScope() { mFlag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool& mFlag;
};

void LogInvalidName(const std::string& name)
{
    VLOG(LogChannel::kGui, CLog::kError, "Resolution " + name + " Invalid name, should be of type 90% ");
}

} // namespace

void UIBuilder::SetResolution(const ResolutionEntry& resolution)
{
    if (mResolutionBusy)
        return;
    const BusyScope busy(mResolutionBusy);
    const auto& entries = mContext.mResolutions;
    const ResolutionEntry* entry = FindEntry(entries, resolution.name);
    if (entry == nullptr)
    {
        mContext.mCurrentResolution = resolution.name;
        if (!resolution.name.empty())
            VLOG(LogChannel::kGui, CLog::kError, "Resolution " + resolution.name + " not found in UIBuilder");
        if (!entries.empty())
            mRootComponent->setSize(entries.back().width, entries.back().height);
        return;
    }
    // A name or path that is no percentage would give no scale: refused before anything changes.
    for (const std::string* text : {&entry->name, &entry->path, &entries.back().name})
    {
        int percentage = 0;
        if (!ReadPercentage(*text, percentage))
        {
            LogInvalidName(*text);
            return;
        }
    }
    mContext.mCurrentResolution = resolution.name;
    if (IParameterController* size = GetGuiSizeController())
    {
        const std::int32_t steps = size->GetNbDiscreteValues() - 1;
        const float target = steps > 0 ? static_cast<float>(entry - entries.data()) / static_cast<float>(steps) : 0.0f;
        if (size->GetValue() != target)
            size->SetValue(target, false);
    }
    UpdateImageSizeForResolution();
    UpdateRootCompSize();
}

void UIBuilder::UpdateRootCompSize()
{
    const auto& entries = mContext.mResolutions;
    const ResolutionEntry* entry = FindEntry(entries, mContext.mCurrentResolution);
    int percentage = 0;
    if (entry == nullptr || !ReadPercentage(entry->name, percentage))
    {
        LogInvalidName(mContext.mCurrentResolution);
        return;
    }
    if (mContext.mSlotIndex != 0)
        return;
    int reference = 0;
    if (!ReadPercentage(entries.back().name, reference))
    {
        LogInvalidName(entries.back().name);
        return;
    }
    const float scale = static_cast<float>(percentage) / static_cast<float>(reference);
    mContext.mScale = scale;
    if (OpenGLRenderContext* render = mRootComponent->GetRenderContext())
        render->SetScale(scale);
    mRootComponent->SetSize(entry->width, entry->height);
    ALookAndFeel& look = ALookAndFeel::Instance();
    juce::Font font = look.GetTextFont();
    look.SetPopupMenuFont(font.withHeight(font.getHeight() * scale));
}

void UIBuilder::UpdateImageSizeForResolution()
{
    const auto& entries = mContext.mResolutions;
    const ResolutionEntry* entry = FindEntry(entries, mContext.mCurrentResolution);
    int percentage = 0;
    if (entry == nullptr || !ReadPercentage(entry->name, percentage))
        return;
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(
        mRootComponent->getTopLevelComponent()->getScreenBounds(), false);
    const float displayScale = display != nullptr && display->scale > 0.0 ? static_cast<float>(display->scale) : 1.0f;
    for (const ResolutionEntry& candidate : entries)
    {
        int pathPercentage = 0;
        if (!ReadPercentage(candidate.path, pathPercentage))
            continue;
        if (static_cast<float>(pathPercentage) / displayScale >= static_cast<float>(percentage))
        {
            VelquinImageManager& images = VelquinImageManager::Instance();
            if (images.GetSize() != candidate.path)
            {
                images.SetSize(candidate.path);
                images.ReloadDependentImages();
            }
            return;
        }
    }
}

bool UIBuilder::HasLargerResolution()
{
    const auto& entries = mContext.mResolutions;
    const ResolutionEntry* entry = FindEntry(entries, mContext.mCurrentResolution);
    const std::size_t index = entry != nullptr ? static_cast<std::size_t>(entry - entries.data()) : entries.size();
    if (index + 1 >= entries.size())
        return false;
    const ResolutionEntry next = entries[index + 1];
    SetResolution(next);
    return true;
}

bool UIBuilder::HasSmallerResolution()
{
    const auto& entries = mContext.mResolutions;
    const ResolutionEntry* entry = FindEntry(entries, mContext.mCurrentResolution);
    const std::size_t index = entry != nullptr ? static_cast<std::size_t>(entry - entries.data()) : entries.size();
    if (index < 1)
        return false;
    const ResolutionEntry previous = entries[index - 1];
    SetResolution(previous);
    return true;
}

void UIBuilder::FitResolutionToScreen(int screenWidth, int screenHeight, float scale)
{
    const auto entries = mContext.mResolutions;
    if (entries.empty())
        return;
    if (IParameterController* size = GetGuiSizeController())
    {
        const std::int32_t index = size->GetDiscreteIndex();
        if (index >= 0 && static_cast<std::size_t>(index) < entries.size() && entries[index].width < screenWidth
            && entries[index].height < screenHeight)
        {
            SetResolution(entries[index]);
            return;
        }
    }
    const ResolutionEntry* candidate = &entries.front();
    for (const ResolutionEntry& entry : entries)
        if (static_cast<float>(entry.width) < static_cast<float>(screenWidth) * scale && entry.height < screenHeight)
            candidate = &entry;
    SetResolution(*candidate);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
