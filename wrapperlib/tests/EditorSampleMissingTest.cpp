// The missing-sample popup of a fixture product's editor: a sample missing before the editor opens shows
// in it at the opening; a located file (the chooser's answer given by the test) becomes the sample's path
// and its row goes; a reimport into a folder it cannot write keeps the file there and uses the chosen one;
// a slot that goes takes its rows.
#include "ControllerTestSupport.h"

#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "wrapperlib/src/actions/SamplesManager.h"

#include <pluginterfaces/gui/iplugview.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SampleMissingPopup;
using WrapperLib::ISamplesManager;
using WrapperLib::ScopedMessageThreadAccess;
namespace fs = std::filesystem;

// kActions refers to these parameters by name, and so do the tests through Id(), so a renamed
// parameter has to change in all of those places.
constexpr char kSampleParams[] =
    "<param name=\"Indexer\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"Sample\" is_audio_sample_object=\"1\" transmittedtoprocessor=\"0\"/>"
    "<param name=\"SamplePath\" is_audio_sample_path=\"1\" transmittedtoprocessor=\"0\"/>";

// The indexer's extension comes back in the chooser request: ".wav" here is why the first test
// expects the pattern "*.wav" at the end of it.
constexpr char kActions[] = "<rootnode><samplesmanager><indexer param=\"Indexer\" extension=\".wav\"/>"
                            "<sample param=\"Sample\" processor_param=\"SamplePath\"/></samplesmanager></rootnode>";

// The attributes are pasted into the popup's opening tag, so they must be written as name="value".
// With none the row button reads "Locate"; with copy-no-relocate="1" it reads "Reimport".
std::string Gui(const std::string& attributes)
{
    return R"(<rootnode><components x="0" y="0" w="400" h="300">)"
           R"(<sample-missing-popup title="SampleMissingPopup" x="50" y="0" w="300" h="100" hide="1" )" +
           attributes +
           R"(><smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="300" h="30"/>)"
           R"(<smartcomponent title="SampleMissingPopup Bottom" x="0" y="70" w="300" h="30">)"
           R"(<button title="SampleMissingPopup Ok Button" x="120" y="5" w="60" h="20" text="OK"/>)"
           R"(</smartcomponent></sample-missing-popup></components></rootnode>)";
}

// A file that cannot be opened gives an empty string, so a comparison with expected content fails
// instead of throwing.
std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditorSampleMissing : public ControllerTest
{
protected:
    // The order matters: the description, actions and GUI files must exist before the controller
    // is initialized, and the sample is set before the view is created, so that the popup has to
    // pick up a sample that was already missing. The chooser is replaced last, before a test can
    // click a row.
    void Start(const std::string& popupAttributes, const std::string& missingPath)
    {
        WriteProductDescription("<param name=\"Knob\" paramid=\"0\"/>", kSampleParams);
        mEnv.WriteFile("product/resources/TESSARIN-Q_actions.xml", kActions);
        mEnv.WriteFile("product/resources/TESSARIN-Q_gui.xml", Gui(popupAttributes));
        mController = &CreateInitialized();
        ISamplesManager::AudioSample sample;
        sample.SetName(missingPath);
        sample.indexerId = 0;
        sample.pathIndex = -1;
        const std::string bytes = sample.ToBinaryString();
        {
            const ScopedMessageThreadAccess access;
            // The sample travels as binary data with an explicit size, since such bytes may
            // contain zeros.
            mController->SetParamValue(WrapperLib::kOriginEdit, Id("Sample"), ParamValue(bytes.data(), bytes.size()));
        }
        mView = mController->createView(Steinberg::Vst::ViewType::kEditor);
        ASSERT_NE(mView, nullptr);
        const ScopedMessageThreadAccess access;
        mPopup = mController->FindSampleMissingPopup();
        ASSERT_NE(mPopup, nullptr);
        // Stands in for the file dialog: it only notes what was asked, as title, space, patterns,
        // and keeps the callback. The test answers later, the way a user would, through mAnswer.
        mPopup->SetFileChooser([this](juce::Component&, const std::string& title, const juce::File&,
                                      const std::string& patterns,
                                      JuceVelquinLib::DeclarativeUI::AsyncPopups::FileAnswer answer) {
            mRequests.push_back(title + " " + patterns);
            mAnswer = std::move(answer);
        });
    }
    void TearDown() override
    {
        // The view stays null when Start stopped before creating it. It is released before the
        // base class tears down its own state.
        if (mView != nullptr)
            mView->release();
        ControllerTest::TearDown();
    }

    std::uint32_t Id(const std::string& name) const { return static_cast<std::uint32_t>(IdOf(*mController, name)); }
    // The value is raw bytes, so the path ends at the first zero: "a.wav" followed by zeros gives
    // "a.wav". Without a zero, find returns npos and substr keeps everything.
    std::string ProcessorPath() const
    {
        const ParamValue& value = mController->FindParamInterface(Id("SamplePath"))->GetParamValue();
        const std::string bytes(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
        return bytes.substr(0, bytes.find('\0'));
    }

    // Clicks the row's button and gives the chooser's answer once the request came through the queue.
    void LocateWith(const std::string& chosen)
    {
        {
            const ScopedMessageThreadAccess access;
            ASSERT_EQ(mPopup->GetRowCount(), 1u);
            JuceVelquinLib::Button* button = mPopup->GetRowButton(0);
            // The click goes straight to the popup's handler, so it does not depend on where the
            // pointer is.
            mPopup->onSmartComponentClicked(button, juce::MouseEvent(
                juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, button, button,
                juce::Time::getCurrentTime(), {1.0f, 1.0f}, juce::Time::getCurrentTime(), 1, false));
        }
        ASSERT_TRUE(FlushMessageThread());
        // Nothing clears mRequests, so this helper can be used once per test.
        ASSERT_EQ(mRequests.size(), 1u);
        const ScopedMessageThreadAccess access;
        // The answer runs on this thread under the access, and the tests check its outcome right
        // afterwards without another flush.
        mAnswer(juce::File(chosen));
    }

    TestController* mController = nullptr;
    // Held by the fixture until TearDown releases it.
    Steinberg::IPlugView* mView = nullptr;
    SampleMissingPopup* mPopup = nullptr;
    std::vector<std::string> mRequests;
    JuceVelquinLib::DeclarativeUI::AsyncPopups::FileAnswer mAnswer;
};

TEST_F(EditorSampleMissing, TheEditorOpensOnAMissingSampleAndALocatedFileTakesItsPlace)
{
    const std::string missing = mEnv.Path("gone") + "/kick.wav";
    Start("", missing);
    {
        const ScopedMessageThreadAccess access;
        EXPECT_TRUE(mPopup->isVisible());
        ASSERT_EQ(mPopup->GetRowCount(), 1u);
        EXPECT_EQ(mPopup->GetRowTextBox(0)->GetText(), missing);
        EXPECT_EQ(mPopup->GetRowButton(0)->GetText(), "Locate");
    }
    const std::string chosen = mEnv.WriteFile("found/kick.wav", "RIFF");
    LocateWith(chosen);
    // The request names only the file, while the row shows the full path.
    EXPECT_EQ(mRequests.front(), "Locate Sample kick.wav *.wav");
    const ScopedMessageThreadAccess access;
    EXPECT_EQ(ProcessorPath(), chosen);
    EXPECT_EQ(mPopup->GetRowCount(), 0u);
    EXPECT_FALSE(mPopup->isVisible());
}

TEST_F(EditorSampleMissing, AReimportThatCannotWriteKeepsTheFileThereAndUsesTheChosenOne)
{
    // The missing sample is kick.wav, but the chosen file is called snare.wav, like one already in
    // the library. A copy into that folder would therefore land on the existing file, whose
    // content "old" must survive.
    const std::string library = mEnv.MakeDir("library");
    const std::string old = mEnv.WriteFile("library/snare.wav", "old");
    const std::string chosen = mEnv.WriteFile("download/snare.wav", "new");
    Start(R"(copy-no-relocate="1")", library + "/kick.wav");
    {
        const ScopedMessageThreadAccess access;
        ASSERT_EQ(mPopup->GetRowCount(), 1u);
        EXPECT_EQ(mPopup->GetRowButton(0)->GetText(), "Reimport");
    }
    // Read-only; and since root writes there anyway, a folder stands where the copy would be made.
    fs::create_directory(JuceVelquinLib::ReimportTemporaryPath(old));
    fs::permissions(library, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    LocateWith(chosen);
    // Write permission returns before the checks below. A failed ASSERT inside LocateWith leaves
    // only that helper, so this line still runs and the folder's entries can be removed again.
    fs::permissions(library, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Read(old), "old");
    const ScopedMessageThreadAccess access;
    EXPECT_EQ(ProcessorPath(), chosen);
    EXPECT_EQ(mPopup->GetRowCount(), 0u);
}

TEST_F(EditorSampleMissing, ASlotThatGoesTakesItsRowsAndItsManager)
{
    Start("", mEnv.Path("gone") + "/kick.wav");
    // Held to the end of the test body, so it is given up before TearDown releases the view.
    const ScopedMessageThreadAccess access;
    ASSERT_EQ(mPopup->GetRowCount(), 1u);
    ASSERT_EQ(mPopup->GetManagers().size(), 1u);
    mController->DestroySlotActions(0);
    EXPECT_EQ(mPopup->GetRowCount(), 0u);
    // Emptying the rows is not enough: the popup must also stop listing the manager of a slot that
    // is gone.
    EXPECT_TRUE(mPopup->GetManagers().empty());
    EXPECT_FALSE(mPopup->isVisible());
}

} // namespace
} // namespace Velquin::Testing
