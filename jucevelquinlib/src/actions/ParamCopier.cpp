/*
 * Builds the copier from its XML element, then moves parameter values through a clipboard held in
 * the object. Copying appends whole blocks at mCount, and pasting reads them back in that order
 * through the gesture writes of ParamWrites. Both find parameters by position in mIds: selectors
 * first, then the blocks, then the index parameter. Other actions drive it through the registered
 * slots and follow it through the signals, one per block and one for the whole operation. For a
 * grouped undo step "PasteFirst" has to come before "PasteLast".
 */
#include "jucevelquinlib/src/actions/ParamCopier.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <cstring>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::IParameterController;

namespace {

// Read as written, no style or constant: an integer with atoi's rules, a flag only when it is 1.
std::int32_t IntOf(const XmlNode* node, const char* name)
{
    return ActionXml::LeadingInt(ActionXml::Text(node, name));
}

} // namespace

std::unique_ptr<DeclarativeUI::ISmartComponentListener> ParamCopier::Create(XmlNode* node, const std::string& name,
                                                                           DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    std::vector<std::int32_t> listed = params.ids;
    // A lone id is listed as well, so the count error below reports 1 instead of 0; at least four
    // ids are needed.
    if (listed.empty() && params.id != -1)
        listed.push_back(params.id);
    Options options;
    options.selectors = IntOf(node, "selectors_count");
    const std::int32_t jump = IntOf(node, "jump");
    if (options.selectors < 1)
        VTHROW("[ParamCopier] selectors_count must be 1 or more");
    // The three ids after the selectors are the first and last parameter of block 0 and the index
    // parameter.
    if (listed.size() != static_cast<std::size_t>(options.selectors) + 3)
        VTHROW("[ParamCopier] invalid number of parameters :" + ActionXml::IntText(static_cast<std::int64_t>(listed.size())));
    options.isData = IntOf(node, "is_data") == 1;
    options.reset = IntOf(node, "reset") == 1;
    options.pasteInSelected = IntOf(node, "paste-in-selected") == 1;
    options.notEmpty = IntOf(node, "not-empty") == 1;

    const auto S = static_cast<std::size_t>(options.selectors);
    // Held in 64 bits so that the difference of two far apart ids can't overflow.
    const std::int64_t first = listed[S];
    const std::int64_t last = listed[S + 1];
    if (last < first)
        VTHROW("[ParamCopier] the last parameter of a block comes before its first");
    options.blockSize = static_cast<std::int32_t>(last - first + 1);
    std::vector<std::int32_t> ids(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(S));
    // Just block 0 is written in the XML; the others follow at a stride of block size plus jump.
    // With ids 10 to 12 and jump 1 the size is 3, and block 1 takes 14 to 16.
    for (std::int64_t b = 0; b < options.selectors; ++b)
        for (std::int64_t j = 0; j < options.blockSize; ++j)
            ids.push_back(static_cast<std::int32_t>(first + b * (options.blockSize + jump) + j));
    ids.push_back(listed[S + 2]);

    auto copier = std::make_unique<ParamCopier>(name, context.mBuilder, context.mBuilder->GetPresetManager(), ids,
                                                options);
    copier->SetTransactionName(ActionXml::Text(node, "transaction_name"));
    return copier;
}

ParamCopier::ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         IPresetManager* presets, const std::vector<std::int32_t>& ids, const Options& options)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mOptions(options), mIds(ids),
      mPresets(presets)
{
    // Room for every block at once. The vectors keep this size, and mCount tells how many entries
    // are filled.
    const auto entries = static_cast<std::size_t>(options.selectors) * static_cast<std::size_t>(options.blockSize);
    if (options.isData)
        mData.resize(entries);
    else
        mValues.assign(entries, 0.0f);
    // The signals are registered by address and the slots capture this, so the copier must stay
    // where it was built.
    RegisterSignal<void(int)>("CopySignal", &mCopySignal);
    RegisterSignal<void(int)>("PasteSignal", &mPasteSignal);
    RegisterSignal<void()>("CopySignalVoid", &mCopySignalVoid);
    RegisterSignal<void()>("PasteSignalVoid", &mPasteSignalVoid);
    RegisterSlot<void()>("Copy", [this] { CopyAll(mOptions.reset); });
    RegisterSlot<void()>("CopyAsReset", [this] { CopyAll(true); });
    RegisterSlot<void(int)>("CopyAtIndex", [this](int block) {
        // Checked before clearing, so a bad index leaves the clipboard as it was.
        if (!ValidBlock(block, "CopyAtIndex"))
            return;
        ClearClipboard();
        CopyAtIndex(block, mOptions.reset, true);
    });
    RegisterSlot<void(int)>("CopyAtIndexAsReset", [this](int block) {
        if (!ValidBlock(block, "CopyAtIndexAsReset"))
            return;
        ClearClipboard();
        CopyAtIndex(block, true, true);
    });
    RegisterSlot<void()>("Paste", [this] { Paste(); });
    RegisterSlot<void()>("PasteFirst", [this] { PasteFirst(); });
    RegisterSlot<void()>("PasteLast", [this] { PasteLast(); });
    RegisterSlot<void(int)>("PasteAtIndex", [this](int first) { PasteAtIndex(first, true); });
}

IParameterController* ParamCopier::At(std::int32_t position)
{
    return ParamWrites::BoundController(*this, IdAt(position));
}

bool ParamCopier::ValidBlock(std::int32_t block, const char* slot) const
{
    if (block >= 0 && block < mOptions.selectors)
        return true;
    // Outside the blocks a position names no parameter of a block (it would reach the index or a selector).
    VLOG(LogChannel::kGui, CLog::kError, "[ParamCopier] ", GetName(), " : ", slot, " has no block ", block);
    return false;
}

bool ParamCopier::CopyAtIndex(std::int32_t block, bool resetValues, bool emitVoid)
{
    const std::int32_t n = mOptions.blockSize;
    if (!ValidBlock(block, "CopyAtIndex"))
        return false;
    // Direct calls append without clearing, so they can fill the clipboard. With 2 blocks of 3, a
    // third append would need 9 entries of 6 and is refused.
    if (mCount + n > mOptions.selectors * n)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[ParamCopier] ", GetName(), " : the clipboard is full");
        return false;
    }
    for (std::int32_t j = 0; j < n; ++j)
    {
        IParameterController* controller = At(mOptions.selectors + block * n + j);
        if (controller == nullptr || controller->IsDataParameter() != mOptions.isData)
            return false;
        const auto entry = static_cast<std::size_t>(mCount);
        if (mOptions.isData)
        {
            const DeclarativeUI::ParamDataBlock data = controller->GetData();
            if (data.size > kMaxDataSize)
            {
                VLOG(LogChannel::kParameters, CLog::kError, "[Param Copier] : param data is bigger than max allowed : ",
                     data.size);
                return false;
            }
            const auto* bytes = static_cast<const std::uint8_t*>(data.data);
            // The bytes are copied, so later edits of the parameter don't change the clipboard.
            mData[entry].assign(bytes, bytes + data.size);
        }
        else
        {
            // A parameter that can't be reset contributes its current value even in a resetting
            // copy.
            mValues[entry] = resetValues && controller->IsResetable() != 0 ? controller->GetDefaultValue()
                                                                           : controller->GetValue();
        }
        ++mCount;
    }
    // Sent once the whole block is in the clipboard; a copy that fails sends nothing.
    mCopySignal(block);
    if (emitVoid)
        mCopySignalVoid();
    return true;
}

void ParamCopier::CopyAll(bool resetValues)
{
    ClearClipboard();
    for (std::int32_t i = 0; i < mOptions.selectors; ++i)
    {
        IParameterController* selector = At(i);
        // Selected blocks are packed without gaps: with selectors 0 and 2 on, block 2 becomes the
        // second clipboard block. The void signal is held back here and sent once after the loop,
        // even when nothing was selected.
        if (selector != nullptr && selector->GetValue() == 1.0f)
            CopyAtIndex(i, resetValues, false);
    }
    mCopySignalVoid();
}

std::int32_t ParamCopier::IndexItem()
{
    IParameterController* index = At(static_cast<std::int32_t>(mIds.size()) - 1);
    return index == nullptr ? 0 : index->GetDiscreteIndex();
}

void ParamCopier::Paste()
{
    // Less than one block in the clipboard means no write and no signal.
    if (mCount < mOptions.blockSize)
        return;
    // Without not-empty the index items count blocks from 1, so item 3 pastes from block 2; with
    // it, item 3 is block 3.
    PasteAtIndex(IndexItem() - (mOptions.notEmpty ? 0 : 1), false);
    mPasteSignalVoid();
}

void ParamCopier::PasteAtIndex(std::int32_t first, bool emitVoid)
{
    const std::int32_t n = mOptions.blockSize;
    const std::int32_t blocks = mCount / n;
    for (std::int32_t i = 0; i < mOptions.selectors; ++i)
    {
        // Stays 0 with paste-in-selected, so each selected block receives the first clipboard
        // block.
        std::int32_t source = 0;
        if (mOptions.pasteInSelected)
        {
            IParameterController* selector = At(i);
            // Clearing resets just the count and leaves old entries in the vectors, so an empty
            // clipboard has to be ruled out here. Here a selector counts as on for any value but
            // 0, while CopyAll wants exactly 1.
            if (blocks == 0 || selector == nullptr || selector->GetValue() == 0.0f)
                continue;
        }
        else
        {
            if (i < first)
                continue;
            // With 4 blocks, first 2 and 3 copied blocks, blocks 2 and 3 take clipboard blocks 0
            // and 1, and the third is dropped. An empty clipboard ends the loop here before any
            // write.
            if (i >= first + blocks)
                break;
            source = i - first;
        }
        for (std::int32_t j = 0; j < n; ++j)
        {
            const auto entry = static_cast<std::size_t>(source * n + j);
            const std::int32_t target = BlockParam(i, j);
            IParameterController* controller = ParamWrites::BoundController(*this, target);
            // One parameter without a controller is skipped; the rest of the block is still
            // pasted.
            if (controller == nullptr)
                continue;
            // A parameter that holds the pasted value already gets no gesture: "PasteLast" pastes again.
            if (mOptions.isData)
            {
                const std::vector<std::uint8_t>& bytes = mData[entry];
                const DeclarativeUI::ParamDataBlock held = controller->GetData();
                // Sizes are compared first, so memcmp never reads past the shorter data and is not
                // called for empty data.
                if (held.size != bytes.size() || (held.size != 0 && std::memcmp(held.data, bytes.data(), held.size) != 0))
                    ParamWrites::WriteData(*this, target, bytes.data(), bytes.size(), true);
            }
            else if (controller->GetValue() != mValues[entry])
            {
                ParamWrites::WriteValue(*this, target, mValues[entry], true);
            }
        }
        // Sent for each block reached, even if all its values were already equal.
        mPasteSignal(i);
    }
    if (emitVoid)
        mPasteSignalVoid();
}

void ParamCopier::PasteFirst()
{
    IUndoSystem* undo = mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
    if (undo != nullptr)
    {
        // The number shown counts from 1 in both modes: item 2 gives 3 with not-empty and 2
        // without.
        const std::int32_t block = IndexItem() + (mOptions.notEmpty ? 1 : 0);
        std::string name = mTransactionName.empty() ? GetName() : mTransactionName;
        // The first '@' of a set transaction name becomes the block number, so "Paste @" reads
        // "Paste 3". The fallback to the copier's own name is left as written.
        if (const std::size_t at = name.find('@'); at != std::string::npos && !mTransactionName.empty())
            name.replace(at, 1, ActionXml::IntText(block));
        // Opened before pasting, so that the writes below fall inside the transaction.
        undo->BeginTransaction(name, true);
    }
    Paste();
}

void ParamCopier::PasteLast()
{
    // Pasted before the transaction closes, so these writes still belong to the same undo step.
    Paste();
    IUndoSystem* undo = mPresets != nullptr ? mPresets->GetUndoSystem() : nullptr;
    // Only the transaction this copier's "PasteFirst" may have opened; none is closed that is not open.
    if (undo != nullptr && undo->IsTransactionOpen())
        undo->EndTransaction(false);
}

} // namespace Velquin::JuceVelquinLib
