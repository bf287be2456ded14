/*
 * Loads sample files into the samples manager and shows the outcome on a button. Paths arrive
 * through the slots registered by ISampleLoader; the checked one tests the file's length in
 * CheckAndLoadSample before LoadSample runs, the others go to LoadSample directly. SampleLoader
 * hands the path to the manager, emits the file name and writes a short name into a second
 * parameter when there is one. Load results, status changes from the manager and the state of a
 * sample already held meet in DisplayLoadResult, which sets mErrorText. Refusals go to a popup or,
 * without one, to the log.
 */
#include "jucevelquinlib/src/widgets/SampleLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/dialogs/MessagePopup.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using WrapperLib::ISamplesManager;
using WrapperLib::SampleStatus;

namespace {

constexpr char kMessagePopupName[] = "MessagePopup";
constexpr char kSampleObjectRole[] = "sample-object";
constexpr char kSampleShortNameRole[] = "sample-short-name";

// A plain unsigned decimal; what is no number reads as 0, what is too big as the largest value.
std::uint64_t ReadUnsigned(const XmlAttribute* attribute)
{
    // Reading stops at the first character that is no digit: "5000ms" gives 5000, while " 5000"
    // and "-1" give 0.
    const std::string text(attribute->value(), attribute->value_size());
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<std::uint64_t>::max();
    return error == std::errc() ? value : 0;
}

} // namespace

// ---- ISampleLoader ----

ISampleLoader::ISampleLoader(const std::string& name, ISamplesManager* manager)
    : Button(name, false), mSamplesManager(manager)
{
    if (manager == nullptr)
        throw CException("[SAMPLE LOADER] Unable to find samples manager",
                         "Velquin::JuceVelquinLib::ISampleLoader::ISampleLoader", 24);
    manager->AddListener(this);
    RegisterSignal<void()>("SampleLoaded", &mSampleLoaded);
    RegisterSlot<void(const std::string&)>("FileSelected", [this](const std::string& path) {
        Guarded("FileSelected", [&] { LoadSample(path); });
    });
    RegisterSlot<void(const std::string&)>("FileSelectedChecked", [this](const std::string& path) {
        Guarded("FileSelectedChecked", [&] { CheckAndLoadSample(path); });
    });
    RegisterSlot<void()>("FileDeleted", [this] { Guarded("FileDeleted", [&] { LoadSample(std::string()); }); });
}

ISampleLoader::~ISampleLoader()
{
    // The manager must outlive the loader, as it is called here; a listener left in place would
    // let it notify a destroyed object.
    mSamplesManager->RemoveListener(this);
}

void ISampleLoader::Guarded(const char* what, const std::function<void()>& body)
{
    GuardedCall(*this, what, body);
}

std::string ISampleLoader::ResultText(std::int32_t result)
{
    // The result code is the position in this array, so the order of the texts is fixed: 3 is
    // "Path not found in indexer". Codes such as -1 or 11 give an empty text.
    static const std::array<const char*, 11> kTexts = {"Success",
                                                       "Internal error",
                                                       "Indexer not found",
                                                       "Path not found in indexer",
                                                       "Path doesn't exist on filesystem",
                                                       "Invalid folder path format",
                                                       "File not found on filesystem",
                                                       "Invalid filename format",
                                                       "Invalid node dependency",
                                                       "Empty sample",
                                                       "Path to sample file is too long"};
    return result >= 0 && static_cast<std::size_t>(result) < kTexts.size() ? kTexts[static_cast<std::size_t>(result)]
                                                                            : std::string();
}

// 66150 frames at a rate of 44100 give 1500 ms; fractions are cut off. False means a negative
// count, a rate below 1 or a product that would overflow, and duration then keeps its old value.
bool ISampleLoader::DurationMs(std::int64_t frames, std::int32_t rate, std::uint64_t& duration)
{
    const auto count = static_cast<std::uint64_t>(frames);
    if (frames < 0 || rate < 1 || count > std::numeric_limits<std::uint64_t>::max() / 1000u)
        return false;
    duration = count * 1000u / static_cast<std::uint64_t>(rate);
    return true;
}

std::string ISampleLoader::TooLongText(std::uint64_t maxDuration)
{
    return "Sample is longer than " + Decimal(maxDuration / 1000u) + " seconds ";
}

// Zeros go first, then the dot: 500 ms passes from "0.500000" to "0.5", and 2000 ms from
// "2.000000" over "2." to "2". The dot stops the first loop, so 10 seconds does not shrink to 1.
std::string ISampleLoader::TooShortText(std::uint64_t minDuration)
{
    const float seconds = static_cast<float>(minDuration) * 0.001f;
    std::string text = FormatNumber(static_cast<double>(seconds), NumberFormat::kFixed, 6);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return "Sample is shorter than " + text + " seconds ";
}

void ISampleLoader::Refuse(const std::string& message)
{
    // The popup is looked up in InitAfterAllGUILoaded, and only with "show-message-popup", so a
    // refusal before that or without it goes to the log.
    if (mMessagePopup == nullptr)
    {
        VLOG(LogChannel::kInternal, CLog::kError, "[SAMPLE LOADER] ", getName().toStdString(), ": ", message);
        return;
    }
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Error");
    mMessagePopup->SetMessage(message);
    mMessagePopup->Show(std::string());
}

bool ISampleLoader::CheckAndLoadSample(const std::string& path)
{
    constexpr char kOpenError[] = "An error happened while opening the sample. ";
    bool opened = false;
    std::string error;
    try
    {
        opened = mSampleFile.Open(path);
        if (!opened || mSampleFile.info.frames < 1 || mSampleFile.info.samplerate < 1)
            error = SampleFile::LastErrorText();
    }
    catch (const std::exception& e)
    {
        // Without libsndfile nothing can be opened: its load error is the opening error.
        opened = false;
        error = e.what();
    }
    if (!opened || mSampleFile.info.frames < 1 || mSampleFile.info.samplerate < 1)
    {
        Refuse(kOpenError + error);
        return false;
    }
    std::uint64_t duration = 0;
    const bool fits = DurationMs(mSampleFile.info.frames, mSampleFile.info.samplerate, duration);
    // Both limits are inclusive and in milliseconds: with a maximum of 30000, a file of 30000 ms
    // loads and one of 30001 ms is refused.
    if (fits && mMinDuration <= duration && duration <= mMaxDuration)
    {
        LoadSample(path);
        // LoadSample returns nothing; it ends in DisplayLoadResult, which leaves mErrorText empty
        // on success and for an empty sample.
        return mErrorText.empty();
    }
    // Frames and rate were found to be at least 1 above, so !fits can only mean the overflow,
    // which counts as too long.
    Refuse(!fits || duration > mMaxDuration ? TooLongText(mMaxDuration) : TooShortText(mMinDuration));
    return false;
}

void ISampleLoader::DisplayLoadResult(std::int32_t result, const std::string&)
{
    if (result != WrapperLib::kSampleOk && result != WrapperLib::kSampleEmpty)
    {
        mErrorText = "Error";
        VLOG(LogChannel::kInternal, CLog::kError, "[SAMPLE LOADER] Error loading sample: ", ResultText(result));
    }
    else
    {
        mErrorText.clear();
    }
    repaint();
}

// The popup is searched for only now, since it may be built after the loader. A root that is no
// SmartComponent, a missing popup and a component of another type all end in the exception.
void ISampleLoader::InitAfterAllGUILoaded(juce::Component* root)
{
    Button::InitAfterAllGUILoaded(root);
    if (!mShowMessagePopup)
        return;
    auto* smartRoot = dynamic_cast<SmartComponent*>(root);
    SmartComponent* found = smartRoot != nullptr ? smartRoot->GetChildByName(kMessagePopupName, true) : nullptr;
    mMessagePopup = dynamic_cast<MessagePopup*>(found);
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + kMessagePopupName + " not found");
}

// An attribute that is not found leaves its member as it was. The durations are in milliseconds,
// the unit that CheckAndLoadSample compares.
void ISampleLoader::ReadLoaderAttributes(XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* show = UIBuilderUtils::GetAttribute("show-message-popup", node, style))
        mShowMessagePopup = GetBoolAttribute(show, "show-message-popup");
    if (const XmlAttribute* longest = UIBuilderUtils::GetAttribute("max-duration", node, style))
        mMaxDuration = ReadUnsigned(longest);
    if (const XmlAttribute* shortest = UIBuilderUtils::GetAttribute("min-duration", node, style))
        mMinDuration = ReadUnsigned(shortest);
}

// ---- SampleLoader ----

SampleLoader* SampleLoader::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    ParametersAttributes parameters(node, name, context);
    // The sample's own parameter has to come first in the id list. When it is put in front, the
    // nameEntries move up by one to keep pointing at the same ids: id 5 with ids {7, 8} and
    // entries {0, 1} becomes {5, 7, 8} and {0, 1, 2}, with the role name in front as well.
    if (parameters.ids.empty() || parameters.ids.front() != parameters.id)
    {
        parameters.ids.insert(parameters.ids.begin(), parameters.id);
        if (!parameters.nameEntries.empty())
        {
            for (std::size_t& entry : parameters.nameEntries)
                ++entry;
            parameters.nameEntries.insert(parameters.nameEntries.begin(), 0);
        }
        parameters.names.insert(parameters.names.begin(), kSampleObjectRole);
    }
    const Button::ToggleAttribute toggle = Button::GetToggleAttribute(node, context);
    std::unique_ptr<SampleLoader> loader(
        new SampleLoader(name, context.mSamplesManager, context.mBuilder, ParamListSpec(std::move(parameters))));
    Button::SetToggleAttributes(loader.get(), toggle);
    if (Button::WantsIcon(node, context))
        loader->SetTextAttributes(Button::GetIconAttribute(node, context));
    loader->ReadLoaderAttributes(node, context);
    return loader.release();
}

SampleLoader::SampleLoader(const std::string& name, ISamplesManager* manager, IParameterControllerGenerator* generator,
                           ParamListSpec&& spec)
    : ISampleLoader(name, manager),
      IViewControlledWithParamList(generator, this,
                                   ParamListSpec::CopyAppendingNames(spec, {kSampleObjectRole, kSampleShortNameRole})),
      mGestures(*this, *this)
{
    RegisterSignal<void(const std::string&)>("SampleNameLoaded", &mSampleNameLoaded);
    RegisterSignal<void(const std::string&)>("SampleNameLoadedNoExt", &mSampleNameLoadedNoExt);
    CheckRequiredParam(name, kSampleObject);
}

SampleLoader::~SampleLoader()
{
    // Open gestures are closed here, while the base classes that give access to the controllers
    // still exist.
    mGestures.CloseAll();
}

void SampleLoader::LoadSample(const std::string& path)
{
    const SampleStatus result =
        mSamplesManager->SetSampleFromFile(path, static_cast<std::uint32_t>(GetSampleObjectId()), true);
    const std::filesystem::path file(path);
    // The names and "SampleLoaded" go out whatever the result. "/kits/Kick.v2.wav" sends
    // "Kick.v2.wav" and "Kick.v2". On a platform where a backslash is no separator it stays in the
    // file name and becomes a slash here.
    mSampleNameLoaded(ReplaceAll(file.filename().string(), "\\", "/"));
    mSampleNameLoadedNoExt(ReplaceAll(file.stem().string(), "\\", "/"));
    mSampleLoaded();
    if (GetShortNameId() != -1 && result == WrapperLib::kSampleOk)
        WriteShortName(path);
    DisplayLoadResult(result, path);
}

void SampleLoader::OnSampleStatusChanged(std::uint32_t sampleParamId, SampleStatus status, const std::string& path)
{
    if (static_cast<std::int32_t>(sampleParamId) != GetSampleObjectId())
        return;
    Guarded("OnSampleStatusChanged", [&] {
        DisplayLoadResult(status, path);
        // Written for any status, unlike in LoadSample; an empty path gives a name of zero bytes
        // and so clears the parameter.
        if (GetShortNameId() != -1)
            WriteShortName(path);
    });
}

void SampleLoader::UpdateAfterChildrenLoading()
{
    ISampleLoader::UpdateAfterChildrenLoading();
    const ISamplesManager::AudioSample record =
        mSamplesManager->GetSample(static_cast<std::uint32_t>(GetSampleObjectId()));
    if (record.GetName().empty())
        return;
    std::string path;
    const SampleStatus result = mSamplesManager->GetSampleFilePath(record, path);
    DisplayLoadResult(result, record.GetName());
}

// "C:\Drums\Kick.wav" with size 8 becomes "Kick" and four zero bytes, and "/kits/Snare/" becomes
// "Snare". Both separators are accepted on every platform. A name whose only dot comes first, such
// as ".wav", comes out empty.
std::string SampleLoader::ShortName(const std::string& path, std::size_t size)
{
    std::string name = path;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // A cut inside a character would leave a broken one for the engine and the views.
    name.resize(Utf8CutLength(name, size));
    // The result has exactly size bytes, so the zeros also replace the tail of a longer earlier
    // name. A name that fills the block has no zero after it.
    name.resize(size, '\0');
    return name;
}

// Callers have made sure that the id is not -1. The size of the parameter's present data decides
// the length, so the new block is as long as the old one.
void SampleLoader::WriteShortName(const std::string& path)
{
    const std::int32_t id = GetShortNameId();
    const ParamDataBlock block = GetParameterController(id)->GetData();
    const std::string name = ShortName(path, static_cast<std::uint32_t>(block.size));
    mGestures.WriteData(id, name.data(), name.size());
}

} // namespace Velquin::JuceVelquinLib
