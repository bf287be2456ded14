/*
 * Puts a real mapping manager on top of the doubles so that a test can work with parameter names
 * alone. A test passes its descriptions to Build, writes with Set, and then checks Value or the
 * records in mHost. The three Macro functions supply a matching set of descriptions for Build.
 * They refer to each other by parameter name, so a rename in one has to be carried through the
 * others.
 */
#pragma once
// A mapping manager over live parameters made from a description, with a parameter manager that stores
// values and calls the manager as the controller does, and a host that records what the manager asks.
#include "DescriptionTestSupport.h"
#include "MappingDoubles.h"

#include <string>
#include <vector>

namespace Velquin::Testing {

using namespace Velquin::WrapperLib;

// A description in resources/, its mapping file, and a manager over slot 0 of it.
class MappingTest : public DescriptionTest
{
protected:
    // Destroys users before what they use: the manager was built on *mParams, and mParams refers
    // to the proxy obtained from mTables. The base class cleans up last.
    void TearDown() override
    {
        mMapper.reset();
        mParams.reset();
        mTables.reset();
        DescriptionTest::TearDown();
    }

    // Reads the description and the mapping file, then binds and indexes slot 0 as the controller does.
    void Build(const std::string& vst, const std::string& internal, const std::string& mapping,
               std::vector<std::string> controllerNames = {})
    {
        // A failed ASSERT leaves only Build, not the calling test, so after a failed load none of
        // the objects below have been created by this call.
        ASSERT_EQ(Load(WriteDescription("description.xml", Description(vst, internal)), 0, std::move(controllerNames)),
                  ContentLoader::kRead)
            << AllLog();
        mEnv.WriteFile("resources/mapping.pref.xml", mapping);
        mTables = std::make_unique<TablesDouble>();
        mProxy = &mTables->GetParamDescProxy();
        // The reserved ids are resolved before the manager is initialized, because the host
        // answers the manager's id lookups from these tables.
        mTables->ResolveReservedParamIds(0);
        mHost.mTables = mTables.get();
        mParams = std::make_unique<ParamsDouble>(*mProxy);
        mMapper = std::make_unique<ParamMappingMgr>(*mParams, mHost, *mProxy);
        // The manager needs the parameters in its constructor, so the link back can only be set
        // afterwards. It is set before Init so that a value written from there on is reported to
        // the manager.
        mParams->mMapper = mMapper.get();
        mMapper->Init(true);
        mMapper->IndexSlotParams(0, 0);
        // Ready is set last, once slot 0 has been indexed.
        mMapper->SetReady(true);
    }

    // Looks in slot 0 only. A misspelled name throws and fails the test, instead of letting -1
    // turn into the id 0xFFFFFFFF.
    std::uint32_t Id(const std::string& name) const
    {
        std::int32_t inSlot = -1;
        if (!mProxy->GetParamIdFromName(0, name, inSlot))
            throw std::runtime_error("no parameter " + name);
        return static_cast<std::uint32_t>(inSlot);
    }
    std::int32_t SId(const std::string& name) const { return static_cast<std::int32_t>(Id(name)); }
    float Value(const std::string& name) { return mParams->Float(Id(name)); }
    // Goes through the full store and dispatch path, so with an origin that drives mappings one
    // call can also move destinations. Pass another origin to test a plain store.
    void Set(const std::string& name, float value, std::int32_t origin = kOriginHost)
    {
        mParams->SetParamValue(origin, Id(name), ParamValue(value));
    }

    MappingHostDouble mHost;
    const InstrumentParamDescProxy* mProxy = nullptr;
    // Members are destroyed in reverse order, so even without TearDown the manager goes first,
    // then the parameters, then the tables.
    std::unique_ptr<TablesDouble> mTables;
    std::unique_ptr<ParamsDouble> mParams;
    std::unique_ptr<ParamMappingMgr> mMapper;
};

// Host parameters: Depth, Mix, Feedback, Rate, two macros of two destinations and one plain source (a
// hardware-style knob) that drives one destination.
inline std::string MacroVst()
{
    // Each mapping_param names the first destination parameter of its source, which MacroInternal
    // has to define. The nb_mapping of 2 matches the two destinations generated there for each
    // macro.
    return R"(<param name="Depth" paramid="0" transmittedtoprocessor="0" defaultvalnorm="0.5"/>
<param name="Mix" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0.5"/>
<param name="Feedback" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0"/>
<param name="Rate" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0.5"/>
<param name="Macro1" display_name="Macro 1" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0" mappable="1" mapping_param="Macro1_Dest1" nb_mapping="2"/>
<param name="Macro2" display_name="Macro 2" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0" mappable="1" mapping_param="Macro2_Dest1" nb_mapping="2"/>
<param name="Knob" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0" mappable="1" mapping_param="Knob_Dest1" map_assignable="0"/>
<param name="Knob2" paramid="next" transmittedtoprocessor="0" defaultvalnorm="0" mappable="1" mapping_param="Knob2_Dest1" map_assignable="0"/>)";
}

inline std::string MacroInternal()
{
    std::string text;
    // Produces Macro1_Dest1, Macro1_Dest2, Macro2_Dest1 and Macro2_Dest2, each four bytes wide.
    for (const char* macro : {"Macro1", "Macro2"})
        for (int j = 1; j <= 2; ++j)
            text += std::string("<param name=\"") + macro + "_Dest" + std::to_string(j) +
                    "\" transmittedtoprocessor=\"0\" is_mapping_param=\"1\" mappable_param=\"" + macro +
                    "\" datasize=\"4\"/>\n";
    // Names count from 1 but mapping_index counts from 0, so Macro1_Amount2 carries mapping_index
    // 1. All amounts default to 1.
    for (const char* macro : {"Macro1", "Macro2"})
        for (int j = 1; j <= 2; ++j)
            text += std::string("<param name=\"") + macro + "_Amount" + std::to_string(j) +
                    "\" transmittedtoprocessor=\"0\" is_mapping_amount_param=\"1\" mappable_param=\"" + macro +
                    "\" mapping_index=\"" + std::to_string(j - 1) + "\" defaultvalnorm=\"1\"/>\n";
    // The knobs get a single destination and no amount. The names are of variable size and start
    // at size 0. In both item lists position 0 is the neutral choice, so item 1 belongs to macro
    // 1.
    text += R"(<param name="Knob_Dest1" transmittedtoprocessor="0" is_mapping_param="1" mappable_param="Knob" datasize="4"/>
<param name="Knob2_Dest1" transmittedtoprocessor="0" is_mapping_param="1" mappable_param="Knob2" datasize="4"/>
<param name="Macro1_Name" transmittedtoprocessor="0" is_macro_name_param="1" datasize="0" variablesize="1"/>
<param name="Macro2_Name" transmittedtoprocessor="0" is_macro_name_param="1" datasize="0" variablesize="1"/>
<param name="MapAssignModeOn" transmittedtoprocessor="0" defaultvalnorm="0"/>
<param name="MapControllerTab" transmittedtoprocessor="0" defaultvalnorm="0"/>
<param name="Macro Edited" transmittedtoprocessor="0" default_item="0"><item text="None"/><item text="Macro 1"/><item text="Macro 2"/></param>
<param name="MacroAssignIndex" transmittedtoprocessor="0" default_item="0"><item text="Off"/><item text="1"/><item text="2"/></param>
<param name="CurrentMapAssignTargetParamId" transmittedtoprocessor="0" defaultvalnorm="-1"/>)";
    return text;
}

inline std::string MacroMapping()
{
    // The block covers both macros with one destination list. The knobs list each other, so Knob
    // to Knob2 and back to Knob can be tried as a loop, and Knob to Macro1 as a chain. Rate is
    // listed but not selectable, and Knob2 does not allow an empty destination.
    return R"(<rootnode>
  <block name="Macro" nbblock="2">
    <param name="Dest" dest_slot="current" prefix_slot0="P0 ">
      <dest name="Depth"/><dest name="Mix"/><dest name="Feedback"/><dest name="Rate" selectable="0"/><dest name="-"/>
    </param>
  </block>
  <param name="Knob_Dest" dest_slot="current"><dest name="Depth"/><dest name="Macro1"/><dest name="Knob2"/></param>
  <param name="Knob2_Dest" dest_slot="current" allow_empty="0"><dest name="Mix"/><dest name="Knob"/></param>
</rootnode>)";
}

} // namespace Velquin::Testing
