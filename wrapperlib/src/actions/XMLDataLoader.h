#pragma once
// The action "xml_data_loader": each item of a discrete source parameter names an algorithm file; moving
// the source reads that file into a 6-byte routing matrix (8 destinations of 6 sources each) and writes it
// into the destination data parameter.
// Thread: message (the thread that changes the source).
#include "wrapperlib/src/actions/IParamAction.h"

#include <memory>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {

class XMLDataLoader : public IParamAction
{
public:
    static constexpr std::size_t kMatrixSize = 6;

    static std::unique_ptr<XMLDataLoader> Create(const XmlNode* element, const std::string& tagName,
                                                 ParamIdResolver resolver, IActionController& controller,
                                                 ActionBuildContext& context);

    XMLDataLoader(std::int32_t srcId, std::int32_t destId, std::vector<std::string> filePaths,
                  IActionController* controller);
    ~XMLDataLoader() override;

    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override;

    // The matrix of an algorithm file; false (logged) when the file cannot give one.
    static bool ReadMatrix(const std::string& path, std::vector<std::uint8_t>& matrix);

private:
    std::int32_t mSrcParamId;
    std::int32_t mDestParamId;
    std::vector<std::string> mFilePaths;
    IActionController* mController;
    std::vector<std::uint8_t> mMatrix;
    float mLastValue = -1.f;
};

} // namespace Velquin::WrapperLib
