// The controller's side of NKS hosts: the delayed refresh after an editor build.
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/NKSHostNotifier.h"

namespace Velquin {
namespace WrapperLib {

namespace {
constexpr int kNKSColorUpdateDelayMs = 500;
constexpr std::int32_t kReasonController = 2;
} // namespace

// One refresh of slot 0's values, so that an NKS host receives them once more after the editor appeared.
class BaseController::NKSColorUpdaterTimer : public juce::Timer
{
public:
    explicit NKSColorUpdaterTimer(BaseController& controller) : mController(controller) {}
    void timerCallback() override
    {
        stopTimer();
        mController.RefreshSlotParams(0, kReasonController);
    }

private:
    BaseController& mController;
};

void BaseController::StartNKSColorUpdater()
{
    if (!mNKSHostNotifier || !mNKSHostNotifier->IsNksHost())
        return;
    mNKSColorUpdater = std::make_unique<NKSColorUpdaterTimer>(*this);
    mNKSColorUpdater->startTimer(kNKSColorUpdateDelayMs);
}

} // namespace WrapperLib
} // namespace Velquin
