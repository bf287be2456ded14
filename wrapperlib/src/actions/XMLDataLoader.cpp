/*
 * Turns a change of a discrete parameter into a small bit matrix read from an XML file. Create
 * checks the element and collects one file path per item of the source, in document order. The
 * constructor then registers the object with the controller under the source id, and the
 * destructor removes it. On a change, ParamChangedNotification maps the value to an item index,
 * ReadMatrix parses the file at that index, and the bytes go to the destination parameter. A file
 * that cannot be read leaves the destination as it was.
 */
#include "wrapperlib/src/actions/XMLDataLoader.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Resources.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/actions/ActionBuildContext.h"
#include "wrapperlib/src/actions/IActionController.h"

#include <filesystem>

namespace Velquin::WrapperLib {

namespace {

constexpr char kCreateLocation[] = "Velquin::WrapperLib::XMLDataLoader::Create";
constexpr char kReadChildLocation[] = "Velquin::WrapperLib::XMLDataLoader::ReadChild";
constexpr int kNbDestinations = 8;
constexpr int kNbSources = 6;

// The "id" attribute as std::stoi reads it; false when the element has none.
bool ReadId(const XmlNode* node, int& id)
{
    const XmlAttribute* attribute = node->first_attribute("id");
    if (!attribute)
        return false;
    // std::stoi throws when the text does not start with a number or the number overflows.
    // ReadMatrix calls this inside its try block, so such an id fails the file and goes no
    // further.
    id = std::stoi(attribute->value());
    return true;
}

} // namespace

std::unique_ptr<XMLDataLoader> XMLDataLoader::Create(const XmlNode* element, const std::string& tagName,
                                                     ParamIdResolver resolver, IActionController& controller,
                                                     ActionBuildContext& context)
{
    ApplyStringAliases(tagName, context.GetAliases());
    const std::uint32_t srcId = resolver(ParamActions::RequiredName(element, "src", context));
    const std::uint32_t destId = resolver(ParamActions::RequiredName(element, "dest", context));
    const ParamDescriptor& src = controller.GetActionParamTables().GetParamDescProxy().GetDescriptorFromParamId(srcId);
    // The item count of the source fixes how many files are expected, so a source without items is
    // refused before its children are read.
    if (!src.mIsDiscrete)
        throw CException("[XMLDataLoader] SrcParam must be discrete: " + src.mName, kCreateLocation, __LINE__);
    std::vector<std::string> files;
    context.ForEachChild(const_cast<XmlNode*>(element), [&files](XmlNode* child) {
        const std::string tag(child->name(), child->name_size());
        if (tag != "child")
            throw CException("[XMLDataLoader] Unknown node " + tag, kReadChildLocation, __LINE__);
        const XmlAttribute* path = child->first_attribute("path");
        CheckRequiredAttribute(path, __FILE__, __LINE__, "path");
        std::string folder;
        // A path that FindFile does not find adds nothing to the list, so it shows up as a wrong
        // count below: 4 items with one file absent stop with 3 != 4.
        if (Resources::Instance().FindFile(path->value(), folder, true))
            files.push_back(folder + path->value());
    });
    const std::size_t items = src.GetNbItemNames();
    // Item i is later served by files[i], so both counts must agree before the object is built.
    if (files.size() != items)
        throw CException("[XMLDataLoader] Number of child:  " + std::to_string(files.size()) +
                             " != Numbers of param values: " + std::to_string(items),
                         kCreateLocation, __LINE__);
    return std::make_unique<XMLDataLoader>(static_cast<std::int32_t>(srcId), static_cast<std::int32_t>(destId),
                                           std::move(files), &controller);
}

XMLDataLoader::XMLDataLoader(std::int32_t srcId, std::int32_t destId, std::vector<std::string> filePaths,
                             IActionController* controller)
    : mSrcParamId(srcId), mDestParamId(destId), mFilePaths(std::move(filePaths)), mController(controller)
{
    // The controller is handed a raw this and is itself kept as a raw pointer: it must outlive the
    // object, whose destructor still calls it.
    ParamActions::Register(*mController, static_cast<std::uint32_t>(mSrcParamId), this);
}

XMLDataLoader::~XMLDataLoader()
{
    ParamActions::Unregister(*mController, static_cast<std::uint32_t>(mSrcParamId), this);
}

bool XMLDataLoader::ReadMatrix(const std::string& path, std::vector<std::uint8_t>& matrix)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error) || error)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on parse algorithm file ", path);
        return false;
    }
    try
    {
        XmlDocument document;
        std::string text;
        const XmlNode* root = ReadXmlRootNode(path, document, text, false);
        if (!root)
        {
            VLOG(LogChannel::kMidi, CLog::kError, " Error on opening XML file : algorithm = ", path);
            return false;
        }
        // 8 destinations of 6 sources make 48 bits, which fill the 6 bytes exactly. Work goes on
        // in this local vector, so on any failure the caller's matrix keeps its old content. Pairs
        // the file does not list stay 0.
        std::vector<std::uint8_t> bits(kMatrixSize, 0);
        for (const XmlNode* dest = root->first_node("dest"); dest; dest = dest->next_sibling("dest"))
        {
            int d = 0;
            if (!ReadId(dest, d))
                return false;
            for (const XmlNode* src = dest->first_node("src"); src; src = src->next_sibling("src"))
            {
                int s = 0;
                if (!ReadId(src, s))
                    return false;
                // Ids outside the matrix would set bits past its 6 bytes: the file is refused whole.
                if (d < 0 || d >= kNbDestinations || s < 1 || s > kNbSources)
                {
                    VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on parse XML data file ", path,
                         " : dest ", d, " src ", s, " outside the ", kNbDestinations, " x ", kNbSources, " matrix");
                    return false;
                }
                // Destination ids count from 0 and source ids from 1. For dest 2 and src 3 the bit
                // is 2 * 6 + 2 = 14, so byte 1 gets the mask 1 << 6. The last pair, dest 7 and src
                // 6, gives bit 47, the top of byte 5. A pair listed twice sets the same bit again.
                const int bit = d * kNbSources + (s - 1);
                bits[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1u << (bit % 8));
            }
        }
        matrix = std::move(bits);
        return true;
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on parse XML data file ", path, " : ", e.what());
    }
    catch (...)
    {
        VLOG(LogChannel::kDescription, CLog::kError, "[XML] Error on parse XML data file ", path);
    }
    return false;
}

void XMLDataLoader::ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t)
{
    if (static_cast<std::int32_t>(id) != mSrcParamId)
        return;
    // mLastValue starts at -1, so a first float between 0 and 1 gets through; after that an equal
    // float does not read the file again.
    if (value.IsFloat() && value.GetFloat() == mLastValue)
        return;
    mLastValue = ParamActions::FloatOf(value);
    const std::size_t items =
        mController->GetActionParamTables().GetParamDescProxy().GetDescriptorFromParamId(id).GetNbItemNames();
    if (items == 0 || mFilePaths.empty())
        return;
    const float scaled = static_cast<float>(items) * mLastValue;
    std::size_t index = 0;
    // With 4 items, 1/3 scales to 1.33 and picks index 1, 2/3 scales to 2.67 and picks 2, and 1.0
    // scales to 4 and is held at 3. Zero and negative values stay at index 0. Testing the upper
    // bound before the cast keeps large values from being converted.
    if (scaled > 0.f)
        index = scaled >= static_cast<float>(items - 1) ? items - 1 : static_cast<std::size_t>(scaled);
    // The item count is read again at each change, so the index is also held within the list of
    // paths.
    index = std::min(index, mFilePaths.size() - 1);
    if (!ReadMatrix(mFilePaths[index], mMatrix))
        return;
    mController->GetActionParamManager().SetParamValue(kOriginEdit, static_cast<std::uint32_t>(mDestParamId),
                                                      ParamValue(mMatrix.data(), mMatrix.size()));
}

} // namespace Velquin::WrapperLib
