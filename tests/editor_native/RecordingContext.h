#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A software renderer that also records what is drawn: filled rectangles and paths with their device
// bounds and colour, and glyphs with their font. On Linux JUCE numbers a font file's glyphs by their
// character codes, so drawn texts read back exactly, without comparing pixels.
struct DrawCall
{
    enum class Kind { rect, path, glyph };
    Kind kind;
    juce::Rectangle<float> bounds; // device coordinates; a glyph's is its origin, zero-sized
    juce::FillType fill;
    juce::Font font;
    juce::juce_wchar character = 0;

    juce::Colour colour() const { return fill.colour; }
};

class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fillType) override
    {
        fill = fillType;
        LowLevelGraphicsSoftwareRenderer::setFill (fillType);
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        record (DrawCall::Kind::rect, r.toFloat());
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        record (DrawCall::Kind::rect, r);
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        record (DrawCall::Kind::path, path.getBoundsTransformed (t));
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        record (DrawCall::Kind::glyph, juce::Rectangle<float> (t.getTranslationX(), t.getTranslationY(), 0.0f, 0.0f));
        calls.back().font = getFont();
        calls.back().character = (juce::juce_wchar) glyphNumber;
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    // Glyph runs drawn in one font and colour on one line, in drawing order; spaces are not drawn, so
    // they vanish, and a gap wider than the font's height starts a new run.
    struct TextRun
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Point<float> origin;
    };
    std::vector<TextRun> texts() const
    {
        std::vector<TextRun> runs;
        const DrawCall* previous = nullptr;
        for (const auto& call : calls)
        {
            if (call.kind != DrawCall::Kind::glyph)
            {
                previous = nullptr;
                continue;
            }
            if (previous == nullptr || previous->font != call.font || previous->colour() != call.colour()
                || call.bounds.getY() != previous->bounds.getY()
                || call.bounds.getX() - previous->bounds.getX() > 1.5f * call.font.getHeight())
                runs.push_back ({ {}, call.font, call.colour(), call.bounds.getPosition() });
            runs.back().text << juce::String::charToString (call.character);
            previous = &call;
        }
        return runs;
    }

    std::vector<DrawCall> shapes() const
    {
        std::vector<DrawCall> result;
        for (const auto& call : calls)
            if (call.kind != DrawCall::Kind::glyph)
                result.push_back (call);
        return result;
    }

    std::vector<DrawCall> calls;

private:
    void record (DrawCall::Kind kind, juce::Rectangle<float> userBounds)
    {
        calls.push_back ({ kind, userBounds.transformedBy (stack->transform.getTransform()), fill, {}, 0 });
    }

    juce::FillType fill;
};

// Draws through a recording context into an image of the given size.
struct Recording
{
    explicit Recording (int width = 400, int height = 300)
        : image (juce::Image::ARGB, width, height, true), context (image), graphics (context)
    {
    }

    juce::Image image;
    RecordingContext context;
    juce::Graphics graphics;
};

// What a component paints, children included, as recorded.
inline std::vector<RecordingContext::TextRun> textsPaintedBy (juce::Component& component)
{
    Recording recording (juce::jmax (component.getWidth(), 1), juce::jmax (component.getHeight(), 1));
    component.paintEntireComponent (recording.graphics, true);
    return recording.context.texts();
}

// Counts repaint requests: JUCE hands every repaint of a shown component to its cached image.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& counter) : count (counter) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    int& count;
};

inline void countRepaints (juce::Component& component, int& counter)
{
    component.setVisible (true);
    component.setCachedComponentImage (new RepaintCounter (counter));
}
