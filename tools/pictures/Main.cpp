/*
 * Command-line tool that writes one PNG per run. main() picks between two paths: drawLogo() paints
 * the mark from fixed coordinates, while renderEditor() builds a processor and its editor, sets
 * them up from the options and paints the editor off screen. Both end in writePng(). The exit
 * status is 0 on success, 1 when the picture could not be written and 2 when the usage text was
 * printed instead.
 */
#include "ComponentRenderer.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/window/VelorEditor.h"
#include "framework/quarn/base/Finish.h"
#include "framework/quarn/base/Painters.h"
#include "product/engine/FervoProcessor.h"

#include <iostream>

namespace
{
void printUsage()
{
    std::cout << "velor-picture OUT.png [--scale S] [--skin instrument|studio|black] [--density D]\n"
                 "    renders the saturator's editor window at window scale S (default 1) on a screen\n"
                 "    of pixel density D (default 1), in the given skin (default: the product's own)\n"
                 "velor-picture --logo OUT.png\n"
                 "    draws the maker's mark, 168 x 168 pixels\n";
}

/** Kestlewood's mark for dark backgrounds: a heavy "K" cut from brushed metal inside a metal
    ring, with one slash of the ring's black across the K's leg like a wing's edge. */
juce::Image drawLogo()
{
    constexpr int size = 168;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF050506));

    // The disc runs from 10 to 158 and so is centred on 84, the middle of the 168-pixel image.
    // Painting a disc 8 pixels smaller in the background colour leaves a ring 8 pixels wide.
    const auto disc = juce::Rectangle<float> (10.0f, 10.0f, 148.0f, 148.0f);
    g.setGradientFill (quarn::metalGradient (disc, 1.0f));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xFF050506));
    g.fillEllipse (disc.reduced (8.0f));

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (velor::uiFont (118.0f, 4), "K", 0.0f, 0.0f);
    juce::Path letter;
    glyphs.createPath (letter);
    const auto bounds = letter.getBounds();
    // Centres the letter by its drawn outline, not by its text metrics, which include space around
    // the glyph; the extra 3 pixels shift it to the right.
    letter.applyTransform (juce::AffineTransform::translation (84.0f - bounds.getCentreX() + 3.0f, 84.0f - bounds.getCentreY()));
    // The bounds are taken again after the move, so the gradient covers the letter where it now
    // stands.
    g.setGradientFill (quarn::metalGradient (letter.getBounds(), 1.0f));
    g.fillPath (letter);

    juce::Path slash;
    slash.startNewSubPath (70.0f, 124.0f);
    slash.lineTo (128.0f, 66.0f);
    g.setColour (juce::Colour (0xFF050506));
    g.strokePath (slash, juce::PathStrokeType (5.0f));
    return image;
}

int renderEditor (const juce::File& out, float scale, const juce::String& skin, float density)
{
    fervo::FervoProcessor processor;
    if (skin == "instrument")
        velor::forcedSkin = { true, velor::Skin::instrument };
    else if (skin == "studio")
        velor::forcedSkin = { true, velor::Skin::studio };
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    if (auto* velorEditor = dynamic_cast<velor::VelorEditor*> (editor.get()))
        velorEditor->setScale (scale);
    // The two factors act in different places: `scale` goes to the editor itself, while `density`
    // only sets how many pixels each of its units gets. An editor 400 units wide gives an image
    // 800 pixels wide at density 2.
    const auto ok = velor::render::writePng (velor::render::renderComponent (*editor, density), out);
    // The editor was created by the processor and refers to it, so it is deleted while the
    // processor still exists.
    editor.reset();
    std::cout << (ok ? "wrote " : "could not write ") << out.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Comes first so that JUCE's GUI is running before a component is created and shuts down after
    // the last one is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() == 2 && args[0] == "--logo")
    {
        const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
        return velor::render::writePng (drawLogo(), out) ? 0 : 1;
    }

    if (args.isEmpty() || args[0].startsWith ("-"))
    {
        printUsage();
        return 2;
    }

    // Looks up the word after `name`. An option that is absent, or is the last word with nothing
    // behind it, gives the fallback: "--scale 1.5" yields "1.5", a trailing "--scale" yields "1".
    const auto option = [&] (const char* name, const juce::String& fallback)
    {
        const auto index = args.indexOf (name);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    };
    return renderEditor (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]),
                         option ("--scale", "1").getFloatValue(),
                         option ("--skin", ""),
                         option ("--density", "1").getFloatValue());
}
