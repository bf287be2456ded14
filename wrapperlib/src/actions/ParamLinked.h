#pragma once
// The action "param_linked": a group of parameters moving together, each member taking the normalised value
// of the one that moved (its complement where one of the two is reversed), while the optional link parameter
// is on. Switching the link on copies the first member's value to the whole group. A reversed member of slot
// 1 or 2 also names the group's master in its descriptor, so that the audio path sends it as the master.
// Thread: message (the thread that changes a watched parameter).
#include "wrapperlib/src/actions/IParamAction.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {

class ParamLinked : public IParamAction
{
public:
    struct LinkedParam
    {
        std::int32_t id;
        bool reverse;
        bool master;
    };

    // Null when the element is for the host-instrument product only and this is another product.
    static std::unique_ptr<ParamLinked> Create(const XmlNode* element, const std::string& tagName,
                                               ParamIdResolver resolver, IActionController& controller,
                                               ActionBuildContext& context);

    ParamLinked(std::int32_t linkParamId, std::vector<LinkedParam> members, IActionController* controller);
    ~ParamLinked() override;

    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;

private:
    void SetMember(std::int32_t origin, std::int32_t id, float value);
    float ReadFirstMember();

    std::int32_t mLinkParamId;
    std::vector<LinkedParam> mLinkedParams;
    IActionController* mController;
    bool mLinkEnabled = false;
    std::int32_t mChangingParamId = 0;
};

} // namespace Velquin::WrapperLib
