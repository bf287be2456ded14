// The sound design tool's window closed while its designer's task runs: a validation reading presets, a
// filter handing its rows to the info bar's poll. The window's end stops the task before its components go;
// nothing races and nothing waits for ever.
#include "jucevelquinlib/src/SoundDesignManager/GUI/SoundDesignerWindow.h"
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;

class TsanSoundDesignerWindow : public SoundDesignerFixture
{
protected:
    TsanSoundDesignerWindow()
    {
        mManager.preferences[SoundDesigner::kExportFolderPreference] = mRoot.Path();
        std::vector<PresetDataId> ids;
        for (char letter = 'A'; letter <= 'T'; ++letter)
            ids.push_back(GoodId(std::string("Pad ") + letter));
        Attach(ids);
    }
};

TEST_F(TsanSoundDesignerWindow, ClosedWhileAValidationOrAFilterRuns)
{
    for (int round = 0; round < 8; ++round)
    {
        const bool filter = round % 2 == 1;
        SCOPED_TRACE(round);
        auto window = std::make_unique<SoundDesignerWindow>(
            std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr), 1920, 1080);
        SoundDesigner& designer = window->GetContent().GetDesigner();
        ASSERT_TRUE(designer.LoadPack(kPack));
        if (filter)
            designer.StartFilterPresetsByParameter("Gain", 2, 0.0f);
        else
            designer.StartValidation();
        // A few ticks of the info bar while the worker runs, more in each round.
        for (int tick = 0; tick < round * 2; ++tick)
        {
            window->GetContent().GetInfoBar().Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        window.reset();
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
