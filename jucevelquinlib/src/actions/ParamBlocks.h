#pragma once
// Blocks of like parameters, as the block selector and the block modifier read them: each
// "block-start-param" names a block's first parameter with the one-character macro "BLOCK_IDX" where the
// block number stands; resolving it for block 0 and block 1 gives the block's start and size.
// Thread: message (building).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::ParamBlocks {

inline constexpr char kMacro[] = "BLOCK_IDX";
inline constexpr char kBlockStartParam[] = "block-start-param";

struct Block
{
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};

// Defines the macro as one character for the block number for as long as it lives; a macro already
// defined throws.
class MacroScope
{
public:
    MacroScope(DeclarativeUI::XmlBuildContext& context, const std::string& action, std::int32_t number);
    ~MacroScope();
    MacroScope(const MacroScope&) = delete;
    MacroScope& operator=(const MacroScope&) = delete;
    void Set(std::int32_t number);

private:
    DeclarativeUI::XmlBuildContext& mContext;
};

// "start-value": an expression, 1 by default. Block numbers are single characters, so only 0..9 are read.
std::int32_t ReadStartValue(XmlNode* node, DeclarativeUI::XmlBuildContext& context, const std::string& action);

// The resolved id of a parameter name; a name that names no parameter throws.
std::int32_t Resolve(DeclarativeUI::XmlBuildContext& context, const std::string& action, const std::string& name);

// Every "block-start-param" of the element in document order, as written.
std::vector<std::string> StartParams(const XmlNode* node);

// The blocks of `written`, resolved for start value `s`. Throws CException with the action's texts.
std::vector<Block> ReadBlocks(const std::vector<std::string>& written, std::int32_t s,
                              DeclarativeUI::XmlBuildContext& context, const std::string& action);

// Throws "<action>: param_block_selector needs at least one block-start-param attribute." for none.
void RequireBlocks(const std::vector<Block>& blocks, const std::string& action);

} // namespace Velquin::JuceVelquinLib::ParamBlocks
