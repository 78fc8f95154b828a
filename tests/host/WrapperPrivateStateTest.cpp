/*
 * Checks how the hosted plug-in copes with the private block the wrapper keeps after its own
 * state. unwrap splits a saved state into the plug-in's part and that block by reading the size
 * field before the trailer, and wrap joins any plug-in part and block under any declared size. The
 * first test loads hostile blocks and sizes and expects the plug-in part to load and bypass to
 * stay off. The second expects bypass, and the block's exact bytes, to survive a save and load.
 */
#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <optional>

// The VST3 wrapper appends to the plug-in's state eight zero bytes, a private block (the bypass flag as
// a ValueTree), the block's size as a little-endian 64-bit number and "JUCEPrivateData". These tests
// load states whose private block a host or a crafted project got wrong.
namespace
{
const juce::String trailerName ("JUCEPrivateData");
constexpr size_t sizeFieldBytes = sizeof (juce::uint64);
constexpr juce::uint8 varArrayMarker = 7;
// A million levels of trees or of arrays, for readers that descend once per level.
constexpr int deepNesting = 1000000;

struct WrappedState
{
    juce::MemoryBlock pluginPart;
    juce::MemoryBlock privateBlock;
};

// Gives nothing when the state is too short or its size field claims more than lies before it.
// Example: a 100-byte plug-in part and a 40-byte block make 171 bytes. blockEnd is 171 - 23 = 148,
// the block starts at 108 and the plug-in part is bytes 0 to 100. The eight bytes in front of the
// block are skipped unread.
std::optional<WrappedState> unwrap (const juce::MemoryBlock& component)
{
    const auto trailerBytes = trailerName.getNumBytesAsUTF8() + sizeFieldBytes;
    // 31 bytes at least: the 15-byte trailer name plus the size field make 23, and the zero bytes
    // add 8.
    if (component.getSize() < trailerBytes + sizeFieldBytes)
        return {};
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto blockEnd = component.getSize() - trailerBytes;
    const auto blockSize = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (bytes + blockEnd));
    // The block may reach down no further than the eight zero bytes in front of it.
    if (blockSize > blockEnd - sizeFieldBytes)
        return {};
    const auto blockStart = blockEnd - static_cast<size_t> (blockSize);
    return WrappedState { { bytes, blockStart - sizeFieldBytes }, { bytes + blockStart, static_cast<size_t> (blockSize) } };
}

// declaredSize is written as given, so it can disagree with the block actually written.
juce::MemoryBlock wrap (const juce::MemoryBlock& pluginPart, const juce::MemoryBlock& privateBlock, juce::uint64 declaredSize)
{
    juce::MemoryOutputStream out;
    out << pluginPart;
    out.writeInt64 (0);
    out << privateBlock;
    out.writeInt64 (static_cast<juce::int64> (declaredSize));
    out << trailerName;
    return out.getMemoryBlock();
}

// A ValueTree as the wrapper writes one, its one property "Bypass" set by writeValue.
template <typename WriteValue>
juce::MemoryBlock privateTree (WriteValue&& writeValue)
{
    juce::MemoryOutputStream out;
    out.writeString (trailerName);
    out.writeCompressedInt (1);
    out.writeString ("Bypass");
    writeValue (out);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

void writeArrayHead (juce::OutputStream& out, int claimedElements)
{
    // A length of 1, then the array marker, then the claimed element count.
    out.writeCompressedInt (1);
    out.writeByte (static_cast<char> (varArrayMarker));
    out.writeCompressedInt (claimedElements);
}

juce::MemoryBlock treeNestedDeep()
{
    juce::MemoryOutputStream out;
    // Each level names a tree "t" with no properties and one child, so each tree's child is the
    // next level and the last declared child is never written.
    for (int level = 0; level < deepNesting; ++level)
    {
        out.writeString ("t");
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    }
    return out.getMemoryBlock();
}
} // namespace

TEST (WrapperPrivateState, AHostileBlockOrTrailerIsIgnoredAndThePluginStateStillLoads)
{
    auto source = HostedPlugin::instantiate();
    ASSERT_NE (source, nullptr);
    source->setCurrentProgram (5);
    const auto saved = unwrap (HostedPlugin::componentState (*source));
    ASSERT_TRUE (saved.has_value());
    const auto expected = juce::AudioProcessor::getXmlFromBinary (saved->pluginPart.getData(), static_cast<int> (saved->pluginPart.getSize()));
    ASSERT_NE (expected, nullptr);
    ASSERT_EQ (expected->getIntAttribute ("preset"), 5);

    // Bytes before the trailer: plug-in part, zero bytes, private block. A declared size of
    // roomBeforeTrailer + 1 claims more than all of them. roomBeforeTrailer - 8 + 1 would start
    // the block at byte 7, which leaves fewer than eight bytes for the zero field.
    const auto roomBeforeTrailer = saved->pluginPart.getSize() + sizeFieldBytes + saved->privateBlock.getSize();
    const auto maximum = std::numeric_limits<int>::max();
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        std::optional<juce::uint64> declaredSize;
    } cases[] {
        { "tree nested a million deep", treeNestedDeep(), {} },
        { "bypass as an array claiming 2^31 - 1 elements", privateTree ([maximum] (auto& out) { writeArrayHead (out, maximum); }), {} },
        { "bypass nested a million arrays deep", privateTree ([] (auto& out) { for (int level = 0; level < deepNesting; ++level) writeArrayHead (out, 1); }), {} },
        { "declared size near 4 GiB", saved->privateBlock, 0xfffffff0u },
        { "declared size one byte past the state", saved->privateBlock, roomBeforeTrailer + 1 },
        { "declared size leaving no room for the zero bytes", saved->privateBlock, roomBeforeTrailer - sizeFieldBytes + 1 },
    };
    for (const auto& hostile : cases)
    {
        SCOPED_TRACE (hostile.name);
        auto target = HostedPlugin::instantiate();
        ASSERT_NE (target, nullptr);
        HostedPlugin::loadComponentState (*target, wrap (saved->pluginPart, hostile.block, hostile.declaredSize.value_or (hostile.block.getSize())));

        const auto loaded = unwrap (HostedPlugin::componentState (*target));
        ASSERT_TRUE (loaded.has_value());
        const auto state = juce::AudioProcessor::getXmlFromBinary (loaded->pluginPart.getData(), static_cast<int> (loaded->pluginPart.getSize()));
        ASSERT_NE (state, nullptr);
        // The plug-in part saved after the load must match the one saved at preset 5, and bypass
        // must stay off whatever the block said.
        EXPECT_TRUE (state->isEquivalentTo (expected.get(), false));
        EXPECT_EQ (target->getBypassParameter()->getValue(), 0.0f);
    }
}

TEST (WrapperPrivateState, BypassRoundTripsThroughTheHostState)
{
    auto source = HostedPlugin::instantiate();
    auto target = HostedPlugin::instantiate();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    for (const bool bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");
        source->getBypassParameter()->setValue (bypassed ? 1.0f : 0.0f);
        const auto state = HostedPlugin::componentState (*source);
        const auto saved = unwrap (state);
        ASSERT_TRUE (saved.has_value());

        HostedPlugin::loadComponentState (*target, state);
        EXPECT_EQ (target->getBypassParameter()->getValue(), bypassed ? 1.0f : 0.0f);
        const auto resaved = unwrap (HostedPlugin::componentState (*target));
        ASSERT_TRUE (resaved.has_value());
        // The resaved block must equal the source's byte for byte, not merely carry the same
        // bypass value.
        EXPECT_EQ (resaved->privateBlock, saved->privateBlock);
    }
}
