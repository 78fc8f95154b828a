/*
 * Tests the ribbon of key lamps fed by two 64-bit atomic masks of held notes, with its timer
 * stepped by hand and its repaint requests counted. Each tick reads the masks into levels for
 * notes 36 to 95: a held key sets its level to 1 and a released key decays. The tests check which
 * ticks repaint, how a lamp fades, and what paint draws: the line, octave ticks, labels and two
 * shapes per lit lamp.
 */
#include "RecordingContext.h"
#include "editor_native/Palette.h"
#include "editor_native/Ribbon.h"
#include <gtest/gtest.h>

namespace
{
struct RibbonFixture : ::testing::Test
{
    // held[0] carries notes 0 to 63 and held[1] notes 64 to 127, one bit per note.
    std::array<std::atomic<juce::uint64>, 2> held {};
    mvlt::Ribbon ribbon { held[0], held[1] };
    int repaints = 0;

    void SetUp() override
    {
        // With the timer stopped, only explicit timerCallback calls move the levels.
        ribbon.stopTimer(); // the test steps time
        ribbon.setSize (1032, 30);
        countRepaints (ribbon, repaints);
    }

    void hold (std::initializer_list<int> notes)
    {
        held[0] = 0;
        held[1] = 0;
        // note / 64 picks the mask and note % 64 the bit: note 100 sets bit 36 of held[1].
        for (const int note : notes)
            held[(size_t) (note / 64)] |= juce::uint64 (1) << (note % 64);
    }

    int tick()
    {
        repaints = 0;
        ribbon.timerCallback();
        return repaints;
    }

    // keyLevels starts at note 36, so only notes 36 to 95 may be passed here.
    float levelOf (int note) const { return ribbon.keyLevels[(size_t) (note - 36)]; }
};
} // namespace

TEST_F (RibbonFixture, LightsHeldNotesFrom36To95AndIgnoresTheRest)
{
    hold ({ 24, 100 });
    // Notes 24 and 100 lie outside the ribbon and light nothing.
    EXPECT_EQ (tick(), 0);
    hold ({ 36, 63, 64, 95, 24 });
    // Notes 63 and 64 sit on either side of the boundary between the two masks.
    EXPECT_EQ (tick(), 1);
    for (int note = 36; note <= 95; ++note)
        EXPECT_EQ (levelOf (note), (note == 36 || note == 63 || note == 64 || note == 95) ? 1.0f : 0.0f) << note;
    EXPECT_EQ (tick(), 0); // held lamps steady: nothing to paint
}

TEST_F (RibbonFixture, ALampFadesDarkIn54TicksRepaintingOnlyWhileItVisiblyMoves)
{
    hold ({ 60 });
    tick();
    hold ({});
    int lastRepaintingDecay = 0;
    // Each tick drops a fading level by 0.07 × level, which is above 0.005 only while the level is
    // above 0.005 / 0.07 ≈ 0.0714; the check after the loop matches this against 0.93 raised to
    // the last repainting tick minus one.
    for (int t = 1; t <= 54; ++t)
    {
        const bool repainted = tick() == 1;
        EXPECT_EQ (levelOf (60) > 0.0f, t < 54) << "tick " << t;
        if (t < 54 && repainted)
            lastRepaintingDecay = t;
        if (t == 54)
        {
            EXPECT_TRUE (repainted); // going dark always shows
        }
    }
    // A decaying lamp repaints while it drops by more than 0.005, that is above about 0.0714.
    EXPECT_NEAR (std::pow (0.93f, (float) lastRepaintingDecay - 1.0f), 0.0714f, 0.006f);
    EXPECT_EQ (tick(), 0);

    hold ({ 60 });
    tick();
    hold ({});
    tick();
    hold ({ 60 });
    tick();
    // Striking a fading lamp again sets it back to full rather than adding to its level.
    EXPECT_EQ (levelOf (60), 1.0f); // struck again while fading
}

TEST_F (RibbonFixture, DrawsLineOctaveTicksLabelsAndLitLamps)
{
    hold ({ 60 });
    tick();
    Recording r (1032, 30);
    ribbon.paint (r.graphics);

    const auto texts = r.context.texts();
    ASSERT_EQ (texts.size(), 5u);
    const char* labels[] = { "c2", "c3", "c4", "c5", "c6" };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (texts[i].text, labels[i]);
        EXPECT_EQ (texts[i].font.getTypefacePtr()->getName(), "IBM Plex Mono");
        EXPECT_FLOAT_EQ (texts[i].font.getHeight(), 8.0f);
        EXPECT_EQ (texts[i].colour.getARGB(), 0x42f4f8fbu);
        // 3 px right of the octave's tick.
        EXPECT_NEAR (texts[i].origin.x, 6.0f + (float) (i * 12) / 59.0f * 1020.0f + 3.0f, 0.01f);
    }

    const auto shapes = r.context.shapes();
    // One line, five octave ticks, then the lit lamp's halo and its core, in drawing order.
    ASSERT_EQ (shapes.size(), 1u + 5u + 2u);
    const auto halo = shapes[6], core = shapes[7];
    // Note 60 is 24 steps above note 36: x = 6 + 24 / 59 × 1020 ≈ 420.9.
    const float x = 6.0f + 24.0f / 59.0f * 1020.0f;
    EXPECT_NEAR (core.bounds.getCentreX(), x, 0.01f);
    EXPECT_NEAR (core.bounds.getWidth(), 2.0f * 4.4f, 0.01f);
    EXPECT_NEAR (halo.bounds.getWidth(), 4.8f * 4.4f, 0.01f);
    EXPECT_EQ (core.colour().getAlpha(), juce::Colours::white.withAlpha (0.92f).getAlpha());
    EXPECT_EQ (halo.colour().getAlpha(), juce::Colours::white.withAlpha (0.11f).getAlpha());
}
