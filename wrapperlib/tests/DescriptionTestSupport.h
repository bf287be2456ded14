#pragma once
// Reading description files in tests: a private HOME, fresh process-wide descriptor tables for each
// test, descriptions written from text into the test's folder, and the log of the read.
#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/ContentLoader.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {

// A loader that counts its reads.
class CountingContentLoader : public WrapperLib::ContentLoader
{
public:
    using ContentLoader::ContentLoader;
    using ContentLoader::ReplaceBlockIndexes;

    int ReadContent(const std::string& hostName) override
    {
        ++mReads;
        return ContentLoader::ReadContent(hostName);
    }
    int mReads = 0;
};

// The head of a description with one engine processor, "Main".
inline std::string Description(const std::string& vst, const std::string& internal = std::string(),
                               const std::string& before = std::string(), const std::string& version = "1.0.0")
{
    return "<?xml version=\"1.0\"?>\n<rootnode version=\"" + version +
           "\">\n<processor instance=\"Main\" libname=\"TessarinQEngine\" libpath=\"x\" libpath64=\"Velquin/Engines\"/>\n" + before +
           "\n<vst>\n" + vst + "\n</vst>\n<internal>\n" + internal + "\n</internal>\n</rootnode>\n";
}

class DescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WrapperLib::ProcessorDescriptors::Destroy();
        WrapperLib::InstrumentParamDescArray::Destroy();
        mLog = std::make_unique<LogCapture>("description debug\nparameters debug\ntiming debug\ngui debug\n");
        Resources::Instance().SetResourcesFolder(mEnv.MakeDir("resources"));
    }
    void TearDown() override
    {
        Resources::Instance().SetResourcesFolder(std::string());
        mLog.reset();
        WrapperLib::ProcessorDescriptors::Destroy();
        WrapperLib::InstrumentParamDescArray::Destroy();
    }

    // Writes the text as resources/<name> and answers its path.
    std::string WriteDescription(const std::string& name, const std::string& text)
    {
        return mEnv.WriteFile("resources/" + name, text);
    }

    // Reads a description through the process-wide loader cache.
    int Load(const std::string& path, std::uint32_t instrumentIndex = 0,
             std::vector<std::string> controllerNames = {})
    {
        CountingContentLoader loader(instrumentIndex, std::move(controllerNames));
        return loader.Load(path, "host");
    }

    int LoadText(const std::string& text, const std::string& name = "description.xml")
    {
        return Load(WriteDescription(name, text));
    }

    WrapperLib::InstrumentParamDesc& Instrument(std::uint32_t index = 0)
    {
        WrapperLib::InstrumentParamDesc* instrument =
            WrapperLib::InstrumentParamDescArray::Instance().GetInstrumentAt(index);
        if (!instrument)
            throw std::runtime_error("no instrument");
        return *instrument;
    }

    const WrapperLib::ParamDescriptor& Vst(std::size_t position) { return Instrument().mVstParamDescriptors.at(position); }
    const WrapperLib::ParamDescriptor& Internal(std::size_t position)
    {
        return Instrument().mInternalParamDescriptors.at(position);
    }
    // The descriptor of a parameter by name; fails the test when it is missing.
    const WrapperLib::ParamDescriptor& Named(const std::string& name)
    {
        std::int32_t id = -1;
        if (!Instrument().GetParamIdFromName(name, id))
            throw std::runtime_error("no parameter " + name);
        return Instrument().GetDescriptor(static_cast<std::uint32_t>(id));
    }

    // The error text of a failed read: what follows "[XML] Error on parse file <file> : ".
    bool LoggedError(const std::string& fragment) const { return mLog->Contains(fragment); }
    std::string AllLog() const
    {
        std::string all;
        for (const std::string& line : mLog->Lines())
            all += line;
        return all;
    }

    TestEnv mEnv;
    std::unique_ptr<LogCapture> mLog;
};

} // namespace Velquin::Testing
