#pragma once
// The sample loader ("sampleloader"): a button through which a sound file becomes the value of a sample
// parameter. It chooses no file itself: the slots "FileSelected", "FileSelectedChecked" (with a duration
// check through libsndfile) and "FileDeleted" receive paths from other widgets (a file drop target, a file
// navigator). The samples manager stores the sample; the loader reports its answer, emits the file's names
// and copies the file's short name, zero-padded, into an optional second data parameter.
// Refusals show in the editor's shared "MessagePopup"; with "show-message-popup" "0" they are logged. A
// machine without libsndfile gets the load error as an opening error: nothing thrown leaves a slot.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/Samples/ISamplesManager.h"
#include "jucevelquinlib/src/Samples/SampleFile.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class MessagePopup;

class ISampleLoader : public Button, public WrapperLib::ISamplesManager::IListener
{
public:
    // Throws CException "[SAMPLE LOADER] Unable to find samples manager" without a manager.
    ISampleLoader(const std::string& name, WrapperLib::ISamplesManager* manager);
    ~ISampleLoader() override;

    // "FileSelectedChecked": opens the file, checks its duration and loads it; false when refused.
    virtual bool CheckAndLoadSample(const std::string& path);
    virtual void LoadSample(const std::string& path) = 0;
    // Codes 0 and 9 clear the error text; others set "Error" and log the code's text.
    virtual void DisplayLoadResult(std::int32_t result, const std::string& path);

    // Throws std::runtime_error "Mandatory component MessagePopup not found" when the popup is wanted and
    // missing.
    void InitAfterAllGUILoaded(juce::Component* root) override;
    // "show-message-popup", "max-duration", "min-duration", each only when present.
    void ReadLoaderAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);

    // The text of a samples manager's result code; empty above 10.
    static std::string ResultText(std::int32_t result);
    // frames x 1000 / rate in whole milliseconds; false when the product does not fit in 64 bits.
    static bool DurationMs(std::int64_t frames, std::int32_t rate, std::uint64_t& duration);
    static std::string TooLongText(std::uint64_t maxDuration);
    static std::string TooShortText(std::uint64_t minDuration);

    const std::string& GetErrorText() const { return mErrorText; }
    std::uint64_t GetMaxDuration() const { return mMaxDuration; }
    std::uint64_t GetMinDuration() const { return mMinDuration; }
    bool GetShowMessagePopup() const { return mShowMessagePopup; }
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    const SampleFile& GetSampleFile() const { return mSampleFile; }

protected:
    // Runs a slot's body; what it throws is logged.
    void Guarded(const char* what, const std::function<void()>& body);
    // The popup "Error" with the message, or a log line when there is no popup.
    void Refuse(const std::string& message);

    SampleFile mSampleFile;
    std::uint64_t mMaxDuration = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t mMinDuration = 0;
    MessagePopup* mMessagePopup = nullptr;
    bool mShowMessagePopup = true;
    WrapperLib::ISamplesManager* mSamplesManager;
    std::string mErrorText;
    boost::signals2::signal<void()> mSampleLoaded;
};

class SampleLoader : public ISampleLoader, public DeclarativeUI::IViewControlledWithParamList
{
public:
    enum Role : std::size_t
    {
        kSampleObject = 0,
        kSampleShortName = 1,
    };

    // The factory of "sampleloader"; throws CException (no samples manager, no sample parameter, a title that
    // is no role). The caller owns it.
    static SampleLoader* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    SampleLoader(const std::string& name, WrapperLib::ISamplesManager* manager,
                 DeclarativeUI::IParameterControllerGenerator* generator, DeclarativeUI::ParamListSpec&& spec);
    ~SampleLoader() override;

    void LoadSample(const std::string& path) override;
    void OnSampleStatusChanged(std::uint32_t sampleParamId, WrapperLib::SampleStatus status,
                               const std::string& path) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(std::int32_t) override {}

    // The file's name without folders and extension, cut at whole UTF-8 characters to `size` bytes and
    // padded with zero bytes to exactly `size`.
    static std::string ShortName(const std::string& path, std::size_t size);
    void WriteShortName(const std::string& path);

    std::int32_t GetSampleObjectId() const { return GetRoleIds()[kSampleObject]; }
    std::int32_t GetShortNameId() const { return GetRoleIds()[kSampleShortName]; }

private:
    boost::signals2::signal<void(const std::string&)> mSampleNameLoaded;
    boost::signals2::signal<void(const std::string&)> mSampleNameLoadedNoExt;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
